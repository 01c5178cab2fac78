/*
 * Tests StartupCheck::run with the server kind. With the environment's working settings it returns
 * true and shows nothing. With one server setting broken it returns false after exactly one error
 * dialog, which names what failed and says the program will exit. Each data row overwrites one key
 * of the server section in the ini file, and two rows prepare the server first.
 */
#include "core/common/Dialogs.h"
#include "core/settings/IniHelper.h"
#include "core/shell/StartupCheck.h"
#include "core/storage/ServerSettings.h"
#include "tests/support/PgTestServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestMain.h"

#include <QTest>

/// The start with the server kind: a database that answers and holds the program's tables lets
/// the program go on; anything else is one message naming the server and what failed.
class TestServerStart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void goodServerStartsSilently()
    {
        TestEnvironment env(TestEnvironment::Kind::Server);
        QVERIFY(StartupCheck::run());
        QVERIFY(env.dialogs.shown.isEmpty());
    }

    void badServerEndsTheStartWithOneMessage_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("wrong host") << "DataSource"
                                    << "/tmp/receipts-nowhere"
                                    << "无法连接到服务器 /tmp/receipts-nowhere";
        QTest::newRow("wrong database") << "Database"
                                        << "nothing_here"
                                        << "服务器上没有数据库 nothing_here";
        // The empty value stands for a database that the test server creates without tables; the
        // message then names the first table it misses.
        QTest::newRow("empty database") << "Database"
                                        << ""
                                        << "缺少数据表 tb_ReceiptMain";
        // The login exists with a password, but the ini file holds none, and no password file is
        // set.
        QTest::newRow("no password anywhere") << "Password"
                                              << ""
                                              << "登录名 clerk2 未通过服务器的身份验证";
    }
    void badServerEndsTheStartWithOneMessage()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        TestEnvironment env(TestEnvironment::Kind::Server);
        // Role clerk2 exists, so the start fails on authentication rather than on an unknown
        // login.
        if (key == "Password") {
            PgTestServer::instance().createRole("clerk2", "right");
            WriteIniString(kServerSection, "UserID", "clerk2");
        }
        if (key == "Database" && value.isEmpty()) {
            value = PgTestServer::instance().createEmptyDatabase();
        }
        WriteIniString(kServerSection, key, value);
        QVERIFY(!StartupCheck::run());
        const QStringList errors = env.dialogs.texts(Dialogs::Kind::Error);
        // Exactly one dialog of any kind, and it is the error.
        QCOMPARE(env.dialogs.shown.size(), 1);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.at(0).contains(expected), qPrintable(errors.at(0)));
        QVERIFY(errors.at(0).contains("程序将退出"));
    }
};

RECEIPTS_CORE_TEST_MAIN(TestServerStart)
#include "test_serverstart.moc"
