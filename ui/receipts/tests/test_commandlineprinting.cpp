/*
 * Runs PrintFromCommandLine in-process with argument lists and checks what it returns, what it
 * writes to its output and error streams, and which files it leaves behind. Each test starts from
 * a fresh TestEnvironment and inserts the receipts it names. Successful runs are checked through
 * outside tools: pdfinfo counts pages and pdfsig judges signatures. CheckReceiptPdf gives a second
 * opinion on signatures, and ScriptedPrintQueue takes the place of the printer queue. Refusals
 * must give exit code 1 for problems found while running and 2 for bad arguments, with empty
 * standard output and no PDF written.
 */
#include "core/receipts/PdfCertificate.h"
#include "core/receipts/ReceiptCodeCheck.h"
#include "core/receipts/ReceiptReport.h"
#include "core/receipts/tests/ReceiptFixture.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/GuiTestMain.h"
#include "tests/support/ScriptedPrintQueue.h"
#include "ui/common/ReceiptsApplication.h"
#include "ui/receipts/CommandLinePrinting.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTextStream>

namespace {

// Exit code and captured text of one command-line run. code starts at -1, which is neither success
// (0) nor either refusal code, so a run whose code was never stored cannot pass a comparison.
struct Outcome
{
    int code = -1;
    QString out;
    QString err;
};

// Points one QTextStream at each of the Outcome's strings and hands both streams to
// PrintFromCommandLine. Whatever it prints to standard output or error ends up in out or err for
// the test to search.
Outcome printFromCommandLine(const QStringList& arguments)
{
    Outcome outcome;
    QTextStream out(&outcome.out);
    QTextStream err(&outcome.err);
    outcome.code = PrintFromCommandLine(arguments, out, err);
    return outcome;
}

// Gets a PDF's page count by running pdfinfo and reading the number after "Pages:" up to the end
// of that line. For example, "Pages:          4\n" is cut to "          4", trimmed, and read as
// 4. Returns -1 when the output has no such line, for instance when pdfinfo cannot read the file.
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

class TestCommandLinePrinting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Receipts are named out of stored order on the command line. All three go into one file,
    // which must have four pages under the reference template, with a success line counting 3
    // receipts and nothing on the error stream.
    void writesTheNamedReceiptsIntoOnePdf()
    {
        TestEnvironment env;
        InsertReceipt(env, QStringLiteral("SJ001"), 1);
        InsertReceipt(env, QStringLiteral("SJ002"), 9);
        InsertReceipt(env, QStringLiteral("SJ003"), 2);
        // A non-ASCII file name checks that such output paths are written as given.
        const QString pdf = env.dataFolder() + QStringLiteral("/月底.pdf");
        const Outcome done = printFromCommandLine(
            {QStringLiteral("--pdf"), pdf, QStringLiteral("--template"), QStringLiteral("二等分（固定行数）"),
             QStringLiteral("SJ003"), QStringLiteral("SJ002"), QStringLiteral("SJ001")});
        QVERIFY2(done.code == 0, qPrintable(done.err));
        QVERIFY(done.err.isEmpty());
        QVERIFY2(done.out.contains(QStringLiteral("3 张收据")), qPrintable(done.out));
        QCOMPARE(pdfPages(pdf), 4);
        // The command-line path must never raise a dialog, because no one is there to answer it.
        QVERIFY(env.dialogs.shown.isEmpty());
    }

