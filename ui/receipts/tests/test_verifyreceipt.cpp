/*
 * Tests the receipt verification screen and the command-line verifier against one receipt inserted
 * into a fresh test environment. Codes come from SignedReceiptCode and PDFs from WriteReceiptsPdf,
 * and each is then tampered with in a known way: a '|'-separated field is replaced, a stored row
 * is changed or deleted, or one byte of the PDF is flipped. The GUI tests drive the window as a
 * scanner, a paste or the open-PDF button would, and read the headline and details labels. The
 * command-line tests call VerifyFromCommandLine with in-memory streams and check the exit code,
 * the first output line and that standard error stays empty.
 */
#include "core/receipts/ReceiptCodeCheck.h"
#include "core/receipts/ReceiptReport.h"
#include "core/receipts/ReceiptSigner.h"
#include "tests/support/Child.h"
#include "tests/support/GuiTestMain.h"
#include "tests/support/TestEnvironment.h"
#include "ui/common/ReceiptsApplication.h"
#include "ui/common/ScreenRegistry.h"
#include "ui/receipts/CommandLineVerify.h"
#include "ui/receipts/ReceiptScreens.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextStream>
#include <memory>

namespace {

// Receipt number shared by the inserted rows, the signed codes and the PDFs, so every check finds
// the same stored receipt.
const QString kNumber = QStringLiteral("SJ20261213007");

void insertReceipt(const TestEnvironment& env)
{
    // The total 1280.5 is the sum of the two detail subtotals (1000 + 280.5), and the tests look
    // for it as "1280.50" in the details.
    env.exec("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, PayUnit, TotalMoney) values "
             "('SJ20261213007', '2026-12-13 10:20:00', '澄川贸易公司', 1280.5)");
    env.exec("insert into tb_ReceiptDetail (\"index\", ReceiptNO, Product, SubTotal) values "
             "(1, 'SJ20261213007', '打印纸', 1000), (2, 'SJ20261213007', '墨盒', 280.5)");
}

/// The receipt as a signed PDF in the data folder, and a copy with one byte of its page size changed.
QString signedPdf(const TestEnvironment& env, QString* altered = nullptr)
{
    // The trailing true asks WriteReceiptsPdf for the signed variant; the unsigned PDF in
    // commandLineChecksPdfs passes no such argument.
    const QString pdf = env.dataFolder() + QStringLiteral("/签名.pdf");
    QString error;
    if (!WriteReceiptsPdf(QStringLiteral("二等分（固定行数）"), {kNumber}, pdf, &error, nullptr, nullptr,
                          true))
        qFatal("the signed PDF failed: %s", qPrintable(error));
    if (altered) {
        QFile file(pdf);
        QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        // The pattern is 15 characters long, so at is the first digit of the page width after "0 0
        // ".
        const qsizetype at = bytes.indexOf("/MediaBox [0 0 ") + 15;
        // A '1' becomes '2' and any other byte becomes '1', so the copy always differs from the
        // signed file in exactly one byte.
        bytes[at] = bytes.at(at) == '1' ? '2' : '1';
        *altered = env.dataFolder() + QStringLiteral("/改动.pdf");
        QFile copy(*altered);
        if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size())
            qFatal("the altered copy could not be written");
    }
    return pdf;
}

// One command-line run: the exit code plus everything written to standard output and standard
// error.
struct Answer
{
    // Stays -1 only if VerifyFromCommandLine is never reached.
    int code = -1;
    QString out;
    QString err;
};

/// What the command line answers to the arguments, with nothing on standard input.
Answer verifyFromCommandLine(const QStringList& arguments)
{
    Answer answer;
    // An empty input stream, so a "-" argument would read nothing.
    QString none;
    QTextStream in(&none);
    QTextStream out(&answer.out);
    QTextStream err(&answer.err);
    answer.code = VerifyFromCommandLine(arguments, in, out, err);
    return answer;
}

// Replaces one '|'-separated field of a code and joins it again; field must be below the field
// count. The rows below use field 2 for the date, 4 for the total and 6 for the key.
QString withField(const QString& code, int field, const QString& value)
{
    QStringList parts = code.split(QLatin1Char('|'));
    parts[field] = value;
    return parts.join(QLatin1Char('|'));
}

