/*
 * Drives TfrmPrintSetting through its child widgets, looked up by object name, against a fresh
 * TestEnvironment. That environment holds the settings row tb_PrintSetting id 1 and a Config.ini,
 * and scripted dialogs answer every question. The texts load from the row on the first show only
 * and are saved trimmed, with CRLF line ends, into that same row. A missing row or table keeps the
 * design texts and makes saving fail. Further tests cover choosing a logo and the remembered path,
 * Enter and Tab behaviour, and the message line's five-tick timer. Calibration offsets are stored
 * per printer in Config.ini. PDF signing covers its setting and an administrator's certificate
 * import. PrintToFileDialogs swaps in for the print dialog so a real calibration sheet is
 * produced.
 */
#include "core/receipts/PdfCertificate.h"
#include "core/receipts/ReceiptReport.h"
#include "core/report/PrinterCalibration.h"
#include "core/settings/IniHelper.h"
#include "core/users/Session.h"
#include "tests/support/Child.h"
#include "tests/support/CompanyCertificate.h"
#include "tests/support/GuiTestMain.h"
#include "tests/support/ScriptedModalRunner.h"
#include "tests/support/TestEnvironment.h"
#include "ui/common/ReceiptsApplication.h"
#include "ui/receipts/TfrmPrintSetting.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Members are set up in declaration order, so form exists before the findChild lookups run. The
// lookups happen once, at construction, and any name not found leaves a null pointer.
struct Window
{
    TfrmPrintSetting form;
    QLineEdit* logo = form.findChild<QLineEdit*>(QStringLiteral("edtLogo"));
    QLineEdit* title = form.findChild<QLineEdit*>(QStringLiteral("edtRecepitTitle"));
    QLineEdit* right = form.findChild<QLineEdit*>(QStringLiteral("edtRightRemark"));
    QPlainTextEdit* bottom = form.findChild<QPlainTextEdit*>(QStringLiteral("mmBottomRemark"));
    QLabel* msg = form.findChild<QLabel*>(QStringLiteral("lblMsg"));
    QLabel* preview = form.findChild<QLabel*>(QStringLiteral("imgLogo"));
    QPushButton* save = form.findChild<QPushButton*>(QStringLiteral("btnSave"));

    void show()
    {
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
    }
    // A pixmap's cache key changes when the preview gets a new picture. Comparing keys shows
    // whether the preview was left alone.
    qint64 previewKey() const { return preview->pixmap().cacheKey(); }
};

// Writes a solid-colour picture of the given size into the data folder and returns its path.
// QImage::save picks the format from the suffix, so ".png" and ".jpg" give real files of those
// kinds.
QString savePicture(const TestEnvironment& env, const QString& name, const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    const QString path = env.dataFolder() + QLatin1Char('/') + name;
    image.save(path);
    return path;
}

/// The print dialog answered at once: it notes the printer chosen in the window and sends the sheet
/// to a PDF file instead of paper; every other question goes to the scripted dialogs.
class PrintToFileDialogs final : public Dialogs
{
public:
    // The scripted dialogs passed in are held by reference and must outlive this object. Every
    // question except print is forwarded to them unchanged.
    PrintToFileDialogs(ScriptedDialogs& others, QString pdf) : m_others(others), m_pdf(std::move(pdf)) {}

    void message(Kind kind, const QString& text) override { m_others.message(kind, text); }
    bool confirm(const QString& text) override { return m_others.confirm(text); }
    QString openFile(const FileRequest& request) override { return m_others.openFile(request); }
    QString saveFile(const FileRequest& request) override { return m_others.saveFile(request); }
    void openFolder(const QString& path) override { m_others.openFolder(path); }
    // Notes the printer name the window set, points the printer at the PDF file, and returns true
    // as if the user had accepted. The window then prints into that file.
    bool print(QPrinter* printer) override
    {
        printerNames.append(printer->printerName());
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(m_pdf);
        return true;
    }

    QStringList printerNames;

private:
    ScriptedDialogs& m_others;
    QString m_pdf;
};

} // namespace