    /// --sign, or the setting that signs every saved PDF, gives a file whose signature pdfsig finds
    /// valid and that checks genuine here.
    void signsThePdfWhenAsked_data()
    {
        // Either the --sign argument or the stored setting alone is enough to sign. With neither,
        // the file is plain and CheckReceiptPdf must report it as Unreadable rather than Genuine.
        QTest::addColumn<bool>("argument");
        QTest::addColumn<bool>("setting");
        QTest::addColumn<bool>("signedFile");
        QTest::newRow("neither") << false << false << false;
        QTest::newRow("--sign") << true << false << true;
        QTest::newRow("the setting") << false << true << true;
    }
    void signsThePdfWhenAsked()
    {
        QFETCH(bool, argument);
        QFETCH(bool, setting);
        QFETCH(bool, signedFile);
        TestEnvironment env;
        InsertReceipt(env, QStringLiteral("SJ001"), 2);
        // The setting is stored before the run so that PrintFromCommandLine reads it. QVERIFY also
        // catches a failed settings write.
        QVERIFY(SetSignSavedPdfs(setting));
        const QString pdf = env.dataFolder() + QStringLiteral("/签名.pdf");
        QStringList arguments{QStringLiteral("--pdf"), pdf, QStringLiteral("--template"),
                              QStringLiteral("二等分（固定行数）"), QStringLiteral("SJ001")};
        if (argument)
            arguments.append(QStringLiteral("--sign"));
        const Outcome done = printFromCommandLine(arguments);
        QVERIFY2(done.code == 0, qPrintable(done.err));
        // The success message carries the signing phrase only when the file was actually signed.
        QCOMPARE(done.out.contains(QStringLiteral("并已电子签名")), signedFile);
        QProcess pdfsig;
        pdfsig.start(QStringLiteral("pdfsig"), {pdf});
        // An argument of -1 waits for pdfsig with no time limit, so a slow check cannot be cut off
        // and read as "not signed".
        QVERIFY(pdfsig.waitForFinished(-1));
        const QString judged = QString::fromUtf8(pdfsig.readAllStandardOutput());
        QVERIFY2(judged.contains(QStringLiteral("Signature is Valid")) == signedFile, qPrintable(judged));
        QCOMPARE(CheckReceiptPdf(pdf).verdict, signedFile ? CodeVerdict::Genuine : CodeVerdict::Unreadable);
    }

