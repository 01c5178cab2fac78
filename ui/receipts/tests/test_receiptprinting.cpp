#include "core/common/AppPaths.h"
#include "core/receipts/ReceiptReport.h"
#include "core/receipts/tests/ReceiptFixture.h"
#include "ui/common/ReceiptsApplication.h"
#include "ui/receipts/ReceiptPrinting.h"
#include "ui/report/ModalRunner.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QTest>

namespace {

/// Answers the print dialog by sending the print to a PDF file, noting the paper it was given.
class PrintToFileDialogs final : public Dialogs
{
public:
    explicit PrintToFileDialogs(ScriptedDialogs& inner) : m_inner(inner) {}

    void message(Kind kind, const QString& text) override { m_inner.message(kind, text); }
    bool confirm(const QString& text) override { return m_inner.confirm(text); }
    QString openFile(const FileRequest& request) override { return m_inner.openFile(request); }
    QString saveFile(const FileRequest& request) override { return m_inner.saveFile(request); }
    void openFolder(const QString& path) override { m_inner.openFolder(path); }
    bool print(QPrinter* printer) override
    {
        paper = printer->pageLayout().fullRect(QPageLayout::Millimeter).size();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(outputFile);
        return m_inner.print(printer);
    }

    QString outputFile;
    QSizeF paper;

private:
    ScriptedDialogs& m_inner;
};

/// Runs `act`; when it opens the preview window, `inside` runs on it, and the preview is then closed.
bool withPreview(const std::function<void()>& act, const std::function<void(QPrintPreviewDialog*)>& inside)
{
    bool seen = false;
    report::ScriptedModalRunner runner;
    runner.handlers.append([&](QDialog& dialog) {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(&dialog);
        if (preview == nullptr)
            return int(QDialog::Rejected);
        seen = true;
        preview->show();
        inside(preview);
        preview->reject();
        return int(QDialog::Rejected);
    });
    act();
    return seen;
}

int pdfPages(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    p.waitForFinished();
    const QString info = QString::fromUtf8(p.readAllStandardOutput());
    const qsizetype at = info.indexOf(QStringLiteral("Pages:"));
    return at < 0 ? -1 : info.mid(at + 6).section(QLatin1Char('\n'), 0, 0).trimmed().toInt();
}

} // namespace

class TestReceiptPrinting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void previewShowsTheReceiptAndSavesPdf()
    {
        TestEnvironment env;
        InsertReceipt(env, QStringLiteral("SJ001"), 9);
        const QString pdf = env.dataFolder() + QStringLiteral("/预览.pdf");
        env.dialogs.fileAnswers.enqueue(pdf);
        QWidget parent;
        const bool shown = withPreview(
            [&] {
                PrintReceipt(&parent, QStringLiteral("二等分（固定行数）"), QStringLiteral("SJ001"), true);
            },
            [](QPrintPreviewDialog* preview) {
                QCOMPARE(preview->objectName(), QStringLiteral("dlgReportPreview"));
                const QString shots = qEnvironmentVariable("RECEIPTS_SCREENSHOTS");
                if (!shots.isEmpty()) {
                    QTest::qWait(200);
                    preview->grab().save(shots + QStringLiteral("/preview.png"));
                }
                // The preview's own print button goes through the program's print dialog.
                QAction* print = nullptr;
                for (QAction* a : preview->findChildren<QAction*>())
                    if (a->text() == QPrintPreviewDialog::tr("Print"))
                        print = a;
                QVERIFY(print != nullptr);
                // The template's paper stands: no page setup, no turning the page.
                QStringList offered;
                for (QAction* a : preview->findChildren<QAction*>())
                    if (a->isVisible())
                        offered.append(a->text());
                for (const char* hidden : {"Page setup", "Portrait", "Landscape"})
                    QVERIFY2(!offered.contains(QPrintPreviewDialog::tr(hidden)), hidden);
                QVERIFY(offered.contains(QPrintPreviewDialog::tr("Next page")));
                print->trigger();
                auto* save = preview->findChild<QAction*>(QStringLiteral("actSavePdf"));
                QVERIFY(save != nullptr);
                save->trigger();
            });
        QVERIFY(shown);
        QVERIFY(QFile::exists(pdf));
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Done),
                 QStringList{QStringLiteral("已保存为 PDF 文件：%1").arg(pdf)});
        QCOMPARE(env.dialogs.fileRequests.last().defaultSuffix, QStringLiteral("pdf"));
        QCOMPARE(pdfPages(pdf), 2);
        QCOMPARE(env.dialogs.printDialogs, 1);
    }

    void printingUsesTheTemplatePaper()
    {
        TestEnvironment env;
        InsertReceipt(env, QStringLiteral("SJ001"), 9);
        PrintToFileDialogs dialogs(env.dialogs);
        dialogs.outputFile = env.dataFolder() + QStringLiteral("/打印.pdf");
        Dialogs::install(&dialogs);
        env.dialogs.printAnswers.enqueue(true);
        PrintReceipt(nullptr, QStringLiteral("二等分（固定行数）"), QStringLiteral("SJ001"), false);
        Dialogs::install(&env.dialogs);
        QCOMPARE(env.dialogs.printDialogs, 1);
        QCOMPARE(qRound(dialogs.paper.width()), 218);
        QCOMPARE(qRound(dialogs.paper.height()), 130);
        QCOMPARE(pdfPages(dialogs.outputFile), 2);

        // Cancelling the print dialog prints nothing.
        env.dialogs.printAnswers.enqueue(false);
        PrintReceipt(nullptr, QStringLiteral("二等分（固定行数）"), QStringLiteral("SJ001"), false);
        QCOMPARE(env.dialogs.printDialogs, 2);
        QVERIFY(env.dialogs.shown.isEmpty());
    }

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
        f.write("<report><band");
        f.close();
        QVERIFY(!withPreview(
            [] { PrintReceipt(nullptr, QStringLiteral("坏模板"), QStringLiteral("SJ001"), true); },
            [](QPrintPreviewDialog*) {}));
        PrintReceipt(nullptr, QStringLiteral("坏模板"), QStringLiteral("SJ001"), false);
        QCOMPARE(env.dialogs.printDialogs, 0);
        const QStringList errors = env.dialogs.texts(Dialogs::Kind::Error);
        QCOMPARE(errors.size(), 2);
        QVERIFY(errors.first().contains(TemplateFilePath(QStringLiteral("坏模板"))));
    }
};

int main(int argc, char** argv)
{
    ReceiptsApplication app(argc, argv);
    TestReceiptPrinting test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_receiptprinting.moc"
