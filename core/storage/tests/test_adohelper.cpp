/*
 * Runs the storage helpers against a fresh test database: value lookups with Exists, reading
 * through GetQuery and ResultSet, first-column lists, changed-row counts from ExecUpdate and
 * ExecDelete, statement text, connection strings built from the settings file, and DecryptString.
 * Each slot makes its own TestEnvironment, which also records every dialog, so a test checks both
 * the answer and how many error reports the user saw. Failures are expected to show a report and
 * answer false or empty; the tests that expect a throw are reads from a set that never opened and
 * GetQueryList. The local encrypt runs the cipher forward, so decryption can be checked on text of
 * any length.
 */
#include "core/common/AppError.h"
#include "core/common/TextRules.h"
#include "core/settings/AppPaths.h"
#include "core/settings/IniHelper.h"
#include "core/storage/AdoHelper.h"
#include "core/storage/PasswordCipher.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QTest>

namespace {

/// The inverse of DecryptString, to build vectors for any text.
QString encrypt(const QString& plain, const QString& key, int startOffset)
{
    // The output opens with the start offset as two upper-case hex digits; each plain character
    // then adds exactly two more, so "hi" at offset 0x10 becomes six digits.
    QString out = QStringLiteral("%1").arg(startOffset, 2, 16, QLatin1Char('0')).toUpper();
    int offset = startOffset;
    int keyPos = 0;
    for (const QChar c : plain) {
        // keyPos is one-based and runs 1..key.size() before wrapping to 1, so a text longer than
        // the key reuses it from the start; hence the keyPos - 1 below.
        keyPos = keyPos < key.size() ? keyPos + 1 : 1;
        // Adding the running offset modulo 255 and turning 0 into 255 keeps t in 1..255; for 'h'
        // (104) at offset 0x10, t = 120 = 0x78.
        int t = (c.unicode() + offset) % 255;
        if (t == 0)
            t = 255;
        // The XOR with the current key character gives the output byte: 0x78 ^ 'A' (0x41) = 0x39.
        const int code = t ^ key.at(keyPos - 1).unicode();
        out += QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')).toUpper();
        // Each output byte is the offset for the next character, so 'i' is shifted by 0x39,
        // chaining every character to the one before.
        offset = code;
    }
    return out;
}

} // namespace

