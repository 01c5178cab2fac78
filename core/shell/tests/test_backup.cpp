/*
 * Tests database backup and restore by driving the user-facing flows through the scripted dialogs
 * of TestEnvironment. Confirm and file answers are queued in, then the recorded confirmations,
 * file requests and message texts are checked. Each test builds its own TestEnvironment, while
 * init points DatabaseBackup at a fresh folder inside a temporary home directory. The clock is
 * fixed wherever file names depend on the time, so names down to the second can be predicted. A
 * forked helper process holding an SQLite write lock shows that a database in use is never
 * replaced, and a PartFileLock stands in for another copy that is still writing a backup.
 */
#include "core/common/Clock.h"
#include "core/settings/AppPaths.h"
#include "core/shell/DatabaseBackup.h"
#include "core/shell/PartFileLock.h"
#include "core/shell/StartupCheck.h"
#include "core/storage/Database.h"
#include "core/storage/DatabaseErrorText.h"
#include "core/users/Session.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestMain.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Returns the SHA-256 of the whole file, or an empty array when it cannot be opened; comparing the
// hash before and after proves the database bytes did not change.
QByteArray hashOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

/// Another process in the middle of a write to the database: its write lock taken and its
/// journal beside the file, until the object goes.
struct OtherWriter
{
    // Child process id; it stays -1 when the pipe, the fork or the child's lock fails, and the
    // test requires it to be above zero.
    pid_t pid = -1;
    explicit OtherWriter(const QString& path)
    {
        // The pipe makes the parent wait until the child reports whether it holds the lock, so the
        // test never runs ahead of the lock.
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        const QByteArray file = QFile::encodeName(path);
        pid = ::fork();
        // In the child: open the file directly with SQLite, begin an exclusive transaction and
        // insert a row so a journal exists, report 1 or 0, then never commit, which keeps the lock
        // and the journal in place.
        if (pid == 0) {
            ::close(ready[0]);
            sqlite3* db = nullptr;
            const bool holding =
                sqlite3_open(file.constData(), &db) == SQLITE_OK &&
                sqlite3_exec(db, "begin exclusive; insert into tb_Remark(Name) values('另一个程序')", nullptr,
                             nullptr, nullptr) == SQLITE_OK;
            (void)!::write(ready[1], holding ? "1" : "0", 1);
            // Keeps the child alive and idle until the destructor's SIGKILL.
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char answer = '0';
        // A failed fork, a short read or a '0' answer all mark the writer as unavailable.
        if (pid < 0 || ::read(ready[0], &answer, 1) != 1 || answer != '1')
            pid = -1;
        ::close(ready[0]);
    }
    ~OtherWriter()
    {
        // SIGKILL ends the child in the middle of its transaction; waitpid reaps it before the
        // next test starts.
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

} // namespace

/// Backups go to a temporary folder; the home folder is never touched.
class TestBackup : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // Backup folder for the current test, set again by init before each test.
    QString m_folder;

    // Names of the plain files only, sorted by name, so comparisons with expected lists are
    // order-exact.
    static QStringList backupFiles(const QString& folder)
    {
        return QDir(folder).entryList(QDir::Files, QDir::Name);
    }
    // Only names starting with Data.mdb: the live database, its journal, .restoring files and
    // safety copies, sorted by name.
    static QStringList dataFiles(const TestEnvironment& env)
    {
        return QDir(env.dataFolder()).entryList({QStringLiteral("Data.mdb*")}, QDir::Files, QDir::Name);
    }
    // Restore requires administrator power, so the restore tests sign in through this.
    void signInAdministrator()
    {
        SetCurrentUser(QStringLiteral("admin"), QStringLiteral("管理员"), kPowerAdministrator);
    }

private Q_SLOTS:
    // Runs before every test. m_home lives for the whole test case, so the folder is deleted first
    // to give each test a start with no backups.
    void init()
    {
        m_folder = m_home.path() + QStringLiteral("/澄川收据通数据库备份");
        QDir(m_folder).removeRecursively();
        DatabaseBackup::setFolder(m_folder);
    }
    // Resets the folder to an empty path once all tests are done.
    void cleanupTestCase() { DatabaseBackup::setFolder(QString()); }

    void defaultFolderIsInTheHomeFolder()
    {
        QCOMPARE(DatabaseBackup::defaultFolder(), QDir::homePath() + QStringLiteral("/澄川收据通数据库备份"));
    }

    // At 14:05:09 the name is Data_2015-06-12-140509.bak. A second backup in that same second
    // would take the same name, so it must fail rather than overwrite, and one second later a
    // second file appears.
    void backupTwiceInOneSecond()
    {
        TestEnvironment env;
        Clock::setFixed(QDateTime(QDate(2015, 6, 12), QTime(14, 5, 9)));
        DatabaseBackup::runBackup();
        QCOMPARE(backupFiles(m_folder), QStringList{QStringLiteral("Data_2015-06-12-140509.bak")});
        QVERIFY(DatabaseBackup::isReceiptsDatabase(m_folder + QStringLiteral("/Data_2015-06-12-140509.bak")));

        env.exec(QStringLiteral("insert into tb_Remark(Name) values('第二次')"));
        DatabaseBackup::runBackup(); // same second: the first backup is not overwritten
        QCOMPARE(backupFiles(m_folder), QStringList{QStringLiteral("Data_2015-06-12-140509.bak")});

        Clock::setFixed(QDateTime(QDate(2015, 6, 12), QTime(14, 5, 10)));
        DatabaseBackup::runBackup();
        QCOMPARE(backupFiles(m_folder), (QStringList{QStringLiteral("Data_2015-06-12-140509.bak"),
                                                     QStringLiteral("Data_2015-06-12-140510.bak")}));
        // The message names the file it wrote.
        QCOMPARE(
            env.dialogs.texts(Dialogs::Kind::Done),
            (QStringList{
                DatabaseBackup::backupDoneText(m_folder + QStringLiteral("/Data_2015-06-12-140509.bak")),
                DatabaseBackup::backupDoneText(m_folder + QStringLiteral("/Data_2015-06-12-140510.bak"))}));
        // The first Done text is for the 140509 run, because the failed same-second run produced
        // no Done message.
        QVERIFY(env.dialogs.texts(Dialogs::Kind::Done)
                    .constFirst()
                    .contains(QStringLiteral("Data_2015-06-12-140509.bak")));
        // Readable by its owner only: it holds password hashes.
        const QFileDevice::Permissions p =
            QFile::permissions(m_folder + QStringLiteral("/Data_2015-06-12-140510.bak"));
        // Neither group nor others may read the backup.
        QVERIFY(!(p & (QFileDevice::ReadGroup | QFileDevice::ReadOther)));
        // The usual first line, then the reason.
        const QStringList errors = env.dialogs.texts(Dialogs::Kind::Error);
        // Exactly one error, from the same-second attempt; the message must begin with the usual
        // first line and give the reason 已存在.
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.constFirst().startsWith(QStringLiteral("备份数据库失败！\r")) &&
                     errors.constFirst().contains(QStringLiteral("已存在")),
                 qPrintable(errors.constFirst()));
    }