/// With RECEIPTS_SCREENSHOT_DIR set, the window is saved there as it shows an answer.
void keepScreenshot(QWidget* window, const QString& name)
{
    const QString folder = qEnvironmentVariable("RECEIPTS_SCREENSHOT_DIR");
    // Without the variable no files are written and the test goes on unchanged.
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QVERIFY(window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png"))));
}

// Creates the registered verification screen, shows it and keeps pointers to the code field and
// the two result labels by their object names.
struct VerifyWindow
{
    VerifyWindow()
    {
        // Screens are registered before the lookup so find has a factory for this name; the
        // factory's result is owned by window.
        RegisterReceiptScreens();
        window.reset(ScreenRegistry::find(QStringLiteral("验证收据"))());
        window->resize(760, 560);
        window->show();
        code = child<QLineEdit>(window.get(), "edtCode");
        result = child<QLabel>(window.get(), "lblResult");
        details = child<QLabel>(window.get(), "lblDetails");
    }

    /// As a keyboard-wedge scanner sends it: one key at a time, then Enter.
    void scan(const QString& text)
    {
        code->setFocus();
        for (const QChar c : text) { // Chinese characters too, which QTest::keyClicks does not take
            // Key_unknown with text makes the line edit insert the character itself, as a
            // scanner's keystrokes would.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(code, &press);
            QApplication::sendEvent(code, &release);
        }
        // The check runs on Enter, so each answer asserted after scan comes from this key.
        QTest::keyClick(code, Qt::Key_Return);
    }

    std::unique_ptr<QWidget> window;
    QLineEdit* code = nullptr;
    QLabel* result = nullptr;
    QLabel* details = nullptr;
};

} // namespace