    /// Without a usable key nothing is written: exit 1 with the reason.
    void signingWithoutAKeyWritesNothing()
    {
        TestEnvironment env;
        InsertReceipt(env, QStringLiteral("SJ001"), 2);
        // The run fails for lack of a key, not because of its arguments, so the expected exit code
        // is 1 rather than 2.
        QVERIFY(QDir().mkpath(PdfCertificate::identityFilePath())); // a folder where the key file belongs
        const QString pdf = env.dataFolder() + QStringLiteral("/签名.pdf");
        const Outcome refused = printFromCommandLine(
            {QStringLiteral("--pdf"), pdf, QStringLiteral("--sign"), QStringLiteral("--template"),
             QStringLiteral("二等分（固定行数）"), QStringLiteral("SJ001")});
        QCOMPARE(refused.code, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("无法为 PDF 签名")), qPrintable(refused.err));
        QVERIFY(refused.out.isEmpty());
        QVERIFY(!QFile::exists(pdf));
    }

    // The first three rows are found only while running (missing receipt, template file or
    // printer) and exit 1. The rest are argument mistakes found before any work and exit 2. Each
    // row gives the text the error must contain.
    void refusesWithAClearMessage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        const QString reference = QStringLiteral("二等分（固定行数）");
        // SJ001 exists but SJ404 does not. One unknown number refuses the whole run, and the error
        // must name that number.
        QTest::newRow("unknown receipt") << QStringList{QStringLiteral("--pdf"),      QStringLiteral("OUT"),
                                                        QStringLiteral("--template"), reference,
                                                        QStringLiteral("SJ001"),      QStringLiteral("SJ404")}
                                         << 1 << QStringLiteral("SJ404");
        QTest::newRow("unknown template")
            << QStringList{QStringLiteral("--pdf"), QStringLiteral("OUT"), QStringLiteral("--template"),
                           QStringLiteral("没有这个"), QStringLiteral("SJ001")}
            << 1 << QStringLiteral("模板“没有这个”不存在");
        QTest::newRow("unknown printer")
            << QStringList{QStringLiteral("--print"), QStringLiteral("没有这台打印机"),
                           QStringLiteral("--template"), reference, QStringLiteral("SJ001")}
            << 1 << QStringLiteral("没有名为“没有这台打印机”的打印机");
        QTest::newRow("no receipt number") << QStringList{QStringLiteral("--pdf"), QStringLiteral("OUT"),
                                                          QStringLiteral("--template"), reference}
                                           << 2 << QStringLiteral("至少一个收据号");
        QTest::newRow("no template") << QStringList{QStringLiteral("--pdf"), QStringLiteral("OUT"),
                                                    QStringLiteral("SJ001")}
                                     << 2 << QStringLiteral("--template");
        QTest::newRow("both outputs")
            << QStringList{QStringLiteral("--pdf"), QStringLiteral("OUT"),        QStringLiteral("--print"),
                           QStringLiteral("P"),     QStringLiteral("--template"), reference,
                           QStringLiteral("SJ001")}
            << 2 << QStringLiteral("两者选一");
        QTest::newRow("template given twice")
            << QStringList{QStringLiteral("--pdf"),      QStringLiteral("OUT"),
                           QStringLiteral("--template"), reference,
                           QStringLiteral("--template"), reference,
                           QStringLiteral("SJ001")}
            << 2 << QStringLiteral("--template 只能给一次");
        // Seen from the template folder, "../evil" names the data folder's evil.fr3. The test body
        // copies a working template there, so only the name check can stop this row.
        QTest::newRow("template name climbing out of the folder")
            << QStringList{QStringLiteral("--pdf"), QStringLiteral("OUT"), QStringLiteral("--template"),
                           QStringLiteral("../evil"), QStringLiteral("SJ001")}
            << 2 << QStringLiteral("模板名称“../evil”无效");
        QTest::newRow("template name with a folder")
            << QStringList{QStringLiteral("--pdf"), QStringLiteral("OUT"), QStringLiteral("--template"),
                           QStringLiteral("子目录/模板"), QStringLiteral("SJ001")}
            << 2 << QStringLiteral("模板名称");
        // After replaceInStrings, this row passes the absolute path of that same copied template.
        // The refusal must therefore come from the name's form, not from a missing file.
        QTest::newRow("template name as an absolute path")
            << QStringList{QStringLiteral("--pdf"), QStringLiteral("OUT"), QStringLiteral("--template"),
                           QStringLiteral("EVIL"), QStringLiteral("SJ001")}
            << 2 << QStringLiteral("模板名称");
        // --pdf is the last argument, so it has no value to take.
        QTest::newRow("value missing")
            << QStringList{QStringLiteral("SJ001"), QStringLiteral("--pdf")} << 2 << QStringLiteral("缺少值");
        QTest::newRow("signing a print")
            << QStringList{QStringLiteral("--print"),    QStringLiteral("P"), QStringLiteral("--sign"),
                           QStringLiteral("--template"), reference,           QStringLiteral("SJ001")}
            << 2 << QStringLiteral("--sign 只能与 --pdf 一起使用");
    }
    void refusesWithAClearMessage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, message);
        TestEnvironment env;
        // SJ001 exists, so rows that list only SJ001 fail only through the fault the row
        // describes.
        InsertReceipt(env, QStringLiteral("SJ001"), 1);
        const QString pdf = env.dataFolder() + QStringLiteral("/不该有.pdf");
        // Every argument equal to OUT becomes the path of a PDF that must never appear. The last
        // check of this test relies on that path.
        arguments.replaceInStrings(QStringLiteral("OUT"), pdf);
        // A good template outside the template folder, where a path-like name would reach it.
        const QString evil = env.dataFolder() + QStringLiteral("/evil");
        // The data folder is the Template folder's parent, so Template/../evil.fr3 resolves to
        // this copy.
        QVERIFY(QFile::copy(TemplateFilePath(QStringLiteral("二等分（固定行数）")),
                            evil + QStringLiteral(".fr3")));
        arguments.replaceInStrings(QStringLiteral("EVIL"), evil);
        const Outcome refused = printFromCommandLine(arguments);
        QCOMPARE(refused.code, code);
        QVERIFY2(refused.err.contains(message), qPrintable(refused.err));
        // A refusal prints nothing on standard output and writes no PDF, whatever the exit code.
        QVERIFY(refused.out.isEmpty());
        QVERIFY(!QFile::exists(pdf));
    }

    /// A PDF that cannot be written whole is no success: the reason, exit 1, and a good file of
    /// that name stays as it was.
    void pdfThatCannotBeWrittenIsNoSuccess()
    {
        TestEnvironment env;
        // Six receipts: arg(i, 3, 10, '0') pads the number to three digits, so i = 1 gives
        // "SJ001".
        for (int i = 1; i <= 6; ++i)
            InsertReceipt(env, QStringLiteral("SJ%1").arg(i, 3, 10, QLatin1Char('0')), 20);
        const QString reference = QStringLiteral("二等分（固定行数）");
        // Opening /dev/full succeeds but every write to it fails for lack of space. The failure
        // must exit 1 and name the device in the error.
        const Outcome device =
            printFromCommandLine({QStringLiteral("--pdf"), QStringLiteral("/dev/full"),
                                  QStringLiteral("--template"), reference, QStringLiteral("SJ001")});
        QCOMPARE(device.code, 1);
        QVERIFY2(device.err.contains(QStringLiteral("/dev/full")), qPrintable(device.err));
        QVERIFY(device.out.isEmpty());

        // A good one-receipt PDF is written first, and its bytes are kept to compare with the file
        // after the failing run.
        const QString pdf = env.dataFolder() + QStringLiteral("/月底.pdf");
        QVERIFY(printFromCommandLine({QStringLiteral("--pdf"), pdf, QStringLiteral("--template"), reference,
                                      QStringLiteral("SJ001")})
                    .code == 0);
        QFile before(pdf);
        QVERIFY(before.open(QIODevice::ReadOnly));
        const QByteArray good = before.readAll();
        before.close();
        QStringList all{QStringLiteral("--pdf"), pdf, QStringLiteral("--template"), reference};
        for (int i = 1; i <= 6; ++i)
            all.append(QStringLiteral("SJ%1").arg(i, 3, 10, QLatin1Char('0')));
        Outcome full;
        {
            // Caps file size at the good file's size plus 2048 bytes, which a six-receipt PDF is
            // expected to exceed. The limit lives only inside this block, so the reads below run
            // without it. If the process may not set the limit, the test is skipped instead of
            // failing.
            FileSizeLimit limit(good.size() + 2048);
            if (!limit.active())
                QSKIP("setrlimit(RLIMIT_FSIZE) is not allowed here, so a full disk cannot be staged");
            full = printFromCommandLine(all);
        }
        // The failed write must leave the earlier PDF byte-for-byte as it was and name its path in
        // the error.
        QCOMPARE(full.code, 1);
        QVERIFY(full.out.isEmpty());
        QVERIFY2(full.err.contains(pdf), qPrintable(full.err));
        QFile after(pdf);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), good);
    }

    /// The program's own files are never a PDF's target: the database, the settings and the
    /// template in use stay as they were, the reason is told, exit 1.
    void ownFilesAreNeverTheTarget_data()
    {
        // Each target is relative to the data folder, where the environment keeps the database,
        // the settings file and the template folder. The second column is the wording the refusal
        // must use for that file.
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("told");
        QTest::newRow("the database") << QStringLiteral("Data.mdb") << QStringLiteral("本程序的数据库");
        QTest::newRow("the settings") << QStringLiteral("Config.ini") << QStringLiteral("本程序的设置文件");
        QTest::newRow("the template in use")
            << QStringLiteral("Template/二等分（固定行数）.fr3") << QStringLiteral("收据模板");
    }
    void ownFilesAreNeverTheTarget()
    {
        QFETCH(QString, target);
        QFETCH(QString, told);
        TestEnvironment env;
        InsertReceipt(env, QStringLiteral("SJ001"), 1);
        const QString path = env.dataFolder() + QLatin1Char('/') + target;
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        const Outcome refused =
            printFromCommandLine({QStringLiteral("--pdf"), path, QStringLiteral("--template"),
                                  QStringLiteral("二等分（固定行数）"), QStringLiteral("SJ001")});
        // The refusal is a runtime failure (exit 1), and the file's bytes must match those read
        // before the run.
        QCOMPARE(refused.code, 1);
        QVERIFY2(refused.err.contains(told), qPrintable(refused.err));
        QVERIFY(refused.out.isEmpty());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    /// A job the printer's queue refuses is told and exits 1; a job it takes is named by its number.
    void printerQueueAnswersAreTold()
    {
        TestEnvironment env;
        InsertReceipt(env, QStringLiteral("SJ001"), 9);
        // The scripted queue knows one printer, Office. While refusal holds text, the queue turns
        // jobs down with that text, and the error must repeat it word for word.
        ScriptedPrintQueue queue({QStringLiteral("Office")});
        const QStringList arguments{QStringLiteral("--print"), QStringLiteral("Office"),
                                    QStringLiteral("--template"), QStringLiteral("二等分（固定行数）"),
                                    QStringLiteral("SJ001")};
        queue.refusal = QStringLiteral("打印机“Office”的队列拒绝接收打印任务（已停止接收），没有打印。");
        const Outcome refused = printFromCommandLine(arguments);
        QCOMPARE(refused.code, 1);
        QVERIFY(refused.out.isEmpty());
        QVERIFY2(refused.err.contains(queue.refusal), qPrintable(refused.err));

        // With refusal cleared the queue takes the job. The success line must give the receipt and
        // page counts and the job number the scripted queue hands out.
        queue.refusal.clear();
        const Outcome sent = printFromCommandLine(arguments);
        QVERIFY2(sent.code == 0, qPrintable(sent.err));
        QVERIFY2(sent.out.contains(QStringLiteral("1 张收据（2 页）")) &&
                     sent.out.contains(QStringLiteral("任务号 41")),
                 qPrintable(sent.out));
        // Two jobs are recorded, so the refused attempt reached the queue as well. The accepted
        // job's data is a PDF.
        QCOMPARE(queue.jobs.size(), 2);
        QVERIFY(queue.documents.last().startsWith("%PDF-"));
    }

    /// A template that cannot lay a receipt out on its paper is refused, naming the band.
    void templatesThatCannotLayOutAreRefused()
    {
        TestEnvironment env;
        InsertReceipt(env, QStringLiteral("SJ001"), 1);
        const QString file = TemplateFilePath(QStringLiteral("二等分（固定行数）"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray xml = f.readAll();
        f.close();
        // Raises the ReportTitle1 band from height 35 to 300 in the template's XML and writes the
        // file back. The error must name the band and the too-large height, and no PDF may be
        // written.
        xml.replace("name=\"ReportTitle1\" height=\"35\"", "name=\"ReportTitle1\" height=\"300\"");
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(xml);
        f.close();
        const QString pdf = env.dataFolder() + QStringLiteral("/空白.pdf");
        const Outcome refused =
            printFromCommandLine({QStringLiteral("--pdf"), pdf, QStringLiteral("--template"),
                                  QStringLiteral("二等分（固定行数）"), QStringLiteral("SJ001")});
        QCOMPARE(refused.code, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("报表标题")) &&
                     refused.err.contains(QStringLiteral("300")),
                 qPrintable(refused.err));
        QVERIFY(!QFile::exists(pdf));
    }

    // IsCommandLinePrinting takes argc and argv like main. The argv arrays point into QByteArrays
    // that outlive the calls, so the pointers stay valid while they are read.
    void recognisesItsArguments()
    {
        QByteArray program("receipts");
        QByteArray pdf("--pdf");
        char* withPdf[] = {program.data(), pdf.data()};
        char* plain[] = {program.data()};
        QVERIFY(IsCommandLinePrinting(2, withPdf));
        QVERIFY(!IsCommandLinePrinting(1, plain));
    }
};

// Supplies main for this test class through the project's GUI test entry macro.
RECEIPTS_GUI_TEST_MAIN(TestCommandLinePrinting)
#include "test_commandlineprinting.moc"
