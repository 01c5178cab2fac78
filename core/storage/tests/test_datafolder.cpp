#include "core/common/AppError.h"
#include "core/settings/AppPaths.h"
#include "core/storage/DataFolder.h"
#include "core/storage/Database.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestMain.h"

#include <QFile>
#include <QSqlQuery>
#include <QTest>

class TestDataFolder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void freshDatabaseHasTwelveTablesAndDeliveredRows()
    {
        TestEnvironment env;
        for (const QString& table : DataFolder::tableNames())
            QCOMPARE(
                env.scalar("select count(*) from sqlite_master where type='table' and name='" + table + "'"),
                QStringLiteral("1"));
        QCOMPARE(env.scalar("select ReceiptTitle from tb_PrintSetting where id = 1"),
                 QStringLiteral("澄 川 软 件"));
        QCOMPARE(env.scalar("select Content from tb_Setting where Item = 'DirectLogin'"),
                 QStringLiteral("0"));
        QCOMPARE(env.scalar("select Power || Status from tb_User where UserName = 'ADMIN'"),
                 QStringLiteral("管理员有效"));
        QVERIFY(env.scalar("select BottomRemark from tb_PrintSetting").contains(QStringLiteral("\r\n")));
        QVERIFY(QFile::exists(env.dataFolder() + "/Config.ini"));
    }

    void receiptNumbersAreUniqueWhateverTheCase()
    {
        TestEnvironment env;
        env.exec("insert into tb_ReceiptMain (ReceiptNO) values ('a001')");
        QSqlQuery q(Database::connection());
        QVERIFY(!q.exec("insert into tb_ReceiptMain (ReceiptNO) values ('A001')"));
        QCOMPARE(env.scalar("select count(*) from tb_PayType where Name = '微信'"), QStringLiteral("1"));
    }

    void existingDatabaseIsNeverReplaced()
    {
        TestEnvironment env;
        env.exec("insert into tb_PayUnit (Name) values ('kept')");
        Database::closeAll();
        QVERIFY_THROWS_EXCEPTION(DatabaseError, DataFolder::createDatabase(AppPaths::databasePath()));
        DataFolder::prepare(env.programFolder(), TestEnvironment::shippedDataFolder());
        QCOMPARE(env.scalar("select Name from tb_PayUnit"), QStringLiteral("kept"));
    }

    void missingOrForeignDatabaseNamesTheFile()
    {
        TestEnvironment env;
        Database::closeAll();
        const QString path = AppPaths::databasePath();
        QFile::remove(path);
        try {
            Database::checkFile(path);
            QFAIL("a missing database must be refused");
        } catch (const DatabaseError& e) {
            QVERIFY(e.message().contains(path));
        }
        QVERIFY_THROWS_EXCEPTION(DatabaseError, Database::connection());
        QVERIFY(!QFile::exists(path)); // never created silently

        QFile junk(path);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("this is not a database, just some text that is long enough to look like a file");
        junk.close();
        try {
            Database::checkFile(path);
            QFAIL("a file that is not a database must be refused");
        } catch (const DatabaseError& e) {
            QVERIFY(e.message().contains(path));
        }
    }
};

RECEIPTS_CORE_TEST_MAIN(TestDataFolder)
#include "test_datafolder.moc"
