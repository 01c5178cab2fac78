/*
 * Tests the server kind of database. This covers the password stored enciphered in Config.ini,
 * parsing of the DataSource text, connecting through Database::connection() with settings written
 * by WriteIniString, and the message DatabaseError carries for each failure. Most tests change a
 * setting and call Database::closeAll() so the next connection reads the settings again, then
 * catch the outcome with connectionProblem(). Some point libpq's PGPASSFILE or PGSERVICEFILE at a
 * temporary file and unset it before their checks. The schema test reads the twelve shared tables
 * on the server, switches the Kind key to local and reads them again with the same helpers.
 */
#include "core/common/AppError.h"
#include "core/settings/IniHelper.h"
#include "core/storage/AdoHelper.h"
#include "core/storage/Database.h"
#include "core/storage/DatabaseKind.h"
#include "core/storage/PasswordCipher.h"
#include "core/storage/ServerSettings.h"
#include "core/storage/Statement.h"
#include "tests/support/PgTestServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestMain.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

/// The server kind: settings, the connection and its failures, the schema beside the local one.
class TestServerDatabase : public QObject
{
    Q_OBJECT

    static QString connectionProblem()
    {
        // Answers the DatabaseError message from opening the connection, or an empty string when
        // it opens.
        try {
            Database::connection();
        } catch (const DatabaseError& e) {
            return e.message();
        }
        return {};
    }

    /// Every row of a table as text, in a fixed order, columns by lower-case name.
    static QStringList rowsOf(const QString& table)
    {
        // A failed select yields its error text as the only row, so a broken read shows up as a
        // mismatch instead of an empty table that could match another empty one.
        QSqlQuery q(Database::connection());
        if (!q.exec(QStringLiteral("select * from %1").arg(table)))
            return {q.lastError().text()};
        QStringList rows;
        while (q.next()) {
            QStringList cells;
            const QSqlRecord r = q.record();
            for (int i = 0; i < r.count(); ++i)
                cells.append(r.fieldName(i).toLower() + QLatin1Char('=') + q.value(i).toString());
            cells.sort();
            rows.append(cells.join(QLatin1Char('|')));
        }
        rows.sort();
        return rows;
    }

