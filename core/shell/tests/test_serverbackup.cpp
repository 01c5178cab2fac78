/*
 * Tests backing up the server database into dump files and restoring from them, against the shared
 * PostgreSQL test server, with a fresh TestEnvironment in each test. Most tests fix the clock so
 * the dump names can be predicted. They drive DatabaseBackup through its screen entry points
 * (runBackup, runRestore) or its direct ones (backup, replaceDatabase). They read the outcome from
 * the recorded dialog texts, the files left in the backup folder and scalar queries. init points
 * DatabaseBackup at an emptied folder under the temporary home before each test, and
 * cleanupTestCase clears that setting again.
 */
#include "core/common/AppError.h"
#include "core/common/Clock.h"
#include "core/receipts/ReceiptNumbering.h"
#include "core/settings/IniHelper.h"
#include "core/shell/DatabaseBackup.h"
#include "core/shell/ServerDump.h"
#include "core/storage/AdoHelper.h"
#include "core/storage/Database.h"
#include "core/storage/PasswordCipher.h"
#include "core/storage/ServerSettings.h"
#include "core/users/Session.h"
#include "tests/support/PgTestServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <future>
#include <thread>

/// Backup and restore of the server database with pg_dump and pg_restore, against the test server.
class TestServerBackup : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // Backup folder path, set by init and emptied on disk before every test so no test sees an
    // earlier test's dumps.
    QString m_folder;

    // Only plain files, sorted by name; with the time-stamped names this is also the order in
    // which they were written.
    QStringList backupFiles() const { return QDir(m_folder).entryList(QDir::Files, QDir::Name); }
    static QString remarks(const TestEnvironment& env)
    {
        // env.scalar answers as text, so callers compare the count with strings such as "1".
        return env.scalar(QStringLiteral("select count(*) from tb_Remark"));
    }

