#include "core/receipts/tests/ReceiptFixture.h"
#include "tests/support/GuiTestMain.h"
#include "ui/common/ReceiptsApplication.h"
#include "ui/receipts/CommandLinePrinting.h"

#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTextStream>

namespace {

struct Outcome
{
    int code = -1;
    QString out;
    QString err;
};

Outcome printFromCommandLine(const QStringList& arguments)
{
    Outcome outcome;
    QTextStream out(&outcome.out);
    QTextStream err(&outcome.err);
    outcome.code = PrintFromCommandLine(arguments, out, err);
    return outcome;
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

class TestCommandLinePrinting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesTheNamedReceiptsIntoOnePdf()
    {
        TestEnvironment env;
        InsertReceipt(env, QStringLiteral("SJ001"), 1);
        InsertReceipt(env, QStringLiteral("SJ002"), 9);
        InsertReceipt(env, QStringLiteral("SJ003"), 2);
        const QString pdf = env.dataFolder() + QStringLiteral("/月底.pdf");
        const Outcome done = printFromCommandLine(
            {QStringLiteral("--pdf"), pdf, QStringLiteral("--template"), QStringLiteral("二等分（固定行数）"),
             QStringLiteral("SJ003"), QStringLiteral("SJ002"), QStringLiteral("SJ001")});
        QVERIFY2(done.code == 0, qPrintable(done.err));
        QVERIFY(done.err.isEmpty());
        QVERIFY2(done.out.contains(QStringLiteral("3 张收据")), qPrintable(done.out));
        QCOMPARE(pdfPages(pdf), 4);
        QVERIFY(env.dialogs.shown.isEmpty());
    }

    void refusesWithAClearMessage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        const QString reference = QStringLiteral("二等分（固定行数）");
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
        QTest::newRow("value missing")
            << QStringList{QStringLiteral("SJ001"), QStringLiteral("--pdf")} << 2 << QStringLiteral("缺少值");
    }
    void refusesWithAClearMessage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, message);
        TestEnvironment env;
        InsertReceipt(env, QStringLiteral("SJ001"), 1);
        const QString pdf = env.dataFolder() + QStringLiteral("/不该有.pdf");
        arguments.replaceInStrings(QStringLiteral("OUT"), pdf);
        const Outcome refused = printFromCommandLine(arguments);
        QCOMPARE(refused.code, code);
        QVERIFY2(refused.err.contains(message), qPrintable(refused.err));
        QVERIFY(refused.out.isEmpty());
        QVERIFY(!QFile::exists(pdf));
    }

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

RECEIPTS_GUI_TEST_MAIN(TestCommandLinePrinting)
#include "test_commandlineprinting.moc"