class TestPrintSetting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsTheStoredRowOnce()
    {
        TestEnvironment env;
        const QString logo = savePicture(env, QStringLiteral("logo.png"), QSize(150, 40));
        // char(13, 10) stores the bottom remark with a CRLF line break, as saving does. Loading
        // must turn it into two lines.
        env.exec(QStringLiteral(
                     "update tb_PrintSetting set Logo = '%1', ReceiptTitle = '标题', RightRemark = '右', "
                     "BottomRemark = '甲' || char(13, 10) || '乙' where id = 1")
                     .arg(logo));
        Window w;
        QCOMPARE(w.form.windowTitle(), QStringLiteral("打印设置"));
        QCOMPARE(w.title->text(), QStringLiteral("澄 川 软 件")); // design text until shown
        w.show();
        QCOMPARE(w.logo->text(), logo);
        QCOMPARE(w.title->text(), QStringLiteral("标题"));
        QCOMPARE(w.right->text(), QStringLiteral("右"));
        QCOMPARE(w.bottom->toPlainText(), QStringLiteral("甲\n乙"));
        QCOMPARE(w.bottom->document()->blockCount(), 2);
        // The preview shows the stored logo at its own 150 by 40 size.
        QCOMPARE(w.preview->pixmap().size(), QSize(150, 40));
        QCOMPARE(w.msg->text(), QStringLiteral("提示:"));
        QCOMPARE(w.save->text(), QStringLiteral("保存"));
        QCOMPARE(w.logo->accessibleName(), QStringLiteral("Logo文件"));
        // Only when RECEIPTS_SCREENSHOTS names a folder is a picture of the window saved there.
        // Otherwise the test runs the same without it.
        if (const QString shots = qEnvironmentVariable("RECEIPTS_SCREENSHOTS"); !shots.isEmpty()) {
            w.form.resize(760, w.form.heightForWidth(760)); // the wrapped advice needs its lines
            w.form.grab().save(shots + QStringLiteral("/print-settings.png"));
        }

        // Loaded once: hiding and showing again keeps what the user typed.
        w.title->setText(QStringLiteral("改了"));
        w.form.hide();
        w.show();
        QCOMPARE(w.title->text(), QStringLiteral("改了"));
    }

    // Worked examples of saving. The title is trimmed, so "  标题  " is stored as "标题", and quotes
    // in it are kept. The bottom remark is trimmed as a whole and its line breaks become CRLF. So
    // "\n\n第一行\n\n第三行 \n\t" is stored as 第一行, a blank line, and 第三行, with the inner blank line
    // kept. Empty texts stay empty.
    void saveStoresTheTextsAsTyped_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("bottom");
        QTest::addColumn<QString>("storedTitle");
        QTest::addColumn<QString>("storedBottom");

        QTest::newRow("quote in the title, three lines with an empty last line")
            << "澄川's 软件"
            << "地址：某路 1 号\n电话：123\n"
            << "澄川's 软件"
            << "地址：某路 1 号\r\n电话：123";
        QTest::newRow("blank lines around, inner blank line kept") << "  标题  "
                                                                   << "\n\n第一行\n\n第三行 \n\t"
                                                                   << "标题"
                                                                   << "第一行\r\n\r\n第三行";
        QTest::newRow("empty texts") << ""
                                     << ""
                                     << ""
                                     << "";
    }
    void saveStoresTheTextsAsTyped()
    {
        QFETCH(QString, title);
        QFETCH(QString, bottom);
        QFETCH(QString, storedTitle);
        QFETCH(QString, storedBottom);
        TestEnvironment env;
        Window w;
        w.show();
        w.title->setText(title);
        w.bottom->setPlainText(bottom);
        // The logo path has surrounding spaces, a backslash and a quote. It must be stored trimmed
        // with the quote intact and become the remembered path.
        w.logo->setText(QStringLiteral(" D:\\logo's.png "));
        QTest::mouseClick(w.save, Qt::LeftButton);
        QCOMPARE(w.msg->text(), QStringLiteral("提示: 保存成功！"));
        QCOMPARE(env.scalar(QStringLiteral("select ReceiptTitle from tb_PrintSetting where id = 1")),
                 storedTitle);
        QCOMPARE(env.scalar(QStringLiteral("select BottomRemark from tb_PrintSetting where id = 1")),
                 storedBottom);
        QCOMPARE(env.scalar(QStringLiteral("select Logo from tb_PrintSetting where id = 1")),
                 QStringLiteral("D:\\logo's.png"));
        // Saving updates row 1 rather than adding a row, and raises no dialog.
        QCOMPARE(env.scalar(QStringLiteral("select count(*) from tb_PrintSetting")), QStringLiteral("1"));
        QCOMPARE(w.form.rememberedLogoPath(), QStringLiteral("D:\\logo's.png"));
        QVERIFY(env.dialogs.shown.isEmpty());
    }

    // With the row deleted, the form keeps its design texts and an empty logo. Saving reports
    // failure and does not create the row.
    void withoutTheRowDesignTextsStayAndSavingFails()
    {
        TestEnvironment env;
        env.exec(QStringLiteral("delete from tb_PrintSetting"));
        Window w;
        w.show();
        QCOMPARE(w.title->text(), QStringLiteral("澄 川 软 件"));
        QCOMPARE(w.right->text(), QStringLiteral("①存根(白)  ②客户(红)  ③财务(黄)"));
        QCOMPARE(w.bottom->toPlainText(),
                 QStringLiteral(
                     "澄川软件欢迎您再次光临！ \n(下方备注可通过按钮[打印收据]->[打印设置]窗口进行设置)"));
        QVERIFY(w.logo->text().isEmpty());
        QTest::mouseClick(w.save, Qt::LeftButton);
        QCOMPARE(w.msg->text(), QStringLiteral("提示: 保存失败！"));
        QCOMPARE(env.scalar(QStringLiteral("select count(*) from tb_PrintSetting")), QStringLiteral("0"));
    }

    // With the table gone, loading reports one plain message naming GetQuery and keeps the design
    // texts. Saving adds a second report and shows the failure text.
    void failingStatementsAreReportedAndDesignTextsStay()
    {
        TestEnvironment env;
        env.exec(QStringLiteral("drop table tb_PrintSetting"));
        Window w;
        w.show();
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Plain).size(), 1); // the load's error report
        QVERIFY(env.dialogs.texts(Dialogs::Kind::Plain).first().contains(QStringLiteral("GetQuery")));
        QCOMPARE(w.title->text(), QStringLiteral("澄 川 软 件"));
        QCOMPARE(w.right->text(), QStringLiteral("①存根(白)  ②客户(红)  ③财务(黄)"));
        QVERIFY(w.logo->text().isEmpty());
        QTest::mouseClick(w.save, Qt::LeftButton);
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Plain).size(), 2); // the save's error report
        QCOMPARE(w.msg->text(), QStringLiteral("提示: 保存失败！"));
    }

    void choosingALogo()
    {
        TestEnvironment env;
        const QString first = savePicture(env, QStringLiteral("first.png"), QSize(20, 10));
        const QString second = savePicture(env, QStringLiteral("second.jpg"), QSize(30, 10));
        const QString notPicture = env.dataFolder() + QStringLiteral("/notes.png");
        // A file ending in .png that holds plain text checks that the chooser tests the content,
        // not just the suffix.
        QFile f(notPicture);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("不是图片");
        f.close();
        env.exec(QStringLiteral("update tb_PrintSetting set Logo = '' where id = 1"));
        Window w;
        w.show();

        // Nothing loaded, chosen or saved: cancelling changes nothing.
        w.logo->setText(QStringLiteral("typed.png"));
        // An empty file answer means the chooser was cancelled. With no remembered path, the typed
        // text stays.
        env.dialogs.fileAnswers.enqueue(QString());
        w.form.imgSelectLogoClick();
        QCOMPARE(w.logo->text(), QStringLiteral("typed.png"));
        QCOMPARE(env.dialogs.fileRequests.last().title, QStringLiteral("选择 Logo 图片"));
        QCOMPARE(env.dialogs.fileRequests.last().filter,
                 QStringLiteral("jpg (*.jpg);;png (*.png);;bmp (*.bmp)"));

        // A chosen picture shows at once; the row is not written.
        env.dialogs.fileAnswers.enqueue(first);
        // Clicking the preview picture opens the same chooser as the button.
        QTest::mouseClick(w.preview, Qt::LeftButton);
        QCOMPARE(w.logo->text(), first);
        QCOMPARE(w.preview->pixmap().size(), QSize(20, 10));
        // Choosing a picture updates the field and preview only. The row keeps its empty logo
        // until 保存 is pressed.
        QCOMPARE(env.scalar(QStringLiteral("select Logo from tb_PrintSetting where id = 1")), QString());

        // Typing another path, then cancelling, puts the remembered path back.
        w.logo->setText(QStringLiteral("other.png"));
        env.dialogs.fileAnswers.enqueue(QString());
        w.form.imgSelectLogoClick();
        QCOMPARE(w.logo->text(), first);

        // A file that is not a picture: the path stands, the message is shown, the preview keeps its picture.
        const qint64 before = w.previewKey();
        env.dialogs.fileAnswers.enqueue(notPicture);
        w.form.imgSelectLogoClick();
        QCOMPARE(w.logo->text(), notPicture);
        QCOMPARE(w.previewKey(), before);
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Plain).size(), 1);
        QVERIFY(env.dialogs.texts(Dialogs::Kind::Plain).first().contains(notPicture));

        // After a save, cancelling brings back the saved path.
        w.logo->setText(second);
        QTest::mouseClick(w.save, Qt::LeftButton);
        w.logo->setText(QStringLiteral("again.png"));
        env.dialogs.fileAnswers.enqueue(QString());
        w.form.imgSelectLogoClick();
        QCOMPARE(w.logo->text(), second);
        QCOMPARE(w.preview->pixmap().size(), QSize(30, 10));
    }

    /// 保存 is the default button: Enter in a one-line input saves; in the bottom remark it starts a new
    /// line.
    void enterSavesFromTheOneLineInputs()
    {
        TestEnvironment env;
        Window w;
        w.show();
        // The timer is stopped so that only the explicit tmrAutoHideMsgTimer calls advance the
        // message countdown.
        w.form.findChild<QTimer*>(QStringLiteral("tmrAutoHideMsg"))->stop(); // ticks by hand below
        w.title->setFocus();
        w.title->setText(QStringLiteral("回车保存"));
        QTest::keyClick(w.title, Qt::Key_Return);
        QCOMPARE(w.msg->text(), QStringLiteral("提示: 保存成功！"));
        QCOMPARE(env.scalar(QStringLiteral("select ReceiptTitle from tb_PrintSetting where id = 1")),
                 QStringLiteral("回车保存"));

        // Five ticks bring the message line back to the bare prompt. The Enter checks below can
        // then see that no save happened.
        w.form.tmrAutoHideMsgTimer();
        w.form.tmrAutoHideMsgTimer();
        w.form.tmrAutoHideMsgTimer();
        w.form.tmrAutoHideMsgTimer();
        w.form.tmrAutoHideMsgTimer();
        QCOMPARE(w.msg->text(), QStringLiteral("提示:"));
        w.bottom->setFocus();
        w.bottom->setPlainText(QStringLiteral("甲"));
        w.bottom->moveCursor(QTextCursor::End);
        // In the multi-line remark Return inserts a line break instead of triggering the default
        // button. The message line stays on the prompt.
        QTest::keyClick(w.bottom, Qt::Key_Return);
        QTest::keyClicks(w.bottom, QStringLiteral("x"));
        QCOMPARE(w.bottom->toPlainText(), QStringLiteral("甲\nx"));
        QCOMPARE(w.msg->text(), QStringLiteral("提示:"));

        // On the picture button Enter opens the picture dialog instead.
        auto* pick = w.form.findChild<QWidget*>(QStringLiteral("imgSelectLogo"));
        pick->setFocus();
        // Return on the picture button opens one file request and saves nothing.
        QTest::keyClick(pick, Qt::Key_Return);
        QCOMPARE(env.dialogs.fileRequests.size(), 1);
        QCOMPARE(w.msg->text(), QStringLiteral("提示:"));
    }

    void tabFollowsTheReadingOrder()
    {
        TestEnvironment env;
        Window w;
        w.show();
        w.form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.form));
        w.logo->setFocus();
        QWidget* pick = w.form.findChild<QWidget*>(QStringLiteral("imgSelectLogo"));
        const QList<QWidget*> order = {pick, w.title, w.right, w.bottom, w.save};
        for (QWidget* expected : order) {
            // Each Tab is sent to whatever widget has focus, so the loop walks the real focus
            // chain: logo, picture button, title, right remark, bottom remark, 保存.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), expected);
        }
        // Tab leaves the bottom remark rather than inserting a tab character.
        QVERIFY(!w.bottom->toPlainText().contains(QLatin1Char('\t')));
    }

    void messageLineReturnsWithinFiveTicks()
    {
        TestEnvironment env;
        Window w;
        w.show();
        auto* timer = w.form.findChild<QTimer*>(QStringLiteral("tmrAutoHideMsg"));
        // The countdown timer runs from the first show with a one-second interval. It is stopped
        // here and ticked by hand.
        QVERIFY(timer && timer->isActive());
        QCOMPARE(timer->interval(), 1000);
        timer->stop(); // the ticks are driven by hand below

        w.form.tmrAutoHideMsgTimer();
        w.form.tmrAutoHideMsgTimer(); // two ticks gone: three left
        QTest::mouseClick(w.save, Qt::LeftButton);
        // The countdown begins at five on show. After two ticks, both saves leave three ticks, so
        // the message survives two more and clears on the third. Once cleared, a new save starts
        // again at five: four ticks keep it and the fifth clears it.
        QTest::mouseClick(w.save, Qt::LeftButton); // a second save does not restart the count
        QCOMPARE(w.msg->text(), QStringLiteral("提示: 保存成功！"));
        w.form.tmrAutoHideMsgTimer();
        w.form.tmrAutoHideMsgTimer();
        QCOMPARE(w.msg->text(), QStringLiteral("提示: 保存成功！"));
        w.form.tmrAutoHideMsgTimer();
        QCOMPARE(w.msg->text(), QStringLiteral("提示:"));
        // The count starts again at five.
        QTest::mouseClick(w.save, Qt::LeftButton);
        for (int i = 0; i < 4; ++i)
            w.form.tmrAutoHideMsgTimer();
        QCOMPARE(w.msg->text(), QStringLiteral("提示: 保存成功！"));
        w.form.tmrAutoHideMsgTimer();
        QCOMPARE(w.msg->text(), QStringLiteral("提示:"));
    }
    /// The calibration box keeps an offset per printer name in its own section of Config.ini, and
    /// "打印校准页" goes through the print dialog of the Dialogs interface, never waiting on a window.
    void calibrationIsKeptPerPrinterAndPrintsItsSheet()
    {
        TestEnvironment env;
        Window w;
        w.show();
        auto* box = w.form.findChild<QWidget*>(QStringLiteral("gbCalibration"));
        QVERIFY(box != nullptr);
        auto* printer = box->findChild<QComboBox*>(QStringLiteral("cbPrinter"));
        auto* x = box->findChild<QDoubleSpinBox*>(QStringLiteral("edtOffsetX"));
        auto* y = box->findChild<QDoubleSpinBox*>(QStringLiteral("edtOffsetY"));
        auto* save = box->findChild<QPushButton*>(QStringLiteral("btnSaveCalibration"));
        auto* print = box->findChild<QPushButton*>(QStringLiteral("btnPrintCalibration"));
        QVERIFY(printer && x && y && save && print);
        QCOMPARE(print->text(), QStringLiteral("打印校准页"));

        const QString dotMatrix = QStringLiteral("Epson LQ-630K");
        // Choosing a printer name loads its stored offsets, which start at zero for an unknown
        // name.
        printer->setCurrentText(dotMatrix);
        QCOMPARE(x->value(), 0.0);
        x->setValue(1.5);
        y->setValue(-0.7);
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Done),
                 QStringList{QStringLiteral("已保存打印机“Epson LQ-630K”的校准。")});
        // The stored offset is ten times the millimetre values: 1.5 and -0.7 become 15 and -7.
        // They are written as "name=15,-7" after the [PrinterCalibration] header in Config.ini.
        QCOMPARE(report::ReadPrinterOffset(dotMatrix), (report::PrinterOffset{15, -7}));
        QFile ini(env.dataFolder() + QStringLiteral("/Config.ini"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QString settings = QString::fromUtf8(ini.readAll());
        const qsizetype section = settings.indexOf(QStringLiteral("[PrinterCalibration]"));
        QVERIFY(section >= 0);
        QVERIFY(settings.indexOf(QStringLiteral("Epson LQ-630K=15,-7"), section) > section);

        // Another printer shows its own (none); going back shows the stored one.
        printer->setCurrentText(QStringLiteral("财务室激光"));
        QCOMPARE(x->value(), 0.0);
        QCOMPARE(y->value(), 0.0);
        printer->setCurrentText(dotMatrix);
        QCOMPARE(x->value(), 1.5);
        QCOMPARE(y->value(), -0.7);

        // A name of only spaces counts as no printer. Saving shows a tip and stores nothing.
        printer->setCurrentText(QStringLiteral("  "));
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Tip),
                 QStringList{QStringLiteral("请先选择或输入打印机名称。")});

        // Cancelled in the print dialog: nothing is printed.
        printer->setCurrentText(dotMatrix);
        QTest::mouseClick(print, Qt::LeftButton);
        // The scripted dialogs decline printing, so one print dialog was asked and nothing was
        // printed.
        QCOMPARE(env.dialogs.printDialogs, 1);

        const QString pdf = env.dataFolder() + QStringLiteral("/校准页.pdf");
        // The print-to-file dialogs are installed only for this one click, then the scripted ones
        // go back. Later calls and checks then go through env.dialogs.
        PrintToFileDialogs dialogs(env.dialogs, pdf);
        Dialogs::install(&dialogs);
        QTest::mouseClick(print, Qt::LeftButton);
        Dialogs::install(&env.dialogs);
        QCOMPARE(dialogs.printerNames.size(),
                 1); // one print dialog; without such a printer here its name stays empty
        QVERIFY(QFile::exists(pdf));
        // A real calibration sheet was written: the file exists and is larger than 1000 bytes,
        // with no error reported.
        QVERIFY(QFileInfo(pdf).size() > 1000);
        QVERIFY(env.dialogs.texts(Dialogs::Kind::Error).isEmpty());
    }

    /// The operator types the two distances measured on the sheet; the offset is label − measured.
    /// A hand-edited offset that cannot be read is told when its printer is chosen.
    void offsetIsComputedFromTheMeasuredDistances()
    {
        TestEnvironment env;
        // An offset that cannot be read is written straight into the calibration section under the
        // printer name Broken.
        QVERIFY(
            WriteIniString(report::kCalibrationSection, QStringLiteral("Broken"), QStringLiteral("3 mm")));
        Window w;
        w.show();
        auto* box = w.form.findChild<QWidget*>(QStringLiteral("gbCalibration"));
        auto* printer = box->findChild<QComboBox*>(QStringLiteral("cbPrinter"));
        auto* x = box->findChild<QDoubleSpinBox*>(QStringLiteral("edtOffsetX"));
        auto* y = box->findChild<QDoubleSpinBox*>(QStringLiteral("edtOffsetY"));
        auto* measuredX = box->findChild<QDoubleSpinBox*>(QStringLiteral("edtMeasuredX"));
        auto* measuredY = box->findChild<QDoubleSpinBox*>(QStringLiteral("edtMeasuredY"));
        auto* compute = box->findChild<QPushButton*>(QStringLiteral("btnComputeOffset"));
        QVERIFY(printer && x && y && measuredX && measuredY && compute);

        printer->setCurrentText(QStringLiteral("Epson LQ-630K"));
        // The offset is label minus measured. Both targets come out at 30: 30 − 32 gives −2.0
        // across, and 30 − 29.4 gives 0.6 down.
        measuredX->setValue(32.0); // printed 2 mm too far right
        measuredY->setValue(29.4); // and 0.6 mm too high
        QTest::mouseClick(compute, Qt::LeftButton);
        QCOMPARE(x->value(), -2.0);
        QCOMPARE(y->value(), 0.6);

        QVERIFY(env.dialogs.texts(Dialogs::Kind::Error).isEmpty());
        // Choosing Broken reports one error quoting the stored text and shows an offset of zero.
        printer->setCurrentText(QStringLiteral("Broken"));
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Error).size(), 1);
        QVERIFY(env.dialogs.texts(Dialogs::Kind::Error).first().contains(QStringLiteral("“3 mm”")));
        QCOMPARE(x->value(), 0.0);
    }

    /// "PDF 电子签名": the setting that signs every saved PDF, the certificate in use, and the
    /// company's certificate imported by an administrator with its password asked once, unseen.
    void pdfSigningIsSetAndTheCompanyCertificateImported()
    {
        TestEnvironment env;
        Window w;
        w.show();
        auto* always = child<QCheckBox>(&w.form, "chkSignSavedPdf");
        auto* certificate = child<QLabel>(&w.form, "lblCertificate");
        auto* import = child<QPushButton>(&w.form, "btnImportCertificate");
        // The setting starts off, and no certificate exists yet. Clicking the box stores the
        // setting at once, without 保存.
        QVERIFY(!always->isChecked());
        QVERIFY2(certificate->text().contains(QStringLiteral("尚未生成")), qPrintable(certificate->text()));
        always->click();
        QVERIFY(SignSavedPdfs());

        QString why;
        const QString secret = QStringLiteral("pw-单位");
        // Builds a password-protected certificate file beside the data folder. On failure it
        // returns an empty path and the reason in why.
        const QString p12 = MakeCompanyP12(env.dataFolder() + QStringLiteral("/../company"),
                                           QStringLiteral("Example Trading Co"), secret, &why);
        QVERIFY2(!p12.isEmpty(), qPrintable(why));

        // Not an administrator: refused before any file is asked for.
        SetCurrentUser(QStringLiteral("clerk"), QStringLiteral("职员"), kPowerOrdinary);
        import->click();
        QVERIFY(env.dialogs.fileRequests.isEmpty());
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Tip).size(), 1);

        SetCurrentUser(QStringLiteral("admin"), QStringLiteral("管理员"), kPowerAdministrator);
        ScriptedModalRunner runner;
        bool hidden = false;
        // Makes a handler for the next modal dialog. It notes whether the input dialog hides what
        // is typed, then answers with the given password. hidden is captured by reference so the
        // test can read it after the click.
        const auto answer = [&](const QString& password) {
            return [&hidden, password](QDialog& dialog) {
                hidden = qobject_cast<QInputDialog*>(&dialog)->textEchoMode() == QLineEdit::Password;
                return AnswerLine([password](const QString&, const QString&) { return password; })(dialog);
            };
        };
        // The wrong password imports nothing. One error names the cause, and the label still says
        // no certificate exists.
        env.dialogs.fileAnswers.enqueue(p12);
        runner.handlers.append(answer(QStringLiteral("wrong")));
        import->click();
        QVERIFY(hidden);
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Error),
                 QStringList{QStringLiteral("证书没有导入：证书文件的密码不对。")});
        QVERIFY(certificate->text().contains(QStringLiteral("尚未生成")));

        // With the right password the import succeeds. One done message appears, and both the
        // label and currentSubject show the subject given to MakeCompanyP12.
        env.dialogs.fileAnswers.enqueue(p12);
        runner.handlers.append(answer(secret));
        import->click();
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Done).size(), 1);
        QVERIFY2(certificate->text().contains(QStringLiteral("Example Trading Co")),
                 qPrintable(certificate->text()));
        QCOMPARE(PdfCertificate::currentSubject(), QStringLiteral("Example Trading Co"));
        QCOMPARE(env.dialogs.fileRequests.last().filter, QStringLiteral("证书文件 (*.p12 *.pfx)"));
        QFile settings(env.dataFolder() + QStringLiteral("/Config.ini"));
        QVERIFY(settings.open(QIODevice::ReadOnly));
        // The password must not appear in Config.ini in any form stored as UTF-8.
        QVERIFY(!settings.readAll().contains(secret.toUtf8()));
        // Clears the session user so the administrator set above does not remain current.
        SetCurrentUser(QString(), QString(), QString());
    }
};

// Supplies main for this test class through the project's GUI test entry macro.
RECEIPTS_GUI_TEST_MAIN(TestPrintSetting)
#include "test_printsetting.moc"