private Q_SLOTS:
    void init()
    {
        // A non-ASCII folder name; every dump path these tests check lies under it.
        m_folder = m_home.path() + QStringLiteral("/澄川收据通数据库备份");
        // The folder does not exist when a test starts; the first backup check finds exactly one
        // file, so runBackup has to create the folder.
        QDir(m_folder).removeRecursively();
        DatabaseBackup::setFolder(m_folder);
    }
    // Clears the folder setting made in init, because m_home's directory is deleted together with
    // this object.
    void cleanupTestCase() { DatabaseBackup::setFolder(QString()); }

    void backupAndRestoreInOneTransaction()
    {
        TestEnvironment env(TestEnvironment::Kind::Server);
        // The fixed second becomes the time part of the dump name, Data_YYYY-MM-DD-HHMMSS.bak,
        // which the next check expects.
        Clock::setFixed(QDateTime(QDate(2015, 6, 12), QTime(14, 5, 9)));
        env.exec(QStringLiteral("insert into tb_Remark(Name) values('备份之前')"));
        DatabaseBackup::runBackup(); // open to everyone
        QCOMPARE(backupFiles(), QStringList{QStringLiteral("Data_2015-06-12-140509.bak")});
        const QString backup = m_folder + QStringLiteral("/Data_2015-06-12-140509.bak");
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Done), QStringList{DatabaseBackup::backupDoneText(backup)});
        QVERIFY(ServerDump::isReceiptsDump(backup));
        // The dump must be readable only by its owner: neither the group nor the others read bit
        // may be set.
        const QFileDevice::Permissions p = QFile::permissions(backup);
        QVERIFY(!(p & (QFileDevice::ReadGroup | QFileDevice::ReadOther)));
        DatabaseBackup::runBackup(); // the same second: never overwritten
        // The name clash shows as exactly one error dialog whose text starts with the backup
        // failure line followed by a carriage return and the details.
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Error).size(), 1);
        QVERIFY(env.dialogs.texts(Dialogs::Kind::Error)
                    .constFirst()
                    .startsWith(QStringLiteral("备份数据库失败！\r")));

        // This row is written after the dump, so a successful restore has to drop it.
        env.exec(QStringLiteral("insert into tb_Remark(Name) values('备份之后')"));
        // With nobody signed in, runRestore returns false and shows only the rights tip, without
        // asking for a file.
        QVERIFY(!DatabaseBackup::runRestore()); // nobody signed in
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Tip),
                 QStringList{RightsTipText(QStringLiteral("只有管理员可以还原数据库。"))});

        SetCurrentUser(QStringLiteral("admin"), QStringLiteral("管理员"), kPowerAdministrator);
        // One yes for the confirmation and the dump path for the file chooser that runRestore
        // opens.
        env.dialogs.confirmAnswers.enqueue(true);
        env.dialogs.fileAnswers.enqueue(backup);
        // A later second names the before-restore dump, which is written as
        // before-restore-YYYYMMDD-HHMMSS.bak, with no dashes inside the date, unlike the Data_
        // names.
        Clock::setFixed(QDateTime(QDate(2015, 6, 12), QTime(14, 6, 0)));
        QVERIFY(DatabaseBackup::runRestore());
        QCOMPARE(env.dialogs.confirmations, QStringList{DatabaseBackup::restoreConfirmText()});
        // Only the row written before the backup is left.
        QCOMPARE(remarks(env), QStringLiteral("1"));
        QCOMPARE(env.scalar(QStringLiteral("select Name from tb_Remark")), QStringLiteral("备份之前"));
        // The database as it was is kept as a dump of its own, named in the message.
        const QString safety = m_folder + QStringLiteral("/before-restore-20150612-140600.bak");
        QVERIFY(ServerDump::isReceiptsDump(safety));
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Done).last(), DatabaseBackup::restoreDoneText(safety));
        // The restored tables work on: an insert after the restore gets a fresh ID.
        env.exec(QStringLiteral("insert into tb_Remark(Name) values('还原之后')"));
        // Two distinct IDs show that the ID sequence came back with the tables, so the new row
        // does not reuse the restored row's ID.
        QCOMPARE(env.scalar(QStringLiteral("select count(distinct ID) from tb_Remark")), QStringLiteral("2"));
    }

    // "local" and "truncated" are markers that the test itself turns into a copy of the local
    // database file and a cut-off real dump; the other rows are written as they stand.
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
        // A file left by an earlier data row is removed first, because QFile::copy does not
        // overwrite an existing target.
        QFile::remove(chosen);
        if (content == "local") {
            QVERIFY(QFile::copy(env.dataFolder() + QStringLiteral("/Data.mdb"), chosen));
        } else {
            if (content == "truncated") {
                // A real dump cut to its first in.size()/2 bytes: for example, a 10000-byte dump
                // leaves 5000 bytes.
                const QString full = DatabaseBackup::backup();
                QFile in(full);
                QVERIFY(in.open(QIODevice::ReadOnly));
                content = in.read(in.size() / 2);
            }
            QFile file(chosen);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        // A row written after the chosen file was made; the count of 1 at the end shows that the
        // refused restore left the data untouched.
        env.exec(QStringLiteral("insert into tb_Remark(Name) values('原来的数据')"));
        env.dialogs.confirmAnswers.enqueue(true);
        env.dialogs.fileAnswers.enqueue(chosen);
        // Every kind of file is refused with exactly one error, whose text starts with the restore
        // failure line.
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
        // A login role that can only read tables and sequences is enough for the dump to succeed.
        server.createRole(QStringLiteral("clerk"), QStringLiteral("Secret42"));
        server.exec(env.serverDatabase(),
                    {QStringLiteral("grant select on all tables in schema public to clerk"),
                     QStringLiteral("grant select on all sequences in schema public to clerk")});
        WriteIniString(kServerSection, QStringLiteral("UserID"), QStringLiteral("clerk"));
        // The password is stored enciphered in the ini file, so the backup has to decipher it
        // before handing it to the tools.
        WriteIniString(kServerSection, QStringLiteral("Password"),
                       EncipherPassword(QStringLiteral("Secret42")));
        const QString written = DatabaseBackup::backup();
        // lastProblem explains an empty return value.
        QVERIFY2(!written.isEmpty(), qPrintable(DatabaseBackup::lastProblem()));
        QVERIFY(ServerDump::isReceiptsDump(written));

        // A wrong password: the failure says which program failed and on which server.
        Clock::setFixed(QDateTime(QDate(2015, 6, 12), QTime(15, 0, 0)));
        WriteIniString(kServerSection, QStringLiteral("Password"),
                       EncipherPassword(QStringLiteral("Wrong1")));
        DatabaseBackup::runBackup();
        const QStringList errors = env.dialogs.texts(Dialogs::Kind::Error);
        QCOMPARE(errors.size(), 1);
        // The error names the failing program, pg_dump, straight after the backup failure line.
        QVERIFY2(errors.constFirst().startsWith(QStringLiteral("备份数据库失败！\rpg_dump 失败")),
                 qPrintable(errors.constFirst()));
        // The plain-text password must not appear in the error.
        QVERIFY(!errors.constFirst().contains(QStringLiteral("Wrong1")));
        // A failed dump leaves no *.part file behind in the backup folder.
        QCOMPARE(QDir(m_folder).entryList({QStringLiteral("*.part")}, QDir::Files), QStringList());
        Clock::reset();
    }

    /// An empty Password: pg_dump finds the password where psql would, in the password file.
    void emptyPasswordReachesTheToolsThroughThePasswordFile()
    {
        TestEnvironment env(TestEnvironment::Kind::Server);
        PgTestServer& server = PgTestServer::instance();
        // The password lives only in the password file; the ini file gets the login name and no
        // password.
        server.createRole(QStringLiteral("keeper"), QStringLiteral("From-pgpass-7"));
        server.exec(env.serverDatabase(),
                    {QStringLiteral("grant select on all tables in schema public to keeper"),
                     QStringLiteral("grant select on all sequences in schema public to keeper")});
        WriteIniString(kServerSection, QStringLiteral("UserID"), QStringLiteral("keeper"));
        const QString passFile = m_home.filePath(QStringLiteral("pgpass"));
        QFile pass(passFile);
        QVERIFY(pass.open(QIODevice::WriteOnly));
        // pgpass line format host:port:database:user:password, where the asterisks match any host,
        // port and database.
        pass.write("*:*:*:keeper:From-pgpass-7\n");
        pass.close();
        // libpq ignores a password file that its group or others can read, so the file is limited
        // to owner read and write.
        QVERIFY(QFile::setPermissions(passFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        qputenv("PGPASSFILE", QFile::encodeName(passFile));
        const QString written = DatabaseBackup::backup();
        // lastProblem is read and PGPASSFILE is unset before any QVERIFY, because a failing check
        // returns early and would leave the variable set for later tests.
        const QString why = DatabaseBackup::lastProblem();
        qunsetenv("PGPASSFILE");
        QVERIFY2(!written.isEmpty(), qPrintable(why));
        QVERIFY(ServerDump::isReceiptsDump(written));
    }

    /// Restoring a backup never gives out again a number issued since: the shared running
    /// number goes on; another workstation is told of the restore at its next action, once.
    void restoreKeepsTheRunningNumberAndTellsOtherWorkstations()
    {
        TestEnvironment env(TestEnvironment::Kind::Server);
        SetCurrentUser(QStringLiteral("admin"), QStringLiteral("管理员"), kPowerAdministrator);
        // The shared running number starts at 000001, with an empty custom prefix.
        QVERIFY(SaveReceiptNumbering(QStringLiteral(""), QStringLiteral("0"), QStringLiteral("000001")));
        const QString backup = DatabaseBackup::backup();
        QVERIFY(!backup.isEmpty());
        // Three increments from 000001 leave 000004 as the next number.
        for (int i = 0; i < 3; ++i)
            IncReceiptNOBeginNum(); // 000001 to 000003 issued after the backup
        QCOMPARE(GetReceiptNOBeginNum(), QStringLiteral("000004"));

        // Another workstation, with a connection of its own (one per thread).
        std::promise<void> restored;
        std::promise<QStringList> seen;
        // The thread opens its own connection. It reads one number before the restore, waits until
        // the restore is done, then acts twice more, keeping an AppError's message as its answer.
        std::thread other([restoredLater = restored.get_future(), &seen]() mutable {
            // Reading a new number does not advance it: this read and the main thread's check both
            // give 000004.
            QStringList answers{GetNewReceiptNO()};
            restoredLater.wait();
            for (int action = 0; action < 2; ++action) {
                try {
                    answers.append(GetNewReceiptNO());
                } catch (const AppError& e) {
                    answers.append(e.message());
                }
            }
            // The thread's own connections are closed before the thread ends.
            Database::closeAll();
            seen.set_value(answers);
        });
        Clock::setFixed(QDateTime(QDate(2015, 6, 12), QTime(16, 0, 0)));
        QString safety;
        // On success, safety receives the path of the before-restore dump.
        const bool replaced = DatabaseBackup::replaceDatabase(backup, &safety);
        // The other workstation is released only after replaceDatabase has returned.
        restored.set_value();
        // get() blocks until the thread has stored its answers.
        const QStringList answers = seen.get_future().get();
        other.join();
        // Checked only after join, because a failing QVERIFY returns at once, and a std::thread
        // that is still joinable calls std::terminate when it is destroyed.
        QVERIFY2(replaced, qPrintable(DatabaseBackup::lastProblem()));
        // The dump held 000001, but the running number stays at 000004.
        QCOMPARE(GetReceiptNOBeginNum(), QStringLiteral("000004"));
        QCOMPARE(answers.size(), 3);
        QCOMPARE(answers.at(0), QStringLiteral("000004"));
        // The first action after the restore fails with a message about the restore; the second
        // gets the number again, so the notice comes only once.
        QVERIFY2(answers.at(1).contains(QStringLiteral("已被还原")), qPrintable(answers.at(1)));
        QCOMPARE(answers.at(2), QStringLiteral("000004"));
        Clock::reset();
    }

    // Five replacements at seconds 0 to 4 each write a before-restore dump; only those from
    // seconds 2, 3 and 4 remain.
    void onlyTheNewestThreeSafetyDumpsAreKept()
    {
        TestEnvironment env(TestEnvironment::Kind::Server);
        const QString backup = DatabaseBackup::backup();
        QVERIFY(!backup.isEmpty());
        for (int second = 0; second < 5; ++second) {
            Clock::setFixed(QDateTime(QDate(2024, 3, 1), QTime(9, 0, second)));
            QVERIFY2(DatabaseBackup::replaceDatabase(backup), qPrintable(DatabaseBackup::lastProblem()));
        }
        Clock::reset();
        QCOMPARE(QDir(m_folder).entryList({QStringLiteral("before-restore-*")}, QDir::Files, QDir::Name),
                 (QStringList{QStringLiteral("before-restore-20240301-090002.bak"),
                              QStringLiteral("before-restore-20240301-090003.bak"),
                              QStringLiteral("before-restore-20240301-090004.bak")}));
    }
};

RECEIPTS_CORE_TEST_MAIN(TestServerBackup)
#include "test_serverbackup.moc"