class TestAdoHelper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void existsWithAndWithoutIgnoreCase()
    {
        TestEnvironment env;
        // Both spellings find the seeded user, one compared with case ignored and one exactly; an
        // absent name answers false, and none of the lookups shows a dialog.
        QVERIFY(Exists("tb_User", "UserName", "ADMIN", true));
        QVERIFY(Exists("tb_User", "UserName", "admin", false));
        QVERIFY(!Exists("tb_User", "UserName", "nobody", true));
        QVERIFY(env.dialogs.shown.isEmpty());
    }

    void existsFindsValueWithQuote()
    {
        TestEnvironment env;
        // The doubled quote is SQL escaping, so the stored name holds a single apostrophe.
        env.exec("insert into tb_PayUnit (Name) values ('It''s A Shop')");
        QVERIFY(Exists("tb_PayUnit", "Name", "It's a shop", true));
        QVERIFY(Exists("tb_PayUnit", "Name", "It's A Shop", false));
        // Only the whole value matches, not a prefix of it; the quote-laden text on the next line
        // is looked up as a plain value and finds nothing.
        QVERIFY(!Exists("tb_PayUnit", "Name", "It's", true));
        QVERIFY(!Exists("tb_PayUnit", "Name", "x' or '1'='1", true));
        QVERIFY(env.dialogs.shown.isEmpty());
    }

    void existsOnBadTableReportsTwiceAndAnswersFalse()
    {
        TestEnvironment env;
        // A missing table is reported twice, first by GetQuery and then by Exists, each report
        // opening with the function's name line; Exists still answers false instead of throwing.
        QVERIFY(!Exists("tb_Nothing", "Name", "x", true));
        const QStringList reports = env.dialogs.texts(Dialogs::Kind::Plain);
        QCOMPARE(reports.size(), 2);
        QVERIFY(reports.at(0).startsWith(QStringLiteral("函数名：GetQuery\r异常类名：")));
        QVERIFY(reports.at(1).startsWith(QStringLiteral("函数名：Exists\r异常类名：")));
        QVERIFY(reports.at(0).contains(QStringLiteral("\r异常信息：")));
    }

    void queryReadsTextForms()
    {
        TestEnvironment env;
        // Two receipts on one day, the first stored exactly at midnight, the second with a time of
        // day.
        env.exec("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, TotalMoney) values ('A1', '2015-06-12 "
                 "00:00:00', 2.00)");
        env.exec("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, TotalMoney) values ('A2', '2015-06-12 "
                 "14:05:09', 1.50)");
        ResultSet rs;
        GetQuery(rs, Statement{" select ReceiptNO, ReceiptDate, TotalMoney ", " from tb_ReceiptMain ",
                               " order by ID asc "});
        QVERIFY(rs.isOpen());
        QCOMPARE(rs.recordCount(), 2);
        // Field names are found whatever their case, a midnight date reads without its time, and
        // money reads without trailing zeros: 2.00 gives "2" and 1.50 gives "1.5".
        QCOMPARE(rs.asString("receiptdate"), QStringLiteral("2015-06-12"));
        QCOMPARE(rs.asString("TotalMoney"), QStringLiteral("2"));
        QCOMPARE(rs.asFloat("TotalMoney"), 2.0);
        QCOMPARE(rs.fieldString(0), QStringLiteral("A1"));
        rs.next();
        QCOMPARE(rs.asString("ReceiptDate"), QStringLiteral("2015-06-12 14:05:09"));
        QCOMPARE(rs.asString("TotalMoney"), QStringLiteral("1.5"));
        rs.next();
        // After the second row one more next() leaves the set at eof.
        QVERIFY(rs.eof());
    }

    void storedDateShown_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        // Only a well-formed date at exactly 00:00:00 loses its time; one second past, slashes,
        // letters in place of digits, a bare date and an empty value come back unchanged.
        QTest::newRow("midnight") << "2015-06-12 00:00:00"
                                  << "2015-06-12";
        QTest::newRow("time of day") << "2015-06-12 14:05:09"
                                     << "2015-06-12 14:05:09";
        QTest::newRow("one second past") << "2015-06-12 00:00:01"
                                         << "2015-06-12 00:00:01";
        QTest::newRow("not a date") << "abcd-ef-gh 00:00:00"
                                    << "abcd-ef-gh 00:00:00";
        QTest::newRow("slashes") << "2015/06/12 00:00:00"
                                 << "2015/06/12 00:00:00";
        QTest::newRow("date alone") << "2015-06-12"
                                    << "2015-06-12";
        QTest::newRow("empty") << ""
                               << "";
    }

    /// Lists, statistics and result sets leave the time off a stored midnight, and nothing else.
    void storedDateShown()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(StoredDateShown(stored).toString(), shown);
    }

    void failedQueryLeavesSetClosedAndReadsThrow()
    {
        TestEnvironment env;
        ResultSet rs;
        // A failing GetQuery shows one report and leaves the set closed; recordCount on it then
        // throws AppError, and GetQueryList throws on the same kind of failure.
        GetQuery(rs, Statement{" select * from nowhere "});
        QVERIFY(!rs.isOpen());
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Plain).size(), 1);
        QVERIFY_THROWS_EXCEPTION(AppError, rs.recordCount());
        QVERIFY_THROWS_EXCEPTION(AppError, GetQueryList(Statement{" select x from nowhere "}));
    }

    void queryListGivesFirstFieldInOrder()
    {
        TestEnvironment env;
        // Only the first selected column, Name, is returned, in the order the statement asks for.
        const QStringList units =
            GetQueryList(Statement{" select Name, ID ", " from tb_ProductUnit ", " order by ID asc "});
        QCOMPARE(units, (QStringList{"个", "件", "台", "套"}));
    }

    void execReportsChangedRows()
    {
        TestEnvironment env;
        // ExecUpdate answers true when a row changed; binding ID 999 changes none and answers
        // false without any report.
        QVERIFY(ExecUpdate(
            Statement{" update tb_PayType set Name = ? ", " where ID = ? "}.bind("银行卡").bind(1)));
        QVERIFY(
            !ExecUpdate(Statement{" update tb_PayType set Name = ? ", " where ID = ? "}.bind("x").bind(999)));
        QVERIFY(env.dialogs.shown.isEmpty()); // no row changed is no error
        // A missing table does show a report, and it names ExecSql rather than ExecDelete.
        QVERIFY(!ExecDelete(Statement{" delete from tb_Missing "}));
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Plain).size(), 1);
        QVERIFY(env.dialogs.shown.first().text.startsWith(QStringLiteral("函数名：ExecSql\r")));
    }

    void statementTextEndsEveryLineWithCrLf()
    {
        // Each part given to Statement becomes one line, and every line, the last included, ends
        // in CR LF.
        QCOMPARE((Statement{" select * ", " from tb_User "}.text()),
                 QStringLiteral(" select * \r\n from tb_User \r\n"));
    }

    void connectionStrings()
    {
        TestEnvironment env;
        const QString key = QStringLiteral("ReceiptKey.27");
        const QString ini = AppPaths::configPath();
        WriteIniString("mssql", "DataSource", "srv", ini);
        WriteIniString("mssql", "Database", "db1", ini);
        WriteIniString("mssql", "UserID", "sa", ini);
        // The stored password is encrypted with the local helper, so GetConnString must decrypt it
        // to give "pa55" below.
        WriteIniString("mssql", "Password", encrypt("pa55", key, 0x3C), ini);
        WriteIniString("sybase_oledb", "DataSource", "ase", ini);
        WriteIniString("sybase_oledb", "UserID", "u1", ini);
        // A password of spaces only comes out as an empty Password= field.
        WriteIniString("sybase_oledb", "Password", "   ", ini);
        WriteIniString("sybase_odbc", "DataSource", "dsn1", ini);
        WriteIniString("sybase_odbc", "UserID", "u2", ini);

        const QString folder = QDir::toNativeSeparators(env.programFolder() + "/");
        // The access kind reads no section: it points at Data/Data.mdb under the program folder,
        // with native separators.
        QCOMPARE(GetConnString("access"),
                 "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + folder +
                     QDir::toNativeSeparators("Data/Data.mdb") +
                     ";Persist Security Info=False;Jet OLEDB:Database Password=\"mvo&tkb\";");
        QCOMPARE(GetConnString("mssql"),
                 QStringLiteral("Provider= SQLOLEDB.1; PassWord = pa55;Persist Security Info = True; "
                                "User ID = sa; Initial Catalog = db1; Data Source = srv;"));
        // The upper-case kind name still finds its lower-case section, unlike the access check
        // below.
        QCOMPARE(
            GetConnString("SYBASE_OLEDB"),
            QStringLiteral(
                "Provider=Sybase.ASEOLEDBProvider;Data Source=ase;Password=;User ID=u1;Connect Timeout=60;"));
        QCOMPARE(GetConnString("sybase_odbc"),
                 QStringLiteral("prodiver={Sybase ASE ODBC Driver};dsn=dsn1;uid=u2;pwd="));
        QCOMPARE(GetConnString("Access"), QString()); // only the exact kind takes the Access branch
        // An unknown kind gives an empty string without any dialog.
        QCOMPARE(GetConnString("oracle"), QString());
        QVERIFY(env.dialogs.shown.isEmpty());
    }

    void accessPasswordIsASetting()
    {
        TestEnvironment env;
        // A Connection/AccessPassword setting replaces the built-in password at the end of the
        // access string.
        WriteIniString("Connection", "AccessPassword", "other", AppPaths::configPath());
        QVERIFY(GetConnString("access").endsWith(";Jet OLEDB:Database Password=\"other\";"));
    }

    void decryptKnownVectors()
    {
        TestEnvironment env;
        // Worked by hand: offset 0x10, key "AB"; 'h'(104): t=104+16=120=0x78, 0x78^0x41=0x39;
        // 'i'(105): t=105+0x39=162=0xA2, 0xA2^0x42=0xE0.
        QCOMPARE(DecryptString("1039E0", "AB"), QStringLiteral("hi"));
        const QString key = QStringLiteral("ReceiptKey.27");
        const QString longText = QStringLiteral("A longer secret, past the key's length!");
        // The text is longer than the key, so the round trip covers the key wrapping back to its
        // first character.
        QCOMPARE(DecryptString(encrypt(longText, key, 0xA7), key), longText);
        QCOMPARE(DecryptString("1039E0F", "AB"), QStringLiteral("hi")); // a last single character is ignored
        QVERIFY(env.dialogs.shown.isEmpty());
    }

    void decryptBadInput_data()
    {
        QTest::addColumn<QString>("source");
        // Each input lacks usable pairs after the offset; each must give an empty string and
        // exactly one report from DecryptString.
        QTest::newRow("not hex") << "10ZZ";
        QTest::newRow("nothing after the offset") << "10";
        QTest::newRow("empty") << "";
    }
    void decryptBadInput()
    {
        QFETCH(QString, source);
        TestEnvironment env;
        QCOMPARE(DecryptString(source, "AB"), QString());
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Plain).size(), 1);
        QVERIFY(env.dialogs.shown.first().text.startsWith(QStringLiteral("函数名：DecryptString\r")));
    }
};

RECEIPTS_CORE_TEST_MAIN(TestAdoHelper)
#include "test_adohelper.moc"