    // A regular file sits where a folder is needed, so the backup folder under it cannot be
    // created, and the error names the blocking path with native separators.
    void backupFolderThatCannotBeCreated()
    {
        TestEnvironment env;
        QFile blocker(m_home.path() + QStringLiteral("/a-file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        DatabaseBackup::setFolder(blocker.fileName() + QStringLiteral("/backups"));
        DatabaseBackup::runBackup();
        const QStringList errors = env.dialogs.texts(Dialogs::Kind::Error);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.constFirst().startsWith(QStringLiteral("备份数据库失败！\r无法创建备份目录 ") +
                                                QDir::toNativeSeparators(blocker.fileName())),
                 qPrintable(errors.constFirst()));
        DatabaseBackup::openFolder(); // a missing folder: nothing, no message
        QVERIFY(env.dialogs.openedFolders.isEmpty());
        // shown counts every message, so the only one shown is the single error; openFolder added
        // none.
        QCOMPARE(env.dialogs.shown.size(), 1);
    }

    // Two rows: an ordinary power, and an empty string meaning nobody signed in, in which case
    // SetCurrentUser is skipped.
    void restoreRefusedForNonAdministrators_data()
    {
        QTest::addColumn<QString>("power");
        QTest::newRow("ordinary user") << kPowerOrdinary;
        QTest::newRow("nobody signed in") << QString();
    }
    void restoreRefusedForNonAdministrators()
    {
        QFETCH(QString, power);
        TestEnvironment env;
        if (!power.isEmpty())
            SetCurrentUser(QStringLiteral("lee"), QStringLiteral("李四"), power);
        // Refused before any question or file dialog: the rights tip is the only interaction.
        QVERIFY(!DatabaseBackup::runRestore());
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Tip),
                 QStringList{RightsTipText(QStringLiteral("只有管理员可以还原数据库。"))});
        QVERIFY(env.dialogs.confirmations.isEmpty());
        QVERIFY(env.dialogs.fileRequests.isEmpty());
        // The same user may back up.
        DatabaseBackup::runBackup();
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Done).size(), 1);
        QVERIFY(env.dialogs.texts(Dialogs::Kind::Done)
                    .constFirst()
                    .startsWith(QStringLiteral("备份数据库成功！")));
    }

    // The first run answers No at the confirmation, so no file dialog opens. The second run
    // answers Yes, then cancels the file dialog with an empty string.
    void restoreStopsOnNoOrCancel()
    {
        TestEnvironment env;
        signInAdministrator();
        env.dialogs.confirmAnswers.enqueue(false);
        QVERIFY(!DatabaseBackup::runRestore());
        QCOMPARE(env.dialogs.confirmations, QStringList{DatabaseBackup::restoreConfirmText()});
        // The replaced database is kept: the question says so and where, instead of "cannot be undone".
        QVERIFY(env.dialogs.confirmations.constFirst().contains(
            QDir::toNativeSeparators(AppPaths::databasePath() + QStringLiteral(".before-restore"))));
        QVERIFY(!env.dialogs.confirmations.constFirst().contains(QStringLiteral("不能恢复")));
        QCOMPARE(env.dialogs.defaultNoQuestions, env.dialogs.confirmations); // Enter never restores
        QVERIFY(env.dialogs.fileRequests.isEmpty());
        env.dialogs.confirmAnswers.enqueue(true);
        env.dialogs.fileAnswers.enqueue(QString());
        QVERIFY(!DatabaseBackup::runRestore());
        QCOMPARE(env.dialogs.fileRequests.size(), 1);
        QCOMPARE(env.dialogs.fileRequests.constFirst().defaultSuffix, QStringLiteral("bak"));
        QCOMPARE(env.dialogs.fileRequests.constFirst().filter, QStringLiteral("备份文件 (*.bak)"));
        QCOMPARE(env.dialogs.fileRequests.constFirst().folder, m_folder); // opens in the backup folder
        QCOMPARE(env.dialogs.shown.size(), 0);
        // A cancelled restore leaves only the live database: no safety copy and no .restoring
        // file.
        QCOMPARE(dataFiles(env), QStringList{QStringLiteral("Data.mdb")});
    }

    // The truncated and other-database rows start empty: their content is made at run time, from a
    // real backup and through QSQLITE respectively.
    void restoreRefusedForFilesThatAreNoDatabaseOfOurs_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("truncatedBackup");
        QTest::newRow("text file") << QByteArray("这不是数据库\n") << false;
        QTest::newRow("empty file") << QByteArray() << false;
        QTest::newRow("truncated backup") << QByteArray() << true;
        QTest::newRow("other database") << QByteArray() << false;
    }
    void restoreRefusedForFilesThatAreNoDatabaseOfOurs()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, truncatedBackup);
        TestEnvironment env;
        signInAdministrator();
        const QString chosen = m_home.path() + QStringLiteral("/chosen.bak");
        QFile::remove(chosen);
        if (truncatedBackup) {
            const QString full = DatabaseBackup::backup();
            QFile in(full);
            QVERIFY(in.open(QIODevice::ReadOnly));
            // The first half of a real backup's bytes, so the file begins like a valid backup but
            // is cut off.
            content = in.read(in.size() / 2);
        }
        QFile file(chosen);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        // This row is picked by its tag instead of by a column.
        if (QByteArray(QTest::currentDataTag()) == "other database") {
            // An SQLite file, but not with our tables.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            db.setDatabaseName(chosen);
            QVERIFY(db.open());
            QVERIFY(db.exec(QStringLiteral("create table tb_User(ID integer)")).lastError().type() ==
                    QSqlError::NoError);
            db.close();
            // The handle is dropped before removeDatabase, so the connection is no longer in use
            // when it is removed.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("other"));
        }
        // A marker row that must still be there after the refused restore, proving the live
        // database was left alone.
        env.exec(QStringLiteral("insert into tb_Remark(Name) values('原来的数据')"));

        env.dialogs.confirmAnswers.enqueue(true);
        env.dialogs.fileAnswers.enqueue(chosen);
        QVERIFY(!DatabaseBackup::runRestore());
        const QStringList errors = env.dialogs.texts(Dialogs::Kind::Error);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.constFirst().startsWith(QStringLiteral("恢复数据库失败！\r所选文件 ") +
                                                QDir::toNativeSeparators(chosen)),
                 qPrintable(errors.constFirst()));
        QVERIFY(env.dialogs.texts(Dialogs::Kind::Done).isEmpty());
        QCOMPARE(env.scalar(QStringLiteral("select Name from tb_Remark where Name = '原来的数据'")),
                 QStringLiteral("原来的数据"));
        QCOMPARE(dataFiles(env), QStringList{QStringLiteral("Data.mdb")}); // no leftovers
    }

    // 备份之前 is written before the backup and 备份之后 after it, so after the restore the first counts 1
    // and the second 0.
    void restoreAcceptedForARealBackup()
    {
        TestEnvironment env;
        signInAdministrator();
        env.exec(QStringLiteral("insert into tb_Remark(Name) values('备份之前')"));
        const QString backup = DatabaseBackup::backup();
        QVERIFY(!backup.isEmpty());
        env.exec(QStringLiteral("insert into tb_Remark(Name) values('备份之后')"));

        env.dialogs.confirmAnswers.enqueue(true);
        env.dialogs.fileAnswers.enqueue(backup);
        QVERIFY(DatabaseBackup::runRestore());
        QVERIFY(env.dialogs.texts(Dialogs::Kind::Error).isEmpty());

        QCOMPARE(env.scalar(QStringLiteral("select count(*) from tb_Remark where Name = '备份之前'")),
                 QStringLiteral("1"));
        QCOMPARE(env.scalar(QStringLiteral("select count(*) from tb_Remark where Name = '备份之后'")),
                 QStringLiteral("0"));
        QVERIFY(QFile::exists(backup)); // the backup itself stays

        // The replaced database is kept beside it.
        const QStringList files = dataFiles(env);
        // By name, Data.mdb sorts before Data.mdb.before-restore-…, so the safety copy is at index
        // 1.
        QCOMPARE(files.size(), 2);
        const QString safety = env.dataFolder() + QLatin1Char('/') + files.at(1);
        QVERIFY(files.at(1).startsWith(QStringLiteral("Data.mdb.before-restore-")));
        QVERIFY(DatabaseBackup::isReceiptsDatabase(safety));
        // The message says where the safety copy is.
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Done),
                 QStringList{DatabaseBackup::restoreDoneText(safety)});
        QVERIFY(env.dialogs.texts(Dialogs::Kind::Done)
                    .constFirst()
                    .startsWith(QStringLiteral("恢复数据库成功，请重新运行程序！\r原来的数据库已保存为：")));
        {
            // The safety copy is the database as it was before the restore, so it still holds the
            // 备份之后 row. The block ends before removeDatabase so no query or handle remains.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("safety"));
            db.setDatabaseName(safety);
            QVERIFY(db.open());
            QSqlQuery q(QStringLiteral("select count(*) from tb_Remark where Name = '备份之后'"), db);
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 1);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("safety"));
    }

    // A missing folder opens nothing. An existing one is opened with no message, and without a
    // file manager a tip shows its path instead.
    void openFolderWhenItExists()
    {
        TestEnvironment env;
        DatabaseBackup::openFolder();
        QVERIFY(env.dialogs.openedFolders.isEmpty());
        QVERIFY(QDir().mkpath(m_folder));
        DatabaseBackup::openFolder();
        QCOMPARE(env.dialogs.openedFolders, QStringList{m_folder});
        QVERIFY(env.dialogs.shown.isEmpty());

        // No file manager: the folder's path is shown instead.
        env.dialogs.fileManagerAvailable = false;
        DatabaseBackup::openFolder();
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Tip).size(), 1);
        QVERIFY(env.dialogs.texts(Dialogs::Kind::Tip).constFirst().contains(m_folder));
    }

    // After five replacements only the newest three safety copies remain beside Data.mdb.
    void onlyTheNewestThreeSafetyCopiesAreKept()
    {
        TestEnvironment env;
        const QString backup = DatabaseBackup::backup();
        QVERIFY(!backup.isEmpty());
        QStringList safetyCopies;
        for (int second = 0; second < 5; ++second) {
            // second / 2 gives times 0, 0, 1, 1, 2 for runs 0 to 4, so run 1 collides with run 0
            // at 090000 and gets the -2 suffix.
            Clock::setFixed(QDateTime(QDate(2024, 3, 1), QTime(9, 0, second / 2)));
            QString safety;
            QVERIFY(DatabaseBackup::replaceDatabase(backup, &safety));
            safetyCopies.append(QFileInfo(safety).fileName());
        }
        QCOMPARE(safetyCopies.at(1), QStringLiteral("Data.mdb.before-restore-20240301-090000-2.bak"));
        QStringList kept{QStringLiteral("Data.mdb"), safetyCopies.at(2), safetyCopies.at(3),
                         safetyCopies.at(4)};
        // Sorted because dataFiles returns names in name order.
        kept.sort();
        QCOMPARE(dataFiles(env), kept);
    }

    void leftoversAreCleanedUnlessAtWork()
    {
        TestEnvironment env;
        QVERIFY(QDir().mkpath(m_folder));
        // Interrupted a moment ago, yet nobody holds their locks: they go, whatever their age.
        const QString interrupted = m_folder + QStringLiteral("/Data_2024-01-01-000000.bak.part");
        // A journal left beside an interrupted part file, which must go with it.
        const QString interruptedJournal = interrupted + QStringLiteral("-journal");
        const QString restoring = env.dataFolder() + QStringLiteral("/Data.mdb.restoring");
        // Being written by another copy: its lock is held.
        const QString atWork = m_folder + QStringLiteral("/Data_2024-01-01-000001.bak.part");
        const QString journal = env.dataFolder() + QStringLiteral("/Data.mdb-journal"); // may be needed: kept
        // Killed after making its lock and before writing its process id into it: the empty lock
        // names nobody and nobody holds it.
        const QString killedEarly = m_folder + QStringLiteral("/Data_2024-01-01-000002.bak.part");
        // Opening for writing creates the lock file and leaves it empty.
        QVERIFY(QFile(killedEarly + QStringLiteral(".lock")).open(QIODevice::WriteOnly));
        for (const QString& file :
             {interrupted, interruptedJournal, atWork, restoring, journal, killedEarly}) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        // Held until the test ends, so cleanLeftovers sees atWork as being written and keeps it.
        PartFileLock writer(atWork);
        QVERIFY(writer.lock());
        // Removes the unheld part file with its journal, the .restoring file, and the killed part
        // file with its empty lock. It keeps the held part file and the database journal.
        DatabaseBackup::cleanLeftovers();
        QVERIFY(!QFile::exists(interrupted));
        QVERIFY(!QFile::exists(interruptedJournal));
        QVERIFY(!QFile::exists(restoring));
        QVERIFY(!QFile::exists(killedEarly));
        QVERIFY(!QFile::exists(killedEarly + QStringLiteral(".lock")));
        QVERIFY(QFile::exists(atWork));
        QVERIFY(QFile::exists(journal));
        // cleanLeftovers kept the fake journal, so the test deletes it itself.
        QFile::remove(journal);
    }

    // Survivors are the newest three of 090000–090004 plus a -2 duplicate at 090004. In QDir name
    // order '-' sorts before '.', so 090004-2 comes before 090004.
    void onlyTheNewestThreeServerSafetyDumpsAreKept()
    {
        TestEnvironment env;
        QVERIFY(QDir().mkpath(m_folder));
        QStringList names;
        for (int n = 0; n < 5; ++n)
            names.append(
                QStringLiteral("before-restore-20240301-0900%1.bak").arg(n, 2, 10, QLatin1Char('0')));
        names.append(QStringLiteral("before-restore-20240301-090004-2.bak"));
        for (const QString& name : names) {
            QFile f(m_folder + QLatin1Char('/') + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        DatabaseBackup::cleanLeftovers();
        QCOMPARE(backupFiles(m_folder), (QStringList{QStringLiteral("before-restore-20240301-090003.bak"),
                                                     QStringLiteral("before-restore-20240301-090004-2.bak"),
                                                     QStringLiteral("before-restore-20240301-090004.bak")}));
    }

    /// A file another program holds (its write lock taken, its journal beside the file) is not
    /// damaged: it is never restored over, its journal stays, and the start offers to try again or quit.
    void fileHeldByAnotherProgramIsNeverReplaced()
    {
        TestEnvironment env;
        signInAdministrator();
        const QString backup = DatabaseBackup::backup();
        QVERIFY(!backup.isEmpty());
        // Closes this process's connections before the other writer takes its exclusive lock.
        Database::closeAll();
        const QString database = AppPaths::databasePath();
        OtherWriter other(database);
        QVERIFY(other.pid > 0);
        // Hash taken while the other process holds the lock, to compare after each refused
        // attempt.
        const QByteArray before = hashOf(database);
        QVERIFY(QFile::exists(database + QStringLiteral("-journal")));

        QString safety;
        // Refused, and the problem text names the process id holding the file.
        QVERIFY(!DatabaseBackup::replaceDatabase(backup, &safety));
        QVERIFY2(DatabaseBackup::lastProblem().contains(QString::number(other.pid)),
                 qPrintable(DatabaseBackup::lastProblem()));
        QCOMPARE(hashOf(database), before);
        QVERIFY(QFile::exists(database + QStringLiteral("-journal")));
        QVERIFY(!QFile::exists(database + QStringLiteral(".restoring")));

        // At start: the check waits for the file, then asks to try again or quit; quitting ends the start.
        env.dialogs.confirmAnswers.enqueue(false);
        // The only confirmation is the retry-or-quit question with the holder's pid; it must not
        // offer a restore. Answering No ends the start.
        QVERIFY(!StartupCheck::run());
        QCOMPARE(env.dialogs.confirmations.size(), 1);
        QVERIFY2(env.dialogs.confirmations.constFirst().contains(QString::number(other.pid)) &&
                     env.dialogs.confirmations.constFirst().contains(QStringLiteral("选【是】重试")) &&
                     !env.dialogs.confirmations.constFirst().contains(QStringLiteral("还原数据库？")),
                 qPrintable(env.dialogs.confirmations.constFirst()));
        // A message for the background check's failure says the same, and restores nothing.
        QVERIFY(!StartupCheck::offerRestore(
            DatabaseErrorText::describe(QStringLiteral("database is locked"), 5, database)));
        QCOMPARE(env.dialogs.confirmations.size(), 1);
        QCOMPARE(hashOf(database), before);
        QVERIFY(QFile::exists(database + QStringLiteral("-journal")));
    }

    // The restore offered at start is asked with No as its default, so pressing Enter does not
    // restore.
    void restoreOfferAtStartHasNoAsDefault()
    {
        TestEnvironment env;
        QVERIFY(!DatabaseBackup::backup().isEmpty());
        env.dialogs.confirmAnswers.enqueue(false);
        QVERIFY(!StartupCheck::offerRestore(QStringLiteral("数据库文件已损坏。")));
        QCOMPARE(env.dialogs.defaultNoQuestions.size(), 1);
        QVERIFY(env.dialogs.defaultNoQuestions.constFirst().contains(QStringLiteral("还原数据库")));
    }
};

RECEIPTS_CORE_TEST_MAIN(TestBackup)
#include "test_backup.moc"