    static QStringList columnsOf(const QString& table)
    {
        // The table name is lowered because the server keeps unquoted names in lower case. An
        // unknown table gives an empty record and so an empty list.
        const QSqlRecord r = Database::connection().record(table.toLower());
        QStringList columns;
        for (int i = 0; i < r.count(); ++i)
            columns.append(r.fieldName(i).toLower());
        columns.sort();
        return columns;
    }

private Q_SLOTS:
    // Passwords with quotes and blanks, a long one, a single character and Latin-1 letters beyond
    // ASCII must all come back unchanged after enciphering.
    void passwordRoundTrip_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("letters") << "secret";
        QTest::newRow("symbols and blanks") << "p@ss w0rd!#$%^&*()'\"";
        QTest::newRow("longer than the key") << "abcdefghijklmnopqrstuvwxyz0123456789";
        QTest::newRow("one character") << "x";
        QTest::newRow("latin-1 beyond ASCII") << QString::fromUtf8("\u00e9t\u00e9\u00ff");
    }
    void passwordRoundTrip()
    {
        QFETCH(QString, password);
        TestEnvironment env(TestEnvironment::Kind::Local);
        for (int i = 0; i < 20; ++i) { // every start offset path, not one lucky draw
            const QString stored = EncipherPassword(password);
            // The stored form must never contain the password as plain text, and deciphering must
            // give back exactly the original.
            QVERIFY(!stored.contains(password));
            QCOMPARE(DecipherPassword(stored), password);
        }
        // A round trip must not show any dialog.
        QVERIFY(env.dialogs.shown.isEmpty());
    }

    void passwordBeyondLatin1IsRefused()
    {
        TestEnvironment env(TestEnvironment::Kind::Local);
        // EncryptString accepts only Latin-1 text; Chinese characters must throw ConvertError
        // rather than be stored in a form that cannot be read back.
        QVERIFY_THROWS_EXCEPTION(ConvertError, EncryptString(QString::fromUtf8("密码"), "key"));
    }

    // A bare host gives port 5432, and `host:port` splits at the colon, also when the host is a
    // socket folder path. A port that is not a number makes parsing answer false, and the row's
    // host and port are then not checked.
    void dataSourceForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::newRow("host") << "db.example" << true << "db.example" << 5432;
        QTest::newRow("host and port") << "10.0.0.5:6543" << true << "10.0.0.5" << 6543;
        QTest::newRow("socket folder and port") << "/tmp/pg:5433" << true << "/tmp/pg" << 5433;
        QTest::newRow("port not a number") << "db:abc" << false << "" << 0;
    }
    void dataSourceForms()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, host);
        QFETCH(int, port);
        QString parsedHost;
        int parsedPort = 5432;
        QCOMPARE(ServerSettings::parseDataSource(text, &parsedHost, &parsedPort), ok);
        if (ok) {
            QCOMPARE(parsedHost, host);
            QCOMPARE(parsedPort, port);
        }
    }

    void connectsAndReadsTheSharedTables()
    {
        TestEnvironment env(TestEnvironment::Kind::Server);
        QCOMPARE(Database::kind(), DatabaseKind::Server);
        QVERIFY(Database::serverProblem().isEmpty());
        // Reads the seeded admin login and writes one payer unit through the shared statement
        // helpers, proving that both reading and writing reach the server.
        QCOMPARE(GetQueryList(Statement{" select UserName from tb_User "}), QStringList{"admin"});
        QVERIFY(ExecInsert(Statement{" insert into tb_PayUnit (Name) values (?)"}.bind("澄川贸易")));
        QVERIFY(Exists("tb_PayUnit", "Name", "澄川贸易", false));
        QVERIFY(env.dialogs.shown.isEmpty());
    }

    // `key` names the one setting broken, and `expected` is a fragment the message must contain:
    // the server address, database, login or bad value as written in Config.ini.
    void badSettingsNameTheServerAndWhatFailed_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no server there") << "DataSource"
                                         << "/tmp/receipts-no-such-server:5432"
                                         << "无法连接到服务器 /tmp/receipts-no-such-server:5432";
        QTest::newRow("no such database") << "Database"
                                          << "no_such_db"
                                          << "服务器上没有数据库 no_such_db";
        QTest::newRow("no such user") << "UserID"
                                      << "nobody"
                                      << "登录名 nobody 未通过服务器的身份验证";
        QTest::newRow("bad port") << "DataSource"
                                  << "server:port"
                                  << "DataSource=server:port 无效";
        QTest::newRow("unknown kind") << "Kind"
                                      << "oracle"
                                      << "数据库类型 [Connection] Kind=oracle 无效";
    }
    void badSettingsNameTheServerAndWhatFailed()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        TestEnvironment env(TestEnvironment::Kind::Server);
        // Only Kind lives in the connection section; every other key is a server setting.
        WriteIniString(key == "Kind" ? kConnectionSection : kServerSection, key, value);
        // Drops the open connection so the next one is built from the changed setting.
        Database::closeAll();
        const QString problem = connectionProblem();
        QVERIFY2(problem.contains(expected), qPrintable(problem));
        // Nothing falls back to the local file: a statement fails, reported, and stores nothing.
        QVERIFY(!ExecInsert(Statement{" insert into tb_PayUnit (Name) values (?)"}.bind("不该写入")));
        // The failed insert answers false and shows exactly one dialog.
        QCOMPARE(env.dialogs.shown.size(), 1);
        // Switching back to the local kind makes env.scalar read the local file, which must not
        // hold the row either.
        WriteIniString(kConnectionSection, kConnectionKindKey, kLocalKindName);
        QCOMPARE(env.scalar("select count(*) from tb_PayUnit where Name = '不该写入'"), "0");
    }

    void wrongPasswordIsTold()
    {
        TestEnvironment env(TestEnvironment::Kind::Server);
        // The role exists with one password while Config.ini holds another, so the failure is an
        // authentication failure. The message must name both the login and the database.
        PgTestServer::instance().createRole("clerk", "right-one");
        WriteIniString(kServerSection, "UserID", "clerk");
        WriteIniString(kServerSection, "Password", EncipherPassword("wrong-one"));
        Database::closeAll();
        const QString problem = connectionProblem();
        QVERIFY2(problem.contains("登录名 clerk 或密码错误"), qPrintable(problem));
        QVERIFY(problem.contains(env.serverDatabase()));
        // No closeAll before this: once a connection attempt has failed, the next attempt reads
        // the corrected password and succeeds.
        WriteIniString(kServerSection, "Password", EncipherPassword("right-one"));
        QCOMPARE(connectionProblem(), QString());
    }

    /// No password in Config.ini: it comes from PostgreSQL's own password file, as for psql.
    void emptyPasswordComesFromThePasswordFile()
    {
        TestEnvironment env(TestEnvironment::Kind::Server);
        PgTestServer::instance().createRole("keeper", "From-pgpass-7");
        WriteIniString(kServerSection, "UserID", "keeper");
        Database::closeAll();
        QTemporaryDir home;
        const QString passFile = home.filePath("pgpass");
        // Points libpq at a password file that does not exist yet, so the first attempt finds no
        // password at all.
        qputenv("PGPASSFILE", QFile::encodeName(passFile));
        QString problem = connectionProblem(); // no password anywhere: told where it is looked for
        QVERIFY2(problem.contains("~/.pgpass"), qPrintable(problem));
        QFile pass(passFile);
        QVERIFY(pass.open(QIODevice::WriteOnly));
        // Wildcards in host, port and database make this line serve the keeper role wherever it
        // connects.
        pass.write("*:*:*:keeper:From-pgpass-7\n");
        pass.close();
        // libpq ignores a password file that group or others may read, so the file is made
        // readable by its owner only.
        QVERIFY(QFile::setPermissions(passFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        problem = connectionProblem();
        // Unset before the comparison, because a failing QCOMPARE returns at once and would leave
        // the variable set for later tests.
        qunsetenv("PGPASSFILE");
        QCOMPARE(problem, QString());
    }

    /// A service entry names server, database and login; Config.ini then needs only Service.
    void serviceEntryNamesTheServer()
    {
        TestEnvironment env(TestEnvironment::Kind::Server);
        PgTestServer& server = PgTestServer::instance();
        QTemporaryDir home;
        const QString serviceFile = home.filePath("pg_service.conf");
        QFile file(serviceFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The entry names the socket folder as host plus the port, database and login of the test
        // server. With DataSource, Database and UserID cleared below, Service is the only source
        // of these values.
        file.write(QStringLiteral("[receipts]\nhost=%1\nport=%2\ndbname=%3\nuser=%4\n")
                       .arg(server.socketFolder())
                       .arg(server.port())
                       .arg(env.serverDatabase(), PgTestServer::superUser())
                       .toUtf8());
        file.close();
        qputenv("PGSERVICEFILE", QFile::encodeName(serviceFile));
        for (const char* key : {"DataSource", "Database", "UserID"})
            WriteIniString(kServerSection, key, QString());
        WriteIniString(kServerSection, "Service", "receipts");
        Database::closeAll();
        const QString problem = connectionProblem();
        QCOMPARE(GetQueryList(Statement{" select UserName from tb_User "}), QStringList{"admin"});
        WriteIniString(kServerSection, "Service", "no_such_service");
        Database::closeAll();
        const QString unknown = connectionProblem();
        // Unset before comparing, for the same early-return reason as with PGPASSFILE.
        qunsetenv("PGSERVICEFILE");
        QCOMPARE(problem, QString());
        QVERIFY2(unknown.contains("no_such_service"), qPrintable(unknown));
    }

    /// What the entry gives is used unless Config.ini says otherwise: a port other than 5432 too
    /// (the server's socket is reached under that port's name through a link in another folder).
    void serviceEntryPortAndLoginAreUsed()
    {
        TestEnvironment env(TestEnvironment::Kind::Server);
        PgTestServer& server = PgTestServer::instance();
        QTemporaryDir home;
        const QString socket = home.filePath(".s.PGSQL.6543");
        // libpq looks for `.s.PGSQL.<port>` in the host folder, so a link under port 6543 in the
        // temporary folder reaches the real socket on its own port.
        QVERIFY(
            QFile::link(server.socketFolder() + QStringLiteral("/.s.PGSQL.%1").arg(server.port()), socket));
        const QString serviceFile = home.filePath("pg_service.conf");
        QFile file(serviceFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A comment line and sections before and after [receipts] with other ports check that only
        // the named entry is read: the port must be 6543, not 1 or 2.
        file.write(QStringLiteral("# the office server\n[other]\nport=1\n\n[receipts]\nhost=%1\nport=6543\n"
                                  "dbname=%2\nuser=%3\nsslmode=disable\n[later]\nport=2\n")
                       .arg(home.path(), env.serverDatabase(), PgTestServer::superUser())
                       .toUtf8());
        file.close();
        qputenv("PGSERVICEFILE", QFile::encodeName(serviceFile));
        for (const char* key : {"DataSource", "Database", "UserID", "SSLMode"})
            WriteIniString(kServerSection, key, QString());
        WriteIniString(kServerSection, "Service", "receipts");
        Database::closeAll();
        const ServerSettings settings = ServerSettings::read();
        const QString problem = connectionProblem();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        const QStringList users = GetQueryList(Statement{" select UserName from tb_User "});
        // Config.ini still wins where it names a value.
        WriteIniString(kServerSection, "UserID", "clerk");
        const ServerSettings named = ServerSettings::read();
        // Cleaned up before the comparisons so a failure does not leave the service file in
        // effect.
        qunsetenv("PGSERVICEFILE");
        Database::closeAll();
        QCOMPARE(problem, QString());
        QCOMPARE(users, QStringList{"admin"});
        QCOMPARE(settings.host, home.path());
        QCOMPARE(settings.port, 6543);
        QCOMPARE(settings.database, env.serverDatabase());
        QCOMPARE(settings.user, PgTestServer::superUser());
        QCOMPARE(settings.sslMode, QStringLiteral("disable"));
        QVERIFY2(settings.displayName().contains(":6543"), qPrintable(settings.displayName()));
        QCOMPARE(named.user, QStringLiteral("clerk"));
        QCOMPARE(named.port, 6543);
    }

    // `expected` is a fragment of connectOptions() when the settings are valid, or of the error
    // message when they are not. An empty mode gives prefer, and a mode in any letter case is
    // lowered. The root certificate is single-quoted, with an inner quote escaped by a backslash.
    // A semicolon in a path is refused, since options are separated by semicolons.
    void encryptionSettings_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("rootCert");
        QTest::addColumn<QString>("expected"); // in the options, or in the message
        QTest::newRow("default") << ""
                                 << ""
                                 << "sslmode=prefer";
        QTest::newRow("verify-full, any case") << "Verify-Full"
                                               << "/etc/ssl/ca.crt"
                                               << "sslmode=verify-full;sslrootcert='/etc/ssl/ca.crt'";
        QTest::newRow("quote in a path") << "require"
                                         << "/home/o'brien/ca.crt"
                                         << "sslrootcert='/home/o\\'brien/ca.crt'";
        QTest::newRow("unknown mode") << "sometimes"
                                      << ""
                                      << "SSLMode=sometimes 无效";
        QTest::newRow("semicolon in a path") << "require"
                                             << "/tmp/a;b"
                                             << "含有分号";
    }
    void encryptionSettings()
    {
        QFETCH(QString, mode);
        QFETCH(QString, rootCert);
        QFETCH(QString, expected);
        TestEnvironment env(TestEnvironment::Kind::Server);
        WriteIniString(kServerSection, "SSLMode", mode);
        WriteIniString(kServerSection, "SSLRootCert", rootCert);
        QString seen;
        try {
            // connectOptions() may throw for invalid settings; either outcome ends in `seen`, so
            // one check covers both kinds of row.
            seen = ServerSettings::read().connectOptions();
        } catch (const DatabaseError& e) {
            seen = e.message();
        }
        QVERIFY2(seen.contains(expected), qPrintable(seen));
    }

    /// The server stopped while the program runs: the next action is told so and stores nothing;
    /// once the server is back, work goes on without restarting the program.
    void changedSettingsAreReadAtOnce()
    {
        // Written one after the other within the same moment and of the same size: every read
        // still sees the value just written.
        TestEnvironment env(TestEnvironment::Kind::Server);
        for (int i = 0; i < 20; ++i) {
            // Alternates receipts_a and receipts_b, two names of equal length, so each write
            // differs from the one before only in content.
            const QString name = QString("receipts_%1").arg(i % 2 ? "b" : "a");
            QVERIFY(WriteIniString(kServerSection, "Database", name));
            QCOMPARE(ServerSettings::read().database, name);
        }
        // Puts back the real database so the connection opens and lists its tables.
        QVERIFY(WriteIniString(kServerSection, "Database", env.serverDatabase()));
        QVERIFY(!Database::connection().tables().isEmpty());
    }

    void serverBackAfterAStopServesAgain()
    {
        TestEnvironment env(TestEnvironment::Kind::Server);
        QVERIFY(ExecInsert(Statement{" insert into tb_PayUnit (Name) values (?)"}.bind("前")));
        PgTestServer::instance().stop();
        // With the server stopped, the insert answers false instead of throwing or falling back to
        // the local file.
        QVERIFY(!ExecInsert(Statement{" insert into tb_PayUnit (Name) values (?)"}.bind("停机时")));
        PgTestServer::instance().start();
        // Exactly one dialog, naming the database server, tells of the failed insert.
        QCOMPARE(env.dialogs.shown.size(), 1);
        QVERIFY2(env.dialogs.shown.at(0).text.contains("数据库服务器"),
                 qPrintable(env.dialogs.shown.at(0).text));
        QVERIFY(ExecInsert(Statement{" insert into tb_PayUnit (Name) values (?)"}.bind("后")));
        // Only the rows written before the stop and after the restart exist, so nothing from the
        // failed insert was kept.
        QCOMPARE(GetQueryList(Statement{" select Name from tb_PayUnit order by ID"}),
                 (QStringList{"前", "后"}));
    }

    void emptyServerDatabaseIsNamedAtStart()
    {
        TestEnvironment env(TestEnvironment::Kind::Server);
        // A database without tables: serverProblem() must name tb_ReceiptMain as missing together
        // with that database's name.
        const QString empty = PgTestServer::instance().createEmptyDatabase();
        WriteIniString(kServerSection, "Database", empty);
        const QString problem = Database::serverProblem();
        QVERIFY2(problem.contains("缺少数据表 tb_ReceiptMain") && problem.contains(empty),
                 qPrintable(problem));
    }

    void serverSchemaMatchesTheLocalFile()
    {
        TestEnvironment env(TestEnvironment::Kind::Server);
        const QStringList tables{"tb_ReceiptMain", "tb_ReceiptDetail", "tb_Product",    "tb_ProductUnit",
                                 "tb_PayUnit",     "tb_PayType",       "tb_Accountant", "tb_Payee",
                                 "tb_Remark",      "tb_User",          "tb_Setting",    "tb_PrintSetting"};
        QHash<QString, QStringList> serverColumns, serverRows;
        for (const QString& t : tables) {
            serverColumns[t] = columnsOf(t);
            serverRows[t] = rowsOf(t);
        }
        // From here, Database::connection() opens the local file, so the same helpers read the
        // local copy of each table.
        WriteIniString(kConnectionSection, kConnectionKindKey, kLocalKindName);
        for (const QString& t : tables) {
            // Column names and row texts must match table by table, so the server schema and its
            // seeded rows equal the local file's.
            QCOMPARE(serverColumns[t], columnsOf(t));
            QCOMPARE(serverRows[t], rowsOf(t));
        }
    }

    void textComparesWithoutLetterCase()
    {
        TestEnvironment env(TestEnvironment::Kind::Server);
        env.exec("insert into tb_ProductUnit (Name) values ('Box')");
        // Both = and like match regardless of letter case: 'bOX' and 'bo%' each find the stored
        // 'Box'.
        QCOMPARE(env.scalar("select count(*) from tb_ProductUnit where Name = 'bOX'"), "1");
        QCOMPARE(env.scalar("select count(*) from tb_ProductUnit where Name like 'bo%'"), "1");
        QVERIFY(Exists("tb_ProductUnit", "Name", "BOX", true));
        env.exec("insert into tb_ReceiptMain (ReceiptNO) values ('A001')");
        QSqlQuery q(Database::connection());
        // A receipt number that differs from a stored one only in letter case must be refused, as
        // if it were the same number.
        QVERIFY(!q.exec("insert into tb_ReceiptMain (ReceiptNO) values ('a001')"));
    }
};

RECEIPTS_CORE_TEST_MAIN(TestServerDatabase)
#include "test_serverdatabase.moc"