class TestVerifyReceipt : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scannedCodesShowTheirAnswer()
    {
        TestEnvironment env;
        insertReceipt(env);
        const QString genuine = SignedReceiptCode(kNumber);
        VerifyWindow w;
        QCOMPARE(w.window->windowTitle(), QStringLiteral("验证收据"));
        // The headline is expected in a large font of at least 24 points.
        QVERIFY(w.result->font().pointSize() >= 24);

        w.scan(genuine);
        QCOMPARE(w.result->text(), QStringLiteral("真实收据"));
        QVERIFY(w.details->text().contains(QStringLiteral("1280.50")));
        keepScreenshot(w.window.get(), QStringLiteral("verify-1-genuine"));

        // The next scan replaces the last code.
        w.scan(withField(genuine, 4, QStringLiteral("7280.50")));
        // The field holds only the new code, so the earlier text was replaced rather than appended
        // to.
        QCOMPARE(w.code->text(), withField(genuine, 4, QStringLiteral("7280.50")));
        // Changing the total in the code without re-signing breaks the signature.
        QCOMPARE(w.result->text(), QStringLiteral("签名不符"));
        keepScreenshot(w.window.get(), QStringLiteral("verify-3-bad-signature"));

        w.scan(withField(genuine, 6, QStringLiteral("01234567")));
        // A key field that matches no known key gives the unknown-key answer instead of a
        // signature mismatch.
        QCOMPARE(w.result->text(), QStringLiteral("未知密钥"));
        keepScreenshot(w.window.get(), QStringLiteral("verify-4-unknown-key"));

        // The code is still genuine, but both the payer and the total stored in the database now
        // differ from it, and the details name both fields.
        env.exec("update tb_ReceiptMain set TotalMoney = 128.05, PayUnit = '澄川商贸'");
        w.scan(genuine);
        QCOMPARE(w.result->text(), QStringLiteral("真实，但存档已改动"));
        QVERIFY(w.details->text().contains(QStringLiteral("交款单位、金额")));
        keepScreenshot(w.window.get(), QStringLiteral("verify-2-stored-differs"));

        // A code cut to 40 characters cannot be parsed at all.
        w.scan(genuine.left(40));
        QCOMPARE(w.result->text(), QStringLiteral("无法识别"));
        // None of these answers opened a dialog; every result appears in the labels.
        QVERIFY(env.dialogs.shown.isEmpty());
    }

    void pastedCodeIsCheckedAtOnce()
    {
        TestEnvironment env;
        insertReceipt(env);
        const QString genuine = SignedReceiptCode(kNumber);
        VerifyWindow w;
        QApplication::clipboard()->setText(genuine);
        w.code->setFocus();
        // Pasting alone triggers the check, with no Enter.
        QTest::keyClick(w.code, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(w.result->text(), QStringLiteral("真实收据"));
    }

    /// A signed PDF is chosen with the button, or its path pasted: the same answers as a code.
    void signedPdfsAreChecked()
    {
        TestEnvironment env;
        insertReceipt(env);
        QString altered;
        const QString pdf = signedPdf(env, &altered);
        VerifyWindow w;
        // The queued answer stands in for the file dialog, so the button click receives this path.
        env.dialogs.fileAnswers.enqueue(pdf);
        child<QPushButton>(w.window.get(), "btnOpenPdf")->click();
        QCOMPARE(w.result->text(), QStringLiteral("真实收据"));
        // The details show the file path and the signer as well as the receipt's total.
        QVERIFY2(w.details->text().contains(pdf), qPrintable(w.details->text()));
        QVERIFY2(w.details->text().contains(QStringLiteral("签名人：澄川软件")),
                 qPrintable(w.details->text()));
        QVERIFY(w.details->text().contains(QStringLiteral("1280.50")));
        QCOMPARE(env.dialogs.fileRequests.last().filter, QStringLiteral("PDF 文件 (*.pdf)"));
        keepScreenshot(w.window.get(), QStringLiteral("verify-5-signed-pdf"));

        // Typing a path into the code field checks that PDF like the button does; the flipped byte
        // makes the digest mismatch.
        w.scan(altered);
        QCOMPARE(w.result->text(), QStringLiteral("签名不符"));
        QVERIFY2(w.details->text().contains(QStringLiteral("摘要不一致")), qPrintable(w.details->text()));
        keepScreenshot(w.window.get(), QStringLiteral("verify-6-altered-pdf"));

        env.dialogs.fileAnswers.enqueue(QString()); // cancelled: the answer stays
        child<QPushButton>(w.window.get(), "btnOpenPdf")->click();
        QCOMPARE(w.result->text(), QStringLiteral("签名不符"));
        QVERIFY(env.dialogs.shown.isEmpty());
    }

    void commandLineChecksPdfs_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("headline");
        QTest::newRow("genuine") << "signed"
                                 << "" << 0 << "真实收据";
        QTest::newRow("stored total changed")
            << "signed"
            << "update tb_ReceiptMain set TotalMoney = 1" << 3 << "真实，但存档已改动";
        QTest::newRow("one byte changed") << "altered"
                                          << "" << 5 << "签名不符";
        QTest::newRow("not signed") << "plain"
                                    << "" << 7 << "无法识别";
        QTest::newRow("no such file") << "missing"
                                      << "" << 1 << "";
    }
    void commandLineChecksPdfs()
    {
        QFETCH(QString, file);
        QFETCH(QString, change);
        QFETCH(int, exitCode);
        QFETCH(QString, headline);
        TestEnvironment env;
        insertReceipt(env);
        QString altered;
        const QString pdf = signedPdf(env, &altered);
        // Written without the signing argument, so the verifier cannot recognise it.
        const QString plain = env.dataFolder() + QStringLiteral("/未签名.pdf");
        QString error;
        QVERIFY2(WriteReceiptsPdf(QStringLiteral("二等分（固定行数）"), {kNumber}, plain, &error),
                 qPrintable(error));
        if (!change.isEmpty())
            env.exec(change);
        // "missing" falls through to a path that was never written.
        const QString path = file == QLatin1String("signed")    ? pdf
                             : file == QLatin1String("altered") ? altered
                             : file == QLatin1String("plain")
                                 ? plain
                                 : env.dataFolder() + QStringLiteral("/没有.pdf");
        const Answer answer = verifyFromCommandLine({QStringLiteral("--verify-pdf"), path});
        QCOMPARE(answer.code, exitCode);
        // An empty headline marks the unreadable-file row: exit code 1, only an error message,
        // nothing on standard output.
        if (headline.isEmpty()) {
            QVERIFY2(answer.err.contains(QStringLiteral("无法读取文件")), qPrintable(answer.err));
            QCOMPARE(answer.out, QString());
        } else {
            QVERIFY2(answer.out.startsWith(headline + QLatin1Char('\n')), qPrintable(answer.out));
            QCOMPARE(answer.err, QString());
        }
    }

    void commandLineAnswersWithDistinctExitCodes_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("headline");
        // Exit codes by row: 0 genuine, 3 stored data changed, 4 deleted, 8 voided, 5 signature
        // mismatch, 6 unknown key, 7 not a code; 1 and 2 are covered elsewhere.
        QTest::newRow("genuine") << "" << -1 << "" << 0 << "真实收据";
        QTest::newRow("stored total changed")
            << "update tb_ReceiptMain set TotalMoney = 1" << -1 << "" << 3 << "真实，但存档已改动";
        QTest::newRow("deleted") << "delete from tb_ReceiptMain" << -1 << "" << 4 << "真实，但已删除";
        QTest::newRow("voided") << "update tb_ReceiptMain set VoidTime = '2026-03-06 09:00:00', VoidUser = "
                                   "'admin', VoidReason = '开错'"
                                << -1 << "" << 8 << "真实，但已作废";
        QTest::newRow("altered date") << "" << 2 << "20261214" << 5 << "签名不符";
        QTest::newRow("unknown key") << "" << 6 << "ffffffff" << 6 << "未知密钥";
        QTest::newRow("not a code") << "" << 0 << "hello" << 7 << "无法识别";
    }
    void commandLineAnswersWithDistinctExitCodes()
    {
        QFETCH(QString, change);
        QFETCH(int, field);
        QFETCH(QString, value);
        QFETCH(int, exitCode);
        QFETCH(QString, headline);
        TestEnvironment env;
        insertReceipt(env);
        QString code = SignedReceiptCode(kNumber);
        // The database change is made after signing, so the code itself stays genuine.
        if (!change.isEmpty())
            env.exec(change);
        if (field >= 0)
            code = withField(code, field, value);
        // Each row runs twice, first with the code as the argument and then with "-", which reads
        // it from the input stream, and both must give the same exit code and headline.
        for (const bool fromInput : {false, true}) {
            // The trailing newline ends the line as standard input from a pipe would.
            QString input = code + QStringLiteral("\n");
            QString out;
            QString err;
            QTextStream in(&input);
            QTextStream outStream(&out);
            QTextStream errStream(&err);
            const QStringList arguments{QStringLiteral("--verify"), fromInput ? QStringLiteral("-") : code};
            QCOMPARE(VerifyFromCommandLine(arguments, in, outStream, errStream), exitCode);
            QVERIFY2(out.startsWith(headline + QLatin1Char('\n')), qPrintable(out));
            QCOMPARE(err, QString());
        }
    }

    void commandLineRefusesWhatItCannotUse()
    {
        TestEnvironment env;
        const Answer noText = verifyFromCommandLine({QStringLiteral("--verify")});
        // A missing argument is a usage error with exit code 2 and a usage text on standard error.
        QCOMPARE(noText.code, 2);
        QVERIFY(noText.err.contains(QStringLiteral("用法")));
        const Answer noFile = verifyFromCommandLine({QStringLiteral("--verify-pdf")});
        QCOMPARE(noFile.code, 2);
        QVERIFY(noFile.err.contains(QStringLiteral("--verify-pdf 文件.pdf")));
        // A database that is not this program's answers 1 and claims nothing.
        env.exec("drop table tb_Payee");
        // Any text will do here, because the query against the dropped table fails and the error
        // names it.
        const Answer failed = verifyFromCommandLine({QStringLiteral("--verify"), QStringLiteral("SJ1|x")});
        QCOMPARE(failed.code, 1);
        QVERIFY2(failed.err.contains(QStringLiteral("tb_Payee")), qPrintable(failed.err));
        QCOMPARE(failed.out, QString());
    }
};

RECEIPTS_GUI_TEST_MAIN(TestVerifyReceipt)
#include "test_verifyreceipt.moc"
