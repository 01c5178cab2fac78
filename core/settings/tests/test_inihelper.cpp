/*
 * Tests the typed INI helpers (string, integer and bool reads and writes) and the write-problem
 * reports, using a Config.ini in a temporary folder. Each test function starts with no file,
 * because init removes it first. The cases cover defaults for a missing file, section and key
 * names that ignore letter case, integer parsing with hex and junk, bool parsing, Chinese values,
 * keeping unrelated lines, leading zeros, and the reasons given when the folder is missing or the
 * file is read-only.
 */
#include "core/settings/IniHelper.h"
#include "core/settings/IniWriteProblem.h"
#include "tests/support/TestMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestIniHelper : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Set by init before each test function.
    QString m_file;

    void writeRaw(const QByteArray& content)
    {
        QFile f(m_file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The number of bytes written is not checked here.
        f.write(content);
    }
    QByteArray readRaw()
    {
        QFile f(m_file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private Q_SLOTS:
    // QTest calls init before every test function. Removing the file here means each test starts
    // from a missing file.
    void init()
    {
        m_file = m_dir.filePath(QStringLiteral("Config.ini"));
        QFile::remove(m_file);
    }

    void missingFileGivesDefaults()
    {
        QCOMPARE(ReadIniString("Main", "ReceiptNOPreCustom", "dflt", m_file), QStringLiteral("dflt"));
        QCOMPARE(ReadIniInteger("Main", "ReceiptListFilter", 0, m_file), 0);
        QCOMPARE(ReadIniBool("Main", "StatPayee", true, m_file), true);
        QVERIFY(!QFile::exists(m_file)); // reading never creates the file
    }

    void namesIgnoreLetterCase()
    {
        // The names are stored in lower case, read back in mixed case, then written in upper case.
        // A single occurrence of 000043 shows the existing line was replaced rather than a second
        // key being added.
        writeRaw("[main]\nreceiptnobeginnum=000042\n");
        QCOMPARE(ReadIniString("Main", "ReceiptNOBeginNum", "", m_file), QStringLiteral("000042"));
        QVERIFY(WriteIniString("MAIN", "RECEIPTNOBEGINNUM", "000043", m_file));
        QCOMPARE(ReadIniString("Main", "ReceiptNOBeginNum", "", m_file), QStringLiteral("000043"));
        QCOMPARE(readRaw().count("000043"), 1);
    }

    // Decimal, a minus sign, and a 0x or 0X prefix are accepted. Empty text, or text that is not
    // wholly a number, gives the default 7; 12abc does not keep its leading 12.
    void integers_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("decimal") << QByteArray("12") << 12;
        QTest::newRow("negative") << QByteArray("-3") << -3;
        QTest::newRow("hex lower") << QByteArray("0x1f") << 31;
        QTest::newRow("hex upper") << QByteArray("0X10") << 16;
        QTest::newRow("letters give default") << QByteArray("abc") << 7;
        QTest::newRow("trailing letters give default") << QByteArray("12abc") << 7;
        QTest::newRow("empty gives default") << QByteArray("") << 7;
    }
    void integers()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, expected);
        writeRaw("[Main]\nReceiptListFilter=" + stored + "\n");
        QCOMPARE(ReadIniInteger("Main", "ReceiptListFilter", 7, m_file), expected);
    }

    void booleans()
    {
        // The reads are numeric: 0 is false, a non-number takes the default, and 5 reads as true.
        // The writes then store 1 and 0.
        writeRaw("[Main]\nStatPayee=0\nStatPayType=abc\nStatAccount=5\n");
        QCOMPARE(ReadIniBool("Main", "StatPayee", true, m_file), false);
        QCOMPARE(ReadIniBool("Main", "StatPayType", true, m_file), true); // not a number: the default
        QCOMPARE(ReadIniBool("Main", "StatAccount", false, m_file), true);
        QVERIFY(WriteIniBool("Main", "StatPayee", true, m_file));
        QVERIFY(WriteIniBool("Main", "StatAccount", false, m_file));
        const QByteArray raw = readRaw();
        QVERIFY(raw.contains("StatPayee=1"));
        QVERIFY(raw.contains("StatAccount=0"));
    }

    void chineseValuesRoundTrip()
    {
        // The file does not exist yet, so this write creates it. The raw bytes must contain the
        // value in UTF-8.
        QVERIFY(WriteIniString("Main", "ReceiptNOPreCustom", QStringLiteral("收据-甲"), m_file));
        QCOMPARE(ReadIniString("Main", "ReceiptNOPreCustom", "", m_file), QStringLiteral("收据-甲"));
        QVERIFY(readRaw().contains(QStringLiteral("收据-甲").toUtf8()));
    }

    void writeKeepsOtherLines()
    {
        // Two writes in turn, one replacing a value and one adding a new key. They must keep the
        // comment, the other key in [Main] and the whole [mssql] section, and no trace of 0000001
        // may remain.
        writeRaw("; workstation settings\n[Main]\nReceiptNOPreDate=-1\nReceiptNOBeginNum=0000001\n\n"
                 "[mssql]\nDataSource=server1\nPassword=0A1B\n");
        QVERIFY(WriteIniString("Main", "ReceiptNOBeginNum", "0000002", m_file));
        QVERIFY(WriteIniInteger("Main", "ReceiptListFilter", 2, m_file));
        const QByteArray raw = readRaw();
        QVERIFY(raw.contains("; workstation settings"));
        QVERIFY(raw.contains("ReceiptNOPreDate=-1"));
        QVERIFY(raw.contains("ReceiptNOBeginNum=0000002"));
        QVERIFY(raw.contains("ReceiptListFilter=2"));
        QVERIFY(raw.contains("DataSource=server1"));
        QVERIFY(raw.contains("Password=0A1B"));
        QVERIFY(!raw.contains("0000001"));
    }

    void writeCreatesFileAndSection()
    {
        QVERIFY(WriteIniString("Main", "ReceiptNOBeginNum", "000001", m_file));
        // Reading with lower-case names shows that the section created by the write is found
        // regardless of letter case.
        QCOMPARE(ReadIniString("main", "receiptnobeginnum", "", m_file), QStringLiteral("000001"));
    }

    void leadingZerosSurvive()
    {
        QVERIFY(WriteIniString("Main", "ReceiptNOBeginNum", "0000001", m_file));
        // Values are kept as text, so 0000001 does not become 1 on the way through.
        QCOMPARE(ReadIniString("Main", "ReceiptNOBeginNum", "", m_file), QStringLiteral("0000001"));
    }

    void unwritableFileAnswersFalse()
    {
        // The path lies inside a folder that does not exist. The write must fail and the read must
        // give the default.
        const QString nowhere = m_dir.filePath(QStringLiteral("no-such-folder/Config.ini"));
        QVERIFY(!WriteIniString("Main", "ReceiptNOBeginNum", "6", nowhere));
        QCOMPARE(ReadIniString("Main", "ReceiptNOBeginNum", "dflt", nowhere), QStringLiteral("dflt"));
        // The reason names the missing folder, here and in the check made at start.
        QVERIFY2(LastIniWriteError().contains(QStringLiteral("不存在")), qPrintable(LastIniWriteError()));
        QVERIFY2(IniWriteProblem(nowhere).contains(QStringLiteral("不存在")),
                 qPrintable(IniWriteProblem(nowhere)));
    }

    /// A settings file nobody may write stays as it is, even for an administrator who could
    /// replace it, and the caller learns why.
    void readOnlyFileIsNeverReplaced()
    {
        writeRaw("[Main]\r\nReceiptNOBeginNum=000001\r\n");
        // While the file is still writable no problem is reported, so the later read-only reason
        // comes from the permission change alone.
        QVERIFY(IniWriteProblem(m_file).isEmpty());
        QVERIFY(QFile::setPermissions(m_file, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                  QFileDevice::ReadOther));
        const QByteArray before = readRaw();
        QVERIFY(!WriteIniString("Main", "ReceiptNOBeginNum", "000002", m_file));
        QVERIFY2(LastIniWriteError().contains(QStringLiteral("只读")), qPrintable(LastIniWriteError()));
        // The bytes are unchanged. The file was not replaced through a rename, even though the
        // folder itself is writable.
        QCOMPARE(readRaw(), before);
        QVERIFY2(IniWriteProblem(m_file).contains(QStringLiteral("只读")),
                 qPrintable(IniWriteProblem(m_file)));
        // Giving the owner write permission back lets the same write succeed.
        QVERIFY(QFile::setPermissions(m_file, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QVERIFY(WriteIniString("Main", "ReceiptNOBeginNum", "000002", m_file));
    }
};

RECEIPTS_CORE_TEST_MAIN(TestIniHelper)
#include "test_inihelper.moc"
