/*
 * Checks receipt printing, previewing and PDF saving by sending every dialog through the scripted
 * Dialogs double and every modal window through a ScriptedModalRunner. PrintToFileDialogs wraps
 * the scripted double so that a real print job is written to a PDF file, and it records the page
 * size the printer carried. withPreview opens the preview, runs checks inside it and then rejects
 * it. pdfPages reads a PDF's page count from pdfinfo. Each test queues its file, confirmation and
 * print answers before the call that uses them, then reads back the recorded messages, file
 * requests and dialog counts.
 */
#include "core/receipts/ReceiptCodeCheck.h"
#include "core/receipts/ReceiptReport.h"
#include "core/receipts/tests/ReceiptFixture.h"
#include "core/settings/AppPaths.h"
#include "tests/support/GuiTestMain.h"
#include "tests/support/ScriptedModalRunner.h"
#include "ui/common/ReceiptsApplication.h"
#include "ui/receipts/ReceiptPrinting.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

namespace {

/// Answers the print dialog by sending the print to a PDF file, noting the paper it was given.
class PrintToFileDialogs final : public Dialogs
{
public:
    // Holds only a reference, so the scripted double it wraps must outlive it. Every call except
    // print passes straight through, so the inner double still records messages, confirmations and
    // file requests as usual.
    explicit PrintToFileDialogs(ScriptedDialogs& inner) : m_inner(inner) {}

    void message(Kind kind, const QString& text) override { m_inner.message(kind, text); }
    bool confirm(const QString& text) override { return m_inner.confirm(text); }
    QString openFile(const FileRequest& request) override { return m_inner.openFile(request); }
    QString saveFile(const FileRequest& request) override { return m_inner.saveFile(request); }
    void openFolder(const QString& path) override { m_inner.openFolder(path); }
    // Prepares the printer for a file before handing it on. The inner double still decides the
    // answer from its printAnswers queue and counts the dialog, which is why the tests can read
    // printDialogs on env.dialogs even while this wrapper is installed.
    bool print(QPrinter* printer) override
    {
        // Taken first, before this method touches the printer, so the recorded size is the page
        // the printing code itself set up, in millimetres of the full page including margins.
        paper = printer->pageLayout().fullRect(QPageLayout::Millimeter).size();
        // The caller must set outputFile before printing starts; the pages then land in that PDF,
        // where pdfPages can count them.
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(outputFile);
        return m_inner.print(printer);
    }

    // Set by the test before the print call; read back afterwards to count the pages written.
    QString outputFile;
    // Left empty until print is called; after a print it holds the full page size in millimetres.
    QSizeF paper;

private:
    ScriptedDialogs& m_inner;
};

/// Runs `act`; when it opens the preview window, `inside` runs on it, and the preview is then closed.
bool withPreview(const std::function<void()>& act, const std::function<void(QPrintPreviewDialog*)>& inside)
{
    // Reports whether a preview window was opened at all; it stays false when act never reaches
    // the preview, for example with a template that fails to load.
    bool seen = false;
    ScriptedModalRunner runner;
    // A modal dialog handed to this handler that is not a print preview is rejected without
    // running `inside` and without setting seen.
    runner.handlers.append([&](QDialog& dialog) {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(&dialog);
        if (preview == nullptr)
            return int(QDialog::Rejected);
        seen = true;
        // The preview is shown before the checks so that isVisible on its actions and child
        // widgets reflects what the operator would see.
        preview->show();
        inside(preview);
        // The preview is closed once the checks are done, and Rejected is returned as its modal
        // result in both branches.
        preview->reject();
        return int(QDialog::Rejected);
    });
    // act must open the preview during this call; the runner and its handler only live until this
    // function returns.
    act();
    return seen;
}

// Returns the page count that pdfinfo prints for the file, or -1 when its output has no "Pages:"
// line, as happens when the file is missing or pdfinfo produces no output.
int pdfPages(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    // Blocks until pdfinfo exits or the default wait runs out, after which only the output read so
    // far is parsed.
    p.waitForFinished();
    const QString info = QString::fromUtf8(p.readAllStandardOutput());
    const qsizetype at = info.indexOf(QStringLiteral("Pages:"));
    // The 6 skips the length of "Pages:", and the rest of that line is trimmed and parsed, so a
    // line "Pages:          2" yields 2. Text that does not parse gives 0.
    return at < 0 ? -1 : info.mid(at + 6).section(QLatin1Char('\n'), 0, 0).trimmed().toInt();
}

} // namespace

