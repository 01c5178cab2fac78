#include "core/common/Clock.h"
#include "core/settings/IniHelper.h"
#include "core/shell/DatabaseBackup.h"
#include "core/shell/ServerDump.h"
#include "core/storage/AdoHelper.h"
#include "core/storage/ServerSettings.h"
#include "core/users/Session.h"
#include "tests/support/PgTestServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

/// Backup and restore of the server database with pg_dump and pg_restore, against the test server.
class TestServerBackup : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QString m_folder;

    QStringList backupFiles() const { return QDir(m_folder).entryList(QDir::Files, QDir::Name); }
    static QString remarks(const TestEnvironment& env)
    {
        return env.scalar(QStringLiteral("select count(*) from tb_Remark"));
    }

private Q_SLOTS:
    void init()
    {
        m_folder = m_home.path() + QStringLiteral("/澄川收据通数据库备份");
        QDir(m_folder).removeRecursively();
        DatabaseBackup::setFolder(m_folder);
    }
    void cleanupTestCase() { DatabaseBackup::setFolder(QString()); }

    void backupAndRestoreInOneTransaction()
    {
        TestEnvironment env(TestEnvironment::Kind::Server);
        Clock::setFixed(QDateTime(QDate(2015, 6, 12), QTime(14, 5, 9)));
        env.exec(QStringLiteral("insert into tb_Remark(Name) values('备份之前')"));
        DatabaseBackup::runBackup(); // open to everyone
        QCOMPARE(backupFiles(), QStringList{QStringLiteral("Data_2015-06-12-140509.bak")});
        const QString backup = m_folder + QStringLiteral("/Data_2015-06-12-140509.bak");
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Done), QStringList{DatabaseBackup::backupDoneText(backup)});
        QVERIFY(ServerDump::isReceiptsDump(backup));
        const QFileDevice::Permissions p = QFile::permissions(backup);
        QVERIFY(!(p & (QFileDevice::ReadGroup | QFileDevice::ReadOther)));
        DatabaseBackup::runBackup(); // the same second: never overwritten
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Error), QStringList{QStringLiteral("备份数据库失败！")});

        env.exec(QStringLiteral("insert into tb_Remark(Name) values('备份之后')"));
        QVERIFY(!DatabaseBackup::runRestore()); // nobody signed in
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Tip),
                 QStringList{RightsTipText(QStringLiteral("只有管理员可以还原数据库。"))});

        SetCurrentUser(QStringLiteral("admin"), QStringLiteral("管理员"), kPowerAdministrator);
        env.dialogs.confirmAnswers.enqueue(true);
        env.dialogs.fileAnswers.enqueue(backup);
        Clock::setFixed(QDateTime(QDate(2015, 6, 12), QTime(14, 6, 0)));
        QVERIFY(DatabaseBackup::runRestore());
        QCOMPARE(env.dialogs.confirmations, QStringList{DatabaseBackup::restoreConfirmText()});
        QCOMPARE(remarks(env), QStringLiteral("1"));
        QCOMPARE(env.scalar(QStringLiteral("select Name from tb_Remark")), QStringLiteral("备份之前"));
        // The database as it was is kept as a dump of its own, named in the message.
        const QString safety = m_folder + QStringLiteral("/before-restore-20150612-140600.bak");
        QVERIFY(ServerDump::isReceiptsDump(safety));
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Done).last(), DatabaseBackup::restoreDoneText(safety));
        // The restored tables work on: an insert after the restore gets a fresh ID.
        env.exec(QStringLiteral("insert into tb_Remark(Name) values('还原之后')"));
        QCOMPARE(env.scalar(QStringLiteral("select count(distinct ID) from tb_Remark")), QStringLiteral("2"));
    }

    void restoreRefusesWhatIsNoServerBackup_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text file") << QByteArray("这不是备份\n");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("local database file") << QByteArray("local");
        QTest::newRow("truncated dump") << QByteArray("truncated");
    }
    void restoreRefusesWhatIsNoServerBackup()
    {
        QFETCH(QByteArray, content);
        TestEnvironment env(TestEnvironment::Kind::Server);
        SetCurrentUser(QStringLiteral("admin"), QStringLiteral("管理员"), kPowerAdministrator);
        const QString chosen = m_home.path() + QStringLiteral("/chosen.bak");
        QFile::remove(chosen);
        if (content == "local") {
            QVERIFY(QFile::copy(env.dataFolder() + QStringLiteral("/Data.mdb"), chosen));
        } else {
            if (content == "truncated") {
                const QString full = DatabaseBackup::backup();
                QFile in(full);
                QVERIFY(in.open(QIODevice::ReadOnly));
                content = in.read(in.size() / 2);
            }
            QFile file(chosen);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        env.exec(QStringLiteral("insert into tb_Remark(Name) values('原来的数据')"));
        env.dialogs.confirmAnswers.enqueue(true);
        env.dialogs.fileAnswers.enqueue(chosen);
        QVERIFY(!DatabaseBackup::runRestore());
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Error).size(), 1);
        QVERIFY(env.dialogs.texts(Dialogs::Kind::Error)
                    .constFirst()
                    .startsWith(QStringLiteral("恢复数据库失败！")));
        QCOMPARE(remarks(env), QStringLiteral("1"));
    }

    void passwordReachesTheToolsThroughTheEnvironment()
    {
        TestEnvironment env(TestEnvironment::Kind::Server);
        PgTestServer& server = PgTestServer::instance();
        server.createRole(QStringLiteral("clerk"), QStringLiteral("Secret42"));
        server.exec(env.serverDatabase(),
                    {QStringLiteral("grant select on all tables in schema public to clerk"),
                     QStringLiteral("grant select on all sequences in schema public to clerk")});
        WriteIniString(kServerSection, QStringLiteral("UserID"), QStringLiteral("clerk"));
        WriteIniString(kServerSection, QStringLiteral("Password"),
                       EncipherPassword(QStringLiteral("Secret42")));
        const QString written = DatabaseBackup::backup();
        QVERIFY2(!written.isEmpty(), qPrintable(DatabaseBackup::lastProblem()));
        QVERIFY(ServerDump::isReceiptsDump(written));

        // A wrong password: the failure says which program failed and on which server.
        Clock::setFixed(QDateTime(QDate(2015, 6, 12), QTime(15, 0, 0)));
        WriteIniString(kServerSection, QStringLiteral("Password"),
                       EncipherPassword(QStringLiteral("Wrong1")));
        DatabaseBackup::runBackup();
        const QStringList errors = env.dialogs.texts(Dialogs::Kind::Error);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.constFirst().startsWith(QStringLiteral("备份数据库失败！\rpg_dump 失败")),
                 qPrintable(errors.constFirst()));
        QVERIFY(!errors.constFirst().contains(QStringLiteral("Wrong1")));
        QCOMPARE(QDir(m_folder).entryList({QStringLiteral("*.part")}, QDir::Files), QStringList());
        Clock::reset();
    }
};

RECEIPTS_CORE_TEST_MAIN(TestServerBackup)
#include "test_serverbackup.moc"