// Each slot builds its own TestEnvironment, so receipts, template files and queued answers do not
// carry over from one test to the next.
class TestReceiptPrinting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Previews a nine-line receipt on the fixed-row template, checks which toolbar actions the
    // preview offers, prints from it and saves it as PDF. The test expects one print dialog, one
    // Done message naming the file and a two-page PDF.
    void previewShowsTheReceiptAndSavesPdf()
    {
        TestEnvironment env;
        InsertReceipt(env, QStringLiteral("SJ001"), 9);
        const QString pdf = env.dataFolder() + QStringLiteral("/预览.pdf");
        // This answer is taken by the save-file request that actSavePdf opens; the path uses
        // Chinese characters, so the file name travels as Unicode end to end.
        env.dialogs.fileAnswers.enqueue(pdf);
        QWidget parent;
        const bool shown = withPreview(
            [&] {
                // The last argument true asks for the preview; the tests that pass false go
                // straight to the print dialog instead.
                PrintReceipt(&parent, QStringLiteral("二等分（固定行数）"), QStringLiteral("SJ001"), true);
            },
            [](QPrintPreviewDialog* preview) {
                QCOMPARE(preview->objectName(), QStringLiteral("dlgReportPreview"));
                // Screenshots are taken only when this variable names a folder, so ordinary runs
                // write nothing extra.
                const QString shots = qEnvironmentVariable("RECEIPTS_SCREENSHOTS");
                if (!shots.isEmpty()) {
                    // The short wait lets the preview render its pages before the window is
                    // grabbed.
                    QTest::qWait(200);
                    preview->grab().save(shots + QStringLiteral("/preview.png"));
                }
                // The preview's own print button goes through the program's print dialog.
                QAction* print = nullptr;
                // Captions are compared through QPrintPreviewDialog::tr, so the search matches the
                // preview's own translated text. If several actions match, the last one found is
                // kept.
                for (QAction* a : preview->findChildren<QAction*>())
                    if (a->text() == QPrintPreviewDialog::tr("Print"))
                        print = a;
                QVERIFY(print != nullptr);
                // The template's paper stands: no page setup, no turning the page.
                QStringList offered;
                // Only visible actions count as offered; hidden ones still exist among the
                // children, which is why isVisible is checked rather than presence.
                for (QAction* a : preview->findChildren<QAction*>())
                    if (a->isVisible())
                        offered.append(a->text());
                for (const char* hidden : {"Page setup", "Portrait", "Landscape"})
                    QVERIFY2(!offered.contains(QPrintPreviewDialog::tr(hidden)), hidden);
                QVERIFY(offered.contains(QPrintPreviewDialog::tr("Next page")));
                // The preview's print runs through the program's Dialogs, so it shows up in
                // env.dialogs.printDialogs; the test checks that count after the preview closes.
                print->trigger();
                // The save action is found by its object name, which does not depend on the
                // translation of its caption.
                auto* save = preview->findChild<QAction*>(QStringLiteral("actSavePdf"));
                QVERIFY(save != nullptr);
                save->trigger();
            });
        QVERIFY(shown);
        QVERIFY(QFile::exists(pdf));
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Done),
                 QStringList{QStringLiteral("已保存为 PDF 文件：%1").arg(pdf)});
        // The request the save dialog received asks for a pdf suffix, and the Done message repeats
        // the full path that was answered.
        QCOMPARE(env.dialogs.fileRequests.last().defaultSuffix, QStringLiteral("pdf"));
        QCOMPARE(pdfPages(pdf), 2);
        QCOMPARE(env.dialogs.printDialogs, 1);
    }

    /// "签名" beside "保存为PDF": ticked at first when every saved PDF is signed; a batch saved
    /// with it ticked is one signed file that checks genuine, unticked an unsigned one.
    void previewSavesSignedPdf_data()
    {
        // setting is the stored sign-every-PDF choice applied before the preview opens; tick is
        // the state the box must have when the PDF is saved.
        QTest::addColumn<bool>("setting");
        QTest::addColumn<bool>("tick");
        QTest::newRow("ticked by hand") << false << true;
        QTest::newRow("ticked by the setting") << true << true;
        QTest::newRow("unticked by hand") << true << false;
    }
    void previewSavesSignedPdf()
    {
        QFETCH(bool, setting);
        QFETCH(bool, tick);
        TestEnvironment env;
        InsertReceipt(env, QStringLiteral("SJ001"), 2);
        InsertReceipt(env, QStringLiteral("SJ002"), 3);
        // SetSignSavedPdfs returns false when the setting cannot be written, and the test stops
        // there rather than checking a box state it never set.
        QVERIFY(SetSignSavedPdfs(setting));
        const QString pdf = env.dataFolder() + QStringLiteral("/批量.pdf");
        env.dialogs.fileAnswers.enqueue(pdf);
        env.dialogs.confirmAnswers.enqueue(true); // two receipts in one file
        QVERIFY(withPreview(
            [&] {
                PrintReceipts(nullptr, QStringLiteral("二等分（固定行数）"),
                              {QStringLiteral("SJ001"), QStringLiteral("SJ002")}, true);
            },
            [&](QPrintPreviewDialog* preview) {
                auto* sign = preview->findChild<QCheckBox*>(QStringLiteral("chkSignPdf"));
                QVERIFY(sign != nullptr);
                QVERIFY(sign->isVisible());
                QCOMPARE(sign->text(), QStringLiteral("签名"));
                // The box starts in the state of the stored setting.
                QCOMPARE(sign->isChecked(), setting);
                // The box is clicked only when it differs from the wanted state, so the three rows
                // cover ticking by hand, keeping the setting's tick and unticking by hand.
                if (sign->isChecked() != tick)
                    sign->click();
                preview->findChild<QAction*>(QStringLiteral("actSavePdf"))->trigger();
            }));
        // The Done message differs by state: the signed wording only when the box was ticked at
        // the moment of saving.
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Done),
                 QStringList{(tick ? QStringLiteral("已保存为带电子签名的 PDF 文件：%1")
                                   : QStringLiteral("已保存为 PDF 文件：%1"))
                                 .arg(pdf)});
        QCOMPARE(pdfPages(pdf), 2);
        // Without a signature the checker finds no code to read and reports Unreadable. With one
        // it reports Genuine, and its details count both receipts in the single file.
        const CodeCheckResult check = CheckReceiptPdf(pdf);
        QCOMPARE(check.verdict, tick ? CodeVerdict::Genuine : CodeVerdict::Unreadable);
        if (tick)
            QVERIFY2(check.details.contains(QStringLiteral("文件中有 2 张收据")), qPrintable(check.details));
    }

    // Prints directly, without preview, through PrintToFileDialogs, and checks that the printer
    // was given the template's paper. It then checks that a cancelled print dialog prints nothing
    // and says nothing.
    void printingUsesTheTemplatePaper()
    {
        TestEnvironment env;
        InsertReceipt(env, QStringLiteral("SJ001"), 9);
        PrintToFileDialogs dialogs(env.dialogs);
        dialogs.outputFile = env.dataFolder() + QStringLiteral("/打印.pdf");
        // Dialogs::install replaces the dialogs used by the code under test; env.dialogs is put
        // back right after the print, so the cancelled print below reaches the scripted double
        // directly.
        Dialogs::install(&dialogs);
        // Queued on the inner double because the wrapper forwards its print answer to it; true
        // lets the job go to the PDF file.
        env.dialogs.printAnswers.enqueue(true);
        PrintReceipt(nullptr, QStringLiteral("二等分（固定行数）"), QStringLiteral("SJ001"), false);
        Dialogs::install(&env.dialogs);
        QCOMPARE(env.dialogs.printDialogs, 1);
        // Rounded millimetres, so small differences in the page rectangle do not fail the
        // comparison: the template's page comes out at 218 by 130.
        QCOMPARE(qRound(dialogs.paper.width()), 218);
        QCOMPARE(qRound(dialogs.paper.height()), 130);
        QCOMPARE(pdfPages(dialogs.outputFile), 2);

        // Cancelling the print dialog prints nothing.
        env.dialogs.printAnswers.enqueue(false);
        PrintReceipt(nullptr, QStringLiteral("二等分（固定行数）"), QStringLiteral("SJ001"), false);
        // The cancelled dialog is still counted, as the second one, but shown stays empty, so
        // cancelling raises no message.
        QCOMPARE(env.dialogs.printDialogs, 2);
        QVERIFY(env.dialogs.shown.isEmpty());
    }

    /// The selected receipts print as one job: one question with their count, one print dialog.
    void severalReceiptsPrintInOneJob()
    {
        TestEnvironment env;
        for (const char* number : {"SJ001", "SJ002", "SJ003"})
            InsertReceipt(env, QString::fromLatin1(number), 2);
        PrintToFileDialogs dialogs(env.dialogs);
        dialogs.outputFile = env.dataFolder() + QStringLiteral("/三张.pdf");
        Dialogs::install(&dialogs);
        // The numbers are passed out of order; the test counts pages and questions and does not
        // check the order in which the receipts are printed.
        const QStringList numbers{QStringLiteral("SJ003"), QStringLiteral("SJ001"), QStringLiteral("SJ002")};

        // Declining the single question for the batch stops everything: no print dialog opens.
        env.dialogs.confirmAnswers.enqueue(false);
        PrintReceipts(nullptr, QStringLiteral("二等分（固定行数）"), numbers, false);
        QCOMPARE(env.dialogs.printDialogs, 0);

        env.dialogs.confirmAnswers.enqueue(true);
        env.dialogs.printAnswers.enqueue(true);
        PrintReceipts(nullptr, QStringLiteral("二等分（固定行数）"), numbers, false);
        Dialogs::install(&env.dialogs);
        // Three receipts of two lines each come to three pages in one job, and the question names
        // both counts.
        const QString question =
            QStringLiteral("选中了 3 张收据（共 3 页），将全部打印在一个打印任务中。确定吗？");
        // The same question is asked once for each PrintReceipts call, the declined one and the
        // accepted one.
        QCOMPARE(env.dialogs.confirmations, (QStringList{question, question}));
        QCOMPARE(env.dialogs.printDialogs, 1);
        QCOMPARE(pdfPages(dialogs.outputFile), 3);

        // From the preview, "保存为PDF" writes them all into one file after the same question.
        const QString pdf = env.dataFolder() + QStringLiteral("/预览三张.pdf");
        // Each queue serves its own kind of dialog, so the confirmation and the file name can be
        // queued in either order.
        env.dialogs.confirmAnswers.enqueue(true);
        env.dialogs.fileAnswers.enqueue(pdf);
        QVERIFY(
            withPreview([&] { PrintReceipts(nullptr, QStringLiteral("二等分（固定行数）"), numbers, true); },
                        [&](QPrintPreviewDialog* preview) {
                            preview->findChild<QAction*>(QStringLiteral("actSavePdf"))->trigger();
                            const QString shots = qEnvironmentVariable("RECEIPTS_SCREENSHOTS");
                            if (!shots.isEmpty())
                                QFile::copy(pdf, shots + QStringLiteral("/print-batch.pdf"));
                        }));
        QCOMPARE(pdfPages(pdf), 3);
        // The preview save added a third question, whose wording says the receipts go into one PDF
        // file.
        QCOMPARE(env.dialogs.confirmations.size(), 3);
        QVERIFY(env.dialogs.confirmations.last().contains(QStringLiteral("一个 PDF 文件")));
    }

    /// The list hands over its selected rows in the order it shows them.
    void selectedRowsInListOrder()
    {
        // Four rows; the receipt numbers sit in column 1, the column passed to
        // SelectedReceiptNumbers below.
        QStandardItemModel model(4, 2);
        for (int row = 0; row < 4; ++row)
            model.setItem(row, 1, new QStandardItem(QStringLiteral("NO-%1").arg(row)));
        QTableView list;
        list.setModel(&model);
        list.setSelectionBehavior(QAbstractItemView::SelectRows);
        list.setSelectionMode(QAbstractItemView::ExtendedSelection);
        // With row selection, making row 1 current selects that whole row, so a single selected
        // row gives a single number.
        list.setCurrentIndex(model.index(1, 0));
        QCOMPARE(SelectedReceiptNumbers(&list, 1), QStringList{QStringLiteral("NO-1")});
        list.selectionModel()->clearSelection();
        // Row 3 is selected before row 0, yet the numbers come back as row 0 then row 3, in the
        // order the list shows them and not the order of selection.
        list.selectionModel()->select(model.index(3, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
        list.selectionModel()->select(model.index(0, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(SelectedReceiptNumbers(&list, 1),
                 (QStringList{QStringLiteral("NO-0"), QStringLiteral("NO-3")}));
    }

    /// A text that still does not fit its box asks once before printing.
    void overflowAsksOnceBeforePrinting()
    {
        TestEnvironment env;
        InsertReceipt(env, QStringLiteral("SJ001"), 1);
        QFile f(TemplateFilePath(QStringLiteral("窄格")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A 100 by 50 page holds a text box only 8 wide and 4 high, filled with a field and a long
        // sentence, so the text cannot fit the box whatever size it is reduced to.
        f.write(
            R"(<report><page width="100" height="50" margin="5"/><band type="reportTitle" height="20">)"
            R"(<text name="Narrow" x="0" y="0" width="8" height="4">[frxDsMain."PayUnit"]，长长的说明文字</text>)"
            R"(</band></report>)");
        f.close();
        // Declining the overflow question stops the print before any print dialog opens.
        env.dialogs.confirmAnswers.enqueue(false);
        PrintReceipt(nullptr, QStringLiteral("窄格"), QStringLiteral("SJ001"), false);
        QCOMPARE(env.dialogs.confirmations.size(), 1);
        QVERIFY2(env.dialogs.confirmations.first().contains(QStringLiteral("放不下")),
                 qPrintable(env.dialogs.confirmations.first()));
        QCOMPARE(env.dialogs.printDialogs, 0);
        // Accepting it goes on to the print dialog, which is then cancelled; the second attempt
        // asks its own question again, making two in all.
        env.dialogs.confirmAnswers.enqueue(true);
        env.dialogs.printAnswers.enqueue(false);
        PrintReceipt(nullptr, QStringLiteral("窄格"), QStringLiteral("SJ001"), false);
        QCOMPARE(env.dialogs.confirmations.size(), 2);
        QCOMPARE(env.dialogs.printDialogs, 1);
    }

    /// An empty report is never saved as a blank page.
    void emptyReportRefusesPdf()
    {
        TestEnvironment env;
        InsertReceipt(env, QStringLiteral("SJ001"), 1);
        QVERIFY(withPreview(
            [] { PrintReceipt(nullptr, QStringLiteral("不存在的模板"), QStringLiteral("SJ001"), true); },
            [](QPrintPreviewDialog* preview) {
                preview->findChild<QAction*>(QStringLiteral("actSavePdf"))->trigger();
            }));
        // Saving an empty report opens no save request and reports no Done; a single Tip explains
        // that there is no receipt page to save.
        QVERIFY(env.dialogs.fileRequests.isEmpty());
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Done), QStringList());
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Tip).size(), 1);
        QVERIFY(
            env.dialogs.texts(Dialogs::Kind::Tip).first().contains(QStringLiteral("没有可保存的收据页面")));
    }

    // A missing template stops direct printing before the print dialog, and an empty template name
    // still opens the preview. Neither case shows any message.
    void missingTemplatePrintsNothingWithoutMessage()
    {
        TestEnvironment env;
        InsertReceipt(env, QStringLiteral("SJ001"), 1);
        PrintReceipt(nullptr, QStringLiteral("不存在的模板"), QStringLiteral("SJ001"), false);
        QCOMPARE(env.dialogs.printDialogs, 0);
        QVERIFY(withPreview([] { PrintReceipt(nullptr, QString(), QStringLiteral("SJ001"), true); },
                            [](QPrintPreviewDialog*) {}));
        QVERIFY(env.dialogs.shown.isEmpty());
    }

    void faultyTemplateIsNamedAndNothingPrints()
    {
        TestEnvironment env;
        InsertReceipt(env, QStringLiteral("SJ001"), 1);
        QFile f(TemplateFilePath(QStringLiteral("坏模板")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A file cut off in the middle of an element, so reading the template fails.
        f.write("<report><band");
        f.close();
        // The faulty template stops the preview from opening at all, unlike a missing one.
        QVERIFY(!withPreview(
            [] { PrintReceipt(nullptr, QStringLiteral("坏模板"), QStringLiteral("SJ001"), true); },
            [](QPrintPreviewDialog*) {}));
        PrintReceipt(nullptr, QStringLiteral("坏模板"), QStringLiteral("SJ001"), false);
        QCOMPARE(env.dialogs.printDialogs, 0);
        const QStringList errors = env.dialogs.texts(Dialogs::Kind::Error);
        // Two errors, one for the preview attempt and one for the direct print; the first one
        // names the template file's full path.
        QCOMPARE(errors.size(), 2);
        QVERIFY(errors.first().contains(TemplateFilePath(QStringLiteral("坏模板"))));
    }
};

RECEIPTS_GUI_TEST_MAIN(TestReceiptPrinting)
#include "test_receiptprinting.moc"
