/*
 * Qt Test cases for the automatic backup: when a copy is due at day start, at exit or on catch-up,
 * how each copy is checked, how pruning keeps the newest automatic copies, how the second folder
 * is filled, how a shared backup folder is split between databases, what the backup list and the
 * status line show, and how one server workstation a day dumps. init points DatabaseBackup at a
 * fresh backups folder under one temporary home kept for the whole class, and each test builds its
 * own TestEnvironment, local or server. Clock::setFixed pins the time, so copy names taken from
 * their moment can be compared exactly; cleanup lets the clock run again. Damage is staged by
 * rewriting files directly or through a second QSQLITE connection, and a full or small disk
 * through FileSizeLimit.
 */
#include "core/common/Clock.h"
#include "core/settings/AppPaths.h"
#include "core/settings/IniHelper.h"
#include "core/shell/AutoBackup.h"
#include "core/shell/AutoBackupScheduler.h"
#include "core/shell/BackupCatalog.h"
#include "core/shell/BackupCopyCheck.h"
#include "core/shell/BackupListModel.h"
#include "core/shell/BackupMirror.h"
#include "core/shell/BackupOwner.h"
#include "core/shell/BackupPruner.h"
#include "core/shell/BackupSettings.h"
#include "core/shell/DatabaseBackup.h"
#include "core/shell/LocalSnapshot.h"
#include "core/shell/ServerDump.h"
#include "core/storage/DataFolder.h"
#include "core/storage/Database.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestMain.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Result = AutoBackup::Outcome::Result;

// Writes `bytes` (one byte by default) as the whole file. A failed QVERIFY here only leaves this
// helper, but QTest still marks the calling test as failed.
void touch(const QString& path, const QByteArray& bytes = QByteArray("x"))
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Every moment the tests use falls in March 2026 with zero seconds. The backup names built from
// these moments therefore end in "00", as in Auto_2026-03-02-083000.bak.
QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute, 0));
}

// Each receipt adds one row to tb_ReceiptMain. That row count is what BackupCopyCheck::checkLocal
// compares against the count it is given.
void addReceipt(const TestEnvironment& env, const QString& number)
{
    env.exec(
        QStringLiteral("insert into tb_ReceiptMain (ReceiptNO, TotalMoney) values ('%1', 5)").arg(number));
}

} // namespace

/// The automatic backup: when a copy is taken, its check, the pruning, the second folder and
/// the status text.
class TestAutoBackup : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // Set again by init for every test. Tests that move the program folder read
    // DatabaseBackup::folder() instead of this.
    QString m_folder;

    // The automatic copies in the shared folder as BackupCatalog sees them. The pruning test takes
    // the tail of this list as the newest copies, so it expects oldest-first order.
    QStringList automatic() const { return BackupCatalog::automaticNames(m_folder); }

private Q_SLOTS:
    // The folder is emptied before each test, so counts and names never carry over from an earlier
    // test. m_home itself lives as long as the test object.
    void init()
    {
        m_folder = m_home.path() + QStringLiteral("/backups");
        QDir(m_folder).removeRecursively();
        DatabaseBackup::setFolder(m_folder);
    }
    // Without this, a time fixed in one test would still hold in the next.
    void cleanup() { Clock::reset(); }
    // Points DatabaseBackup back at an empty folder once every test has run.
    void cleanupTestCase() { DatabaseBackup::setFolder(QString()); }

    // In each row, "kept" is what is written to the settings and the test reads it back through
    // copiesKept(). A 0 therefore reads back as 1, so 3 copies keep the newest 1. With 2 copies
    // and 30 kept, mid(max(0, 2 - 30)) keeps both. With 35 copies and 30 kept, the 5 oldest go.
    void pruningKeepsTheNewestAutomaticAndEveryManual_data()
    {
        QTest::addColumn<int>("automaticCopies");
        QTest::addColumn<int>("manualCopies");
        QTest::addColumn<int>("kept");
        QTest::newRow("more than kept") << 35 << 4 << 30;
        QTest::newRow("exactly kept") << 3 << 2 << 3;
        QTest::newRow("fewer than kept") << 2 << 5 << 30;
        QTest::newRow("keep one") << 4 << 1 << 1;
        QTest::newRow("nothing kept means one") << 3 << 1 << 0;
    }
    void pruningKeepsTheNewestAutomaticAndEveryManual()
    {
        QFETCH(int, automaticCopies);
        QFETCH(int, manualCopies);
        QFETCH(int, kept);
        TestEnvironment env(TestEnvironment::Kind::Local);
        QVERIFY(QDir().mkpath(m_folder));
        QString why;
        // The folder is claimed for this database before any copy is written, so the copies count
        // as its own. eachDatabaseKeepsAndPrunesOnlyItsOwnCopies shows that copies from before a
        // folder recorded its database are never pruned.
        QVERIFY2(BackupOwner::claim(m_folder, BackupOwner::currentDatabase(), &why), qPrintable(why));
        // Days out of order, over a month's end: the moment decides, not the order of writing.
        for (int i = 0; i < automaticCopies; ++i) {
            // With 4 copies the day offsets are 0, 3, 2, 1. The added seconds keep names distinct
            // when offsets repeat: with 35 copies, i = 0 and i = 5 both land on offset 0 but
            // differ by 5 seconds.
            const QDateTime moment = at(1, 8).addDays((i * 7) % automaticCopies).addSecs(i);
            touch(QDir(m_folder).filePath(BackupCatalog::automaticName(moment)));
        }
        for (int i = 0; i < manualCopies; ++i)
            touch(m_folder + QStringLiteral("/Data_2020-01-0%1-120000.bak").arg(i + 1));
        // A safety copy from before a restore and an unfinished .part file: neither counts as an
        // automatic copy, and neither is pruned.
        touch(m_folder + QStringLiteral("/before-restore-20200101-120000.bak"));
        touch(m_folder + QStringLiteral("/Auto_2019-01-01-120000.bak.part"));
        const QStringList before = automatic();
        BackupSettings::setCopiesKept(kept);
        const int keep = BackupSettings::copiesKept();
        BackupPruner::prune(m_folder, keep);
        // keep is what the settings hand back, not the row's raw value, so the "nothing kept" row
        // is checked against one copy.
        QCOMPARE(automatic(), before.mid(qMax(0, int(before.size()) - keep)));
        QCOMPARE(QDir(m_folder).entryList({QStringLiteral("Data_*.bak")}, QDir::Files).size(), manualCopies);
        QVERIFY(QFile::exists(m_folder + QStringLiteral("/before-restore-20200101-120000.bak")));
        QVERIFY(QFile::exists(m_folder + QStringLiteral("/Auto_2019-01-01-120000.bak.part")));
    }

    // Trace: 08:30 on day 2 writes the first copy. At 09:00 neither occasion is due. A second
    // receipt makes the 17:00 exit copy due, and 18:00 is not due again until a change log row
    // appears. 07:59 on day 3 is a new day. That makes four copies in all, the 18:00 one written
    // at 462.
    void dayStartCopyOncePerDayAndExitCopyOnlyAfterChanges()
    {
        TestEnvironment env(TestEnvironment::Kind::Local);
        addReceipt(env, QStringLiteral("A1"));
        Clock::setFixed(at(2, 8, 30));
        AutoBackup::Outcome first = AutoBackup::run(AutoBackup::Occasion::DayStart);
        QCOMPARE(first.result, Result::Written);
        QCOMPARE(first.file, m_folder + QStringLiteral("/Auto_2026-03-02-083000.bak"));
        // The second argument is the receipt count the copy must hold: one receipt, A1, at this
        // point.
        QCOMPARE(BackupCopyCheck::checkLocal(first.file, 1), QString());
        // The copy must be owner-only: no read bit for group or others.
        QCOMPARE(QFile::permissions(first.file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());

        Clock::setFixed(at(2, 9));
        QCOMPARE(AutoBackup::run(AutoBackup::Occasion::DayStart).result, Result::NotDue); // today's is there
        QCOMPARE(AutoBackup::run(AutoBackup::Occasion::Exit).result, Result::NotDue);     // nothing changed
        addReceipt(env, QStringLiteral("A2"));
        Clock::setFixed(at(2, 17));
        const AutoBackup::Outcome exit = AutoBackup::run(AutoBackup::Occasion::Exit);
        QCOMPARE(exit.result, Result::Written);
        QCOMPARE(BackupCopyCheck::checkLocal(exit.file, 2), QString());
        Clock::setFixed(at(2, 18));
        // Nothing has changed since the 17:00 copy, so the exit copy is not due.
        QCOMPARE(AutoBackup::run(AutoBackup::Occasion::Exit).result, Result::NotDue);
        // A void changes no count: its change log row tells.
        env.exec(
            QStringLiteral("insert into tb_ChangeLog (LogTime, UserName, Operation) values ('x', 'y', 'z')"));
        // The clock still stands at 18:00. Because 458 wrote nothing, this copy takes the name
        // Auto_2026-03-02-180000.bak without a clash.
        QCOMPARE(AutoBackup::run(AutoBackup::Occasion::Exit).result, Result::Written);

        Clock::setFixed(at(3, 7, 59));
        QCOMPARE(AutoBackup::run(AutoBackup::Occasion::DayStart).result, Result::Written); // a new day
        QCOMPARE(automatic().size(), 4);
        // Hidden files are listed too, so a temporary file that a copy leaves behind is caught
        // whatever its name starts with.
        QVERIFY(QDir(m_folder).entryList({QStringLiteral("*.part*")}, QDir::Files | QDir::Hidden).isEmpty());

        QVERIFY(BackupSettings::setAutoBackupOn(false));
        Clock::setFixed(at(4, 8));
        // With the automatic backup off, even a new day gives Off and writes nothing. The count
        // stays at four.
        QCOMPARE(AutoBackup::run(AutoBackup::Occasion::DayStart).result, Result::Off);
        QCOMPARE(automatic().size(), 4);
    }

    // newestBackup compares the moments of both kinds. The 17:00 automatic copy beats the 09:00
    // manual one, and the 18:00 manual one then beats both.
    void startUpOffersTheNewestCopyOfEitherKind()
    {
        TestEnvironment env(TestEnvironment::Kind::Local);
        Clock::setFixed(at(12, 9));
        const QString manual = DatabaseBackup::backup();
        QVERIFY(!manual.isEmpty());
        Clock::setFixed(at(12, 17));
        const QString automaticCopy = AutoBackup::writeCopy().file;
        QCOMPARE(DatabaseBackup::newestBackup(), automaticCopy);
        Clock::setFixed(at(12, 18));
        const QString later = DatabaseBackup::backup();
        QCOMPARE(DatabaseBackup::newestBackup(), later);
    }

    /// A copy that the settings file cannot note is still a copy, and the outcome says what
    /// could not be noted, so it is told instead of going unnoticed.
    void copyWrittenButNotNotedIsTold()
    {
        TestEnvironment env(TestEnvironment::Kind::Local);
        const QString config = AppPaths::configPath();
        QVERIFY(QFile::remove(config));
        // A directory now stands where the settings file was, so writing the note fails while the
        // copy itself can still be written.
        QVERIFY(QDir().mkpath(config)); // a settings file that cannot be replaced
        const AutoBackup::Outcome outcome = AutoBackup::writeCopy();
        // The directory is removed before the comparisons. A failing QCOMPARE returns at once and
        // would otherwise leave it behind for the rest of the test.
        QVERIFY(QDir(config).removeRecursively());
        QCOMPARE(outcome.result, AutoBackup::Outcome::Result::Written);
        QVERIFY(QFile::exists(outcome.file));
        QVERIFY2(outcome.noteProblem.contains(QStringLiteral("无法在设置文件中记下")),
                 qPrintable(outcome.noteProblem));
    }

    void copyHoldsTheReceiptsOfItsMoment()
    {
        TestEnvironment env(TestEnvironment::Kind::Local);
        for (int i = 0; i < 3; ++i)
            addReceipt(env, QStringLiteral("R%1").arg(i));
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("copy.bak"));
        qint64 receipts = -1;
        QString why;
        // The snapshot reports how many receipts it holds, here the three just added.
        QVERIFY2(LocalSnapshot::write(copy, &receipts, &why), qPrintable(why));
        QCOMPARE(receipts, 3);
        QCOMPARE(BackupCopyCheck::checkLocal(copy, 3), QString());
        // Given a wrong expected count, the check fails and its message quotes both numbers.
        QVERIFY(BackupCopyCheck::checkLocal(copy, 4).contains(
            QStringLiteral("收据数量 3 与复制时的数据库（4）不符")));
        // checkFile checks only the file itself, without a receipt count to compare.
        QCOMPARE(BackupCopyCheck::checkFile(copy), QString());
    }

    // Each row pairs a way of spoiling the copy with text the check's message must contain. An
    // empty file opens in SQLite as a database with no tables, so its message is about missing
    // tables.
    void badCopiesFailTheCheck_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("told");
        QTest::newRow("a table missing") << QStringLiteral("drop") << QStringLiteral("缺少数据表 tb_Remark");
        QTest::newRow("not a database") << QStringLiteral("text") << QStringLiteral("未通过检查");
        QTest::newRow("empty") << QStringLiteral("empty") << QStringLiteral("缺少数据表");
        QTest::newRow("missing") << QStringLiteral("missing") << QStringLiteral("不存在");
    }
    void badCopiesFailTheCheck()
    {
        QFETCH(QString, damage);
        QFETCH(QString, told);
        TestEnvironment env(TestEnvironment::Kind::Local);
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("copy.bak"));
        qint64 receipts = -1;
        QString why;
        QVERIFY2(LocalSnapshot::write(copy, &receipts, &why), qPrintable(why));
        // A table is dropped through a separate named connection, so the copy stays a valid
        // database that lacks one table.
        if (damage == QLatin1String("drop")) {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("damage"));
            db.setDatabaseName(copy);
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("drop table tb_Remark")));
            db.close();
        } else if (damage == QLatin1String("text")) {
            QFile::remove(copy);
            // The file begins with SQLite's header string, so only the check's own reading of the
            // file can reject it.
            touch(copy, QByteArray("SQLite format 3").append('\0').append(QByteArray(5000, 'x')));
        } else if (damage == QLatin1String("empty")) {
            QFile::remove(copy);
            touch(copy, QByteArray());
        } else {
            QFile::remove(copy);
        }
        // The connection object in the drop branch has already gone out of scope here, so removing
        // the named connection leaves no open handle on the copy.
        QSqlDatabase::removeDatabase(QStringLiteral("damage"));
        // -1 is passed as the expected count. None of these messages is about the receipt count.
        const QString problem = BackupCopyCheck::checkLocal(copy, -1);
        QVERIFY2(problem.contains(told), qPrintable(problem));
        // Every failure message names the copy in native separators.
        QVERIFY(problem.contains(QDir::toNativeSeparators(copy)));
    }

    void failureIsToldOnceNamingTheFolder()
    {
        TestEnvironment env(TestEnvironment::Kind::Local);
        QTemporaryDir dir;
        // A plain file stands where a folder of the backup path must go, so the backup folder can
        // never be made.
        touch(dir.filePath(QStringLiteral("not-a-folder")));
        const QString folder = dir.filePath(QStringLiteral("not-a-folder/backups"));
        DatabaseBackup::setFolder(folder);
        Clock::setFixed(at(5, 8));
        {
            AutoBackupScheduler scheduler;
            // start() runs the day-start copy, which fails. wait() lets it finish before the exits
            // are tried.
            scheduler.start();
            scheduler.wait();
            scheduler.runAtExit(); // no change since: nothing more to tell
            scheduler.runAtExit();
        }
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Error).size(), 1);
        const QString told = env.dialogs.texts(Dialogs::Kind::Error).constFirst();
        QVERIFY2(
            told.startsWith(QStringLiteral("自动备份失败，备份目录：") + QDir::toNativeSeparators(folder)),
            qPrintable(told));
    }

    void secondFolderReceivesEachCopyAndCatchesUp()
    {
        TestEnvironment env(TestEnvironment::Kind::Local);
        QTemporaryDir usb;
        const QString second = usb.filePath(QStringLiteral("收据备份"));
        // save makes the second folder, so it is removed right after to stage a disk that is not
        // plugged in.
        QVERIFY(BackupSettings::save(true, 2, second).isEmpty());
        QVERIFY(QDir(second).removeRecursively());
        // The disk is not there: the copy is taken all the same, the second folder is told.
        Clock::setFixed(at(6, 8));
        // Day 6 is written to the backup folder only. The outcome names the unreachable second
        // folder instead of failing the copy.
        AutoBackup::Outcome outcome = AutoBackup::run(AutoBackup::Occasion::DayStart);
        QCOMPARE(outcome.result, Result::Written);
        QCOMPARE(outcome.secondProblem, BackupMirror::unreachableText(second));
        Clock::setFixed(at(7, 8));
        QCOMPARE(AutoBackup::run(AutoBackup::Occasion::DayStart).result, Result::Written);
        // Back again: both copies arrive, whole, under their own names.
        QVERIFY(QDir().mkpath(second));
        // CatchUp finds no new copy due, yet it copies both missing copies to the second folder.
        // secondProblem is then empty.
        outcome = AutoBackup::run(AutoBackup::Occasion::CatchUp);
        QCOMPARE(outcome.result, Result::NotDue);
        QCOMPARE(outcome.secondProblem, QString());
        // The second folder ends up with the same automatic names as the backup folder.
        QCOMPARE(BackupCatalog::automaticNames(second), automatic());
        for (const QString& name : BackupCatalog::automaticNames(second))
            QCOMPARE(BackupCopyCheck::checkFile(QDir(second).filePath(name)), QString());
        // Pruned there as here.
        Clock::setFixed(at(8, 8));
        // Day 8 makes three copies while two are kept. Both folders drop the day 6 copy and end
        // with the same two names.
        QCOMPARE(AutoBackup::run(AutoBackup::Occasion::DayStart).result, Result::Written);
        QCOMPARE(automatic().size(), 2);
        QCOMPARE(BackupCatalog::automaticNames(second), automatic());
    }

    /// The day's note on the second folder is remembered in the settings file; when that cannot
    /// be written the operator is told why, once, and the note still shows.
    void secondFolderNoteThatCannotBeRememberedIsTold()
    {
        TestEnvironment env(TestEnvironment::Kind::Local);
        QTemporaryDir usb;
        // The folder's parent does not exist, which stages an unplugged disk.
        QVERIFY(BackupSettings::setSecondFolder(usb.filePath(QStringLiteral("拔下的U盘/收据备份"))));
        Clock::setFixed(at(6, 8));
        AutoBackupScheduler scheduler;
        scheduler.start();
        scheduler.wait();
        QVERIFY(scheduler.statusText().contains(QStringLiteral("无法访问")));
        // The unreachable second folder shows only in the status text, not in an error dialog.
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Error).size(), 0);
        Clock::setFixed(at(7, 8));
        {
            // A 16-byte file size limit means the settings file cannot be rewritten. The limit is
            // lifted when this block ends, before the checks below.
            FileSizeLimit fullDisk(16); // the settings file can be read, not written again
            if (!fullDisk.active())
                QSKIP("setrlimit(RLIMIT_FSIZE) is not allowed here, so a full disk cannot be staged");
            // The day 7 exit tries to note the second folder again. That note cannot be saved, and
            // the failure is told in the one error dialog checked below.
            scheduler.runAtExit();
        }
        QVERIFY(scheduler.statusText().contains(QStringLiteral("无法访问")));
        const QStringList told = env.dialogs.texts(Dialogs::Kind::Error);
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.constFirst().startsWith(QStringLiteral("设置“SecondFolderToldOn”未能保存到设置文件")),
                 qPrintable(told.constFirst()));
    }

    // The placeholders stand for paths known only at run time and are swapped in by the test.
    // "<folder>" becomes the backup folder with a trailing slash, which must still be seen as the
    // backup folder itself.
    void settingsAreCheckedBeforeWriting_data()
    {
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("told");
        QTest::newRow("relative") << QStringLiteral("backups") << QStringLiteral("须是完整路径");
        QTest::newRow("the backup folder")
            << QStringLiteral("<folder>") << QStringLiteral("不能就是备份目录");
        QTest::newRow("a disk that is not there")
            << QStringLiteral("<home>/media/U盘/收据备份")
            << QStringLiteral("所在的文件夹 <home>/media/U盘 也不存在（U 盘或网络共享没有连接？）");
        QTest::newRow("a file") << QStringLiteral("<home>/a-file")
                                << QStringLiteral("是一个文件，不是文件夹");
    }
    void settingsAreCheckedBeforeWriting()
    {
        QFETCH(QString, second);
        QFETCH(QString, told);
        TestEnvironment env(TestEnvironment::Kind::Local);
        touch(m_home.filePath(QStringLiteral("a-file")));
        second.replace(QStringLiteral("<folder>"), m_folder + QLatin1Char('/'));
        second.replace(QStringLiteral("<home>"), m_home.path());
        told.replace(QStringLiteral("<home>"), m_home.path());
        // save(false, 7, ...) would turn the automatic backup off and keep 7 copies if it wrote
        // anything. The checks after it prove it wrote nothing.
        const QString problem = BackupSettings::save(false, 7, second);
        QVERIFY2(problem.contains(told), qPrintable(problem));
        // Checking the settings never makes the missing parent folders.
        QVERIFY(!QFileInfo::exists(m_home.filePath(QStringLiteral("media"))));
        QCOMPARE(BackupSettings::autoBackupOn(), true); // nothing written
        QCOMPARE(BackupSettings::copiesKept(), BackupSettings::kDefaultKept);
    }

    /// A second folder whose disk is there but that is not made yet is made when saved, owner-only.
    void secondFolderIsMadeWhenItsParentIsThere()
    {
        TestEnvironment env(TestEnvironment::Kind::Local);
        const QString second = m_home.filePath(QStringLiteral("新的收据备份"));
        QDir(second).removeRecursively();
        // An empty answer means saved. The missing folder is then made, and the checks below show
        // its group and other read bits are off.
        QCOMPARE(BackupSettings::save(true, 5, second), QString());
        QVERIFY(QFileInfo(second).isDir());
        QCOMPARE(BackupSettings::secondFolder(), second);
        QCOMPARE(QFile::permissions(second) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
    }

    /// An installed data folder and a portable copy in one account share the home folder's backup
    /// folder: neither lists the other's copies, neither's settings prune the other's, and copies
    /// from before the folder recorded its database are listed but never pruned.
    void eachDatabaseKeepsAndPrunesOnlyItsOwnCopies()
    {
        TestEnvironment env(TestEnvironment::Kind::Local);
        QVERIFY(QDir().mkpath(m_folder));
        // This copy sits in the folder before the installed database records it, so it is never
        // pruned. The list shows it as of unknown source.
        const QString earlier = QStringLiteral("Auto_2026-02-01-080000.bak");
        touch(QDir(m_folder).filePath(earlier));
        for (int day = 1; day <= 3; ++day) {
            Clock::setFixed(at(day, 8));
            QCOMPARE(AutoBackup::run(AutoBackup::Occasion::DayStart).result, Result::Written);
        }
        QCOMPARE(DatabaseBackup::folder(), m_folder);
        const QStringList copiesOfInstalled = automatic();
        // The earlier copy and days 1 to 3.
        QCOMPARE(copiesOfInstalled.size(), 4);

        // The portable copy keeps two: its copies go into a folder of its own.
        QTemporaryDir portable;
        // closeAll drops the open connections before the program folder moves, so the next access
        // opens the portable database.
        DataFolder::prepare(portable.path(), TestEnvironment::shippedDataFolder());
        Database::closeAll();
        AppPaths::setProgramFolder(portable.path());
        QVERIFY(BackupSettings::setCopiesKept(2));
        // Days 4 to 7 write four copies and two are kept, so only days 6 and 7 are left.
        for (int day = 4; day <= 7; ++day) {
            Clock::setFixed(at(day, 8));
            QCOMPARE(AutoBackup::run(AutoBackup::Occasion::DayStart).result, Result::Written);
        }
        const QString portableFolder = DatabaseBackup::folder();
        QCOMPARE(portableFolder,
                 QDir(m_folder).filePath(BackupOwner::ownFolderName(BackupOwner::currentDatabase())));
        QCOMPARE(BackupCatalog::automaticNames(portableFolder),
                 (QStringList{QStringLiteral("Auto_2026-03-06-080000.bak"),
                              QStringLiteral("Auto_2026-03-07-080000.bak")}));
        // The portable database's pruning leaves the installed database's copies as they were.
        QCOMPARE(automatic(), copiesOfInstalled);
        BackupListModel portableList;
        portableList.reload(DatabaseBackup::folder());
        // The portable list shows only its own folder's two copies.
        QCOMPARE(portableList.rowCount(), 2);
        // Closed again before switching back, for the same reason as at 701.
        Database::closeAll();

        // Back in the installed database with one copy kept: its own recorded copies are pruned,
        // the earlier one stays and is listed as of unknown source.
        AppPaths::setProgramFolder(env.programFolder());
        QVERIFY(BackupSettings::setCopiesKept(1));
        Clock::setFixed(at(8, 8));
        QCOMPARE(AutoBackup::run(AutoBackup::Occasion::DayStart).result, Result::Written);
        // With one kept, days 1 to 3 are pruned and day 8 stays, next to the unrecorded earlier
        // copy.
        QCOMPARE(automatic(), (QStringList{earlier, QStringLiteral("Auto_2026-03-08-080000.bak")}));
        // The portable folder's two copies are not touched.
        QCOMPARE(BackupCatalog::automaticNames(portableFolder).size(), 2);
        BackupListModel installedList;
        installedList.reload(DatabaseBackup::folder());
        QCOMPARE(installedList.rowCount(), 2);
        // The list shows the newest copy first: row 0 is day 8, this database's own copy, and row
        // 1 is the earlier one.
        QCOMPARE(installedList.index(0, BackupListModel::DatabaseColumn).data().toString(),
                 BackupListModel::kOwnText);
        QCOMPARE(installedList.index(1, BackupListModel::DatabaseColumn).data().toString(),
                 BackupListModel::kEarlierText);
    }

    /// A folder recorded for another database between choosing it and writing into it is never
    /// written into: the copy is refused with the reason, and the next one goes to its own folder.
    void folderTakenMeanwhileIsNotWrittenInto()
    {
        TestEnvironment env(TestEnvironment::Kind::Local);
        QVERIFY(QDir().mkpath(m_folder));
        const QString other = QStringLiteral("本机数据库 /另一个/Data.mdb");
        QString why;
        QVERIFY(BackupOwner::claim(m_folder, other, &why));
        // The folder now records another database, so claiming it for this one fails, and the
        // reason names that database.
        QVERIFY(!BackupOwner::claim(m_folder, BackupOwner::currentDatabase(), &why));
        QVERIFY2(why.contains(other), qPrintable(why));
        // Claiming again for the database already recorded succeeds.
        QVERIFY(BackupOwner::claim(m_folder, other, &why));
        Clock::setFixed(at(9, 8));
        // The copy still counts as written, but it goes into this database's own subfolder, as the
        // check below shows.
        const AutoBackup::Outcome outcome = AutoBackup::run(AutoBackup::Occasion::DayStart);
        QCOMPARE(outcome.result, Result::Written);
        QCOMPARE(QFileInfo(outcome.file).absolutePath(),
                 QDir(m_folder).filePath(BackupOwner::ownFolderName(BackupOwner::currentDatabase())));
        QVERIFY(automatic().isEmpty());
    }

    /// The second folder, shared by two databases or on a small disk: the newest good copies
    /// arrive first, a copy that fails its check is neither copied nor counted.
    void secondFolderTakesTheNewestGoodCopiesFirst()
    {
        TestEnvironment env(TestEnvironment::Kind::Local);
        QTemporaryDir usb;
        // Each day adds a receipt first, so the four copies differ and each passes its check with
        // its own count.
        for (int day = 1; day <= 4; ++day) {
            Clock::setFixed(at(day, 8));
            addReceipt(env, QStringLiteral("M%1").arg(day));
            QCOMPARE(AutoBackup::run(AutoBackup::Occasion::DayStart).result, Result::Written);
        }
        // The newest copy was damaged after it was written; the oldest is far larger than the rest.
        const QStringList copies = automatic();
        QFile damaged(QDir(m_folder).filePath(copies.constLast()));
        QVERIFY(damaged.open(QIODevice::ReadWrite));
        QVERIFY(damaged.seek(100));
        // 2000 bytes from offset 100 are overwritten, so the newest copy fails its check.
        QVERIFY(damaged.write(QByteArray(2000, '\x5a')) == 2000);
        damaged.close();
        const QString oldest = QDir(m_folder).filePath(copies.constFirst());
        {
            QFile big(oldest);
            QVERIFY(big.open(QIODevice::Append));
            // One MiB of zeros appended to the oldest copy makes it the only file too large for
            // the limit set below.
            QVERIFY(big.write(QByteArray(1 << 20, '\0')) == 1 << 20);
        }
        // One byte short of the oldest copy, so every other copy still fits.
        const qint64 limit = QFileInfo(oldest).size() - 1;
        QString why;
        bool mirrored = true;
        {
            FileSizeLimit smallDisk(limit); // the oldest copy cannot be written there
            if (!smallDisk.active())
                QSKIP("setrlimit(RLIMIT_FSIZE) is not allowed here, so a small disk cannot be staged");
            // Three copies are wanted. The newest copy is skipped as damaged, days 3 and 2 arrive,
            // and the oldest copy fails to write, so catchUp returns false.
            mirrored = BackupMirror::catchUp(m_folder, usb.path(), 3, &why);
        }
        QVERIFY(!mirrored);
        const QStringList arrived = BackupCatalog::automaticNames(usb.path());
        QCOMPARE(arrived, (QStringList{copies.at(1), copies.at(2)}));
        // With room again: the good ones are there, the damaged one is named and left out.
        why.clear();
        // With no limit, the oldest copy arrives too. The result is still false because of the
        // damaged copy, and why names it.
        QVERIFY(!BackupMirror::catchUp(m_folder, usb.path(), 3, &why));
        QCOMPARE(why, BackupMirror::failedCheckText({copies.constLast()}));
        // The second folder now holds the three good copies and not the damaged one.
        QCOMPARE(BackupCatalog::automaticNames(usb.path()), copies.mid(0, 3));
    }

    /// The clock set back: a copy dated after now is never taken for the last one, and is told.
    void copyFromTheFutureIsToldAsSuch()
    {
        TestEnvironment env(TestEnvironment::Kind::Local);
        Clock::setFixed(at(20, 8));
        QCOMPARE(AutoBackup::run(AutoBackup::Occasion::DayStart).result, Result::Written);
        Clock::setFixed(at(12, 8)); // eight days back
        AutoBackupScheduler scheduler;
        const AutoBackupScheduler::LastCopy last = AutoBackupScheduler::lastCopy();
        // The only copy is dated after now, so no last copy is known. Its moment shows up as
        // future instead.
        QVERIFY(!last.moment.isValid());
        QCOMPARE(last.future, at(20, 8));
        // The status text is the one for no copy, followed by the note about the future copy.
        QCOMPARE(scheduler.statusText(),
                 AutoBackupScheduler::statusTextFor({}) + AutoBackupScheduler::futureText(at(20, 8)));
        QVERIFY(scheduler.warning());
        // The day 20 copy does not count as today's, so day 12 gets a copy of its own.
        QCOMPARE(AutoBackup::run(AutoBackup::Occasion::DayStart).result, Result::Written); // not today's
        QCOMPARE(AutoBackupScheduler::lastCopy().moment, at(12, 8));
    }

    /// The list tells why a copy failed its check.
    void failedCopiesSayWhy_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("shown");
        QTest::newRow("not a database") << QStringLiteral("text") << QStringLiteral("未通过：不是数据库备份");
        QTest::newRow("a table missing")
            << QStringLiteral("drop") << QStringLiteral("未通过：缺少数据表 tb_Remark");
        QTest::newRow("a damaged page") << QStringLiteral("page") << QStringLiteral("未通过：完整性检查");
    }
    void failedCopiesSayWhy()
    {
        QFETCH(QString, damage);
        QFETCH(QString, shown);
        TestEnvironment env(TestEnvironment::Kind::Local);
        // 200 receipts make the copy several pages long. The page branch needs more than four
        // pages of 4096 bytes.
        for (int i = 0; i < 200; ++i)
            addReceipt(env, QStringLiteral("P%1").arg(i));
        Clock::setFixed(at(21, 8));
        const QString copy = AutoBackup::writeCopy().file;
        QVERIFY(!copy.isEmpty());
        if (damage == QLatin1String("text")) {
            QFile::remove(copy);
            touch(copy, QByteArray("a letter, not a database"));
        } else if (damage == QLatin1String("drop")) {
            {
                QSqlDatabase db =
                    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("damage"));
                db.setDatabaseName(copy);
                QVERIFY(db.open());
                QVERIFY(QSqlQuery(db).exec(QStringLiteral("drop table tb_Remark")));
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("damage"));
        } else {
            // A page of the receipts' table overwritten: the file still opens.
            QFile file(copy);
            QVERIFY(file.open(QIODevice::ReadWrite));
            const qint64 pages = file.size() / 4096;
            QVERIFY(pages > 4);
            // The next-to-last page is overwritten with a repeated byte. The header and table list
            // stay intact, so only the integrity check notices.
            QVERIFY(file.seek((pages - 2) * 4096));
            QVERIFY(file.write(QByteArray(4096, '\x7f')) == 4096);
        }
        BackupListModel model;
        model.reload(m_folder);
        // The checks run in the background. The test waits for them before reading the check
        // column.
        model.waitForChecks();
        // Row 0 is the only copy in the folder.
        const QString text = model.index(0, BackupListModel::CheckColumn).data().toString();
        QVERIFY2(text.startsWith(shown), qPrintable(text));
    }

    void statusTextAndWarning_data()
    {
        QTest::addColumn<QDateTime>("lastCopy");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("stale");
        // now is 00:10 on day 20. Exactly seven days back is still fresh, seven days and a minute
        // is stale, and no copy at all is stale too.
        const QDateTime now = at(20, 0, 10);
        QTest::newRow("none") << QDateTime() << QStringLiteral("上次备份：无") << true;
        QTest::newRow("an hour ago") << now.addSecs(-3600) << QStringLiteral("上次备份：2026-03-19 23:10")
                                     << false;
        QTest::newRow("exactly a week")
            << now.addDays(-7) << QStringLiteral("上次备份：2026-03-13 00:10") << false;
        QTest::newRow("a week and a minute")
            << now.addDays(-7).addSecs(-60) << QStringLiteral("上次备份：2026-03-13 00:09") << true;
    }
    void statusTextAndWarning()
    {
        QFETCH(QDateTime, lastCopy);
        QFETCH(QString, text);
        QFETCH(bool, stale);
        // The text gives the moment to the minute, e.g. an hour before now shows 2026-03-19 23:10.
        QCOMPARE(AutoBackupScheduler::statusTextFor(lastCopy), text);
        QCOMPARE(AutoBackupScheduler::isStale(lastCopy, at(20, 0, 10)), stale);
    }

    void listShowsEveryCopyWithItsKindAndCheck()
    {
        TestEnvironment env(TestEnvironment::Kind::Local);
        Clock::setFixed(at(9, 8));
        QCOMPARE(AutoBackup::run(AutoBackup::Occasion::DayStart).result, Result::Written);
        Clock::setFixed(at(9, 10));
        QVERIFY(!DatabaseBackup::backup().isEmpty());
        // A manual-named file that is not a database. It is the oldest of the three, and its 11
        // bytes show as "11 B".
        touch(m_folder + QStringLiteral("/Data_2026-03-01-120000.bak"), QByteArray("no database"));
        BackupListModel model;
        // The tester watches the model's signals and structure while it reloads and while its
        // checks finish.
        QAbstractItemModelTester tester(&model);
        model.reload(m_folder);
        // The row count is known at once, before any check has finished.
        QCOMPARE(model.rowCount(), 3);
        model.waitForChecks();
        const auto cell = [&model](int row, int column) {
            return model.index(row, column).data().toString();
        };
        // Rows run newest first: the 10:00 manual copy, the 08:00 automatic copy, then the 1 March
        // file.
        QCOMPARE(cell(0, BackupListModel::DateColumn), QStringLiteral("2026-03-09 10:00:00"));
        QCOMPARE(cell(0, BackupListModel::KindColumn), QStringLiteral("手动"));
        QCOMPARE(cell(0, BackupListModel::CheckColumn), QStringLiteral("通过"));
        QCOMPARE(cell(1, BackupListModel::KindColumn), QStringLiteral("自动"));
        QCOMPARE(cell(1, BackupListModel::CheckColumn), QStringLiteral("通过"));
        QVERIFY2(cell(2, BackupListModel::CheckColumn).startsWith(QStringLiteral("未通过：不是数据库备份")),
                 qPrintable(cell(2, BackupListModel::CheckColumn)));
        // The tooltip carries the reason the check failed.
        QVERIFY(model.index(2, BackupListModel::CheckColumn)
                    .data(Qt::ToolTipRole)
                    .toString()
                    .contains(QStringLiteral("不是数据库备份")));
        for (int row = 0; row < 3; ++row)
            QCOMPARE(cell(row, BackupListModel::DatabaseColumn), BackupListModel::kOwnText);
        QCOMPARE(cell(2, BackupListModel::SizeColumn), QStringLiteral("11 B"));
    }

    /// Two workstations on one server: the one whose day row goes in first dumps, the other
    /// leaves the day alone; the dump passes pg_restore --list.
    void serverDumpsOnOneWorkstationADay()
    {
        TestEnvironment env(TestEnvironment::Kind::Server);
        Clock::setFixed(at(10, 8));
        // Another workstation already holds day 10, so this one neither dumps at day start nor at
        // exit after a change.
        env.exec(
            QStringLiteral("insert into tb_BackupDay (BackupDay, Computer) values ('2026-03-10', '另一台')"));
        QCOMPARE(AutoBackup::run(AutoBackup::Occasion::DayStart).result, Result::NotDue);
        addReceipt(env, QStringLiteral("S1"));
        QCOMPARE(AutoBackup::run(AutoBackup::Occasion::Exit).result, Result::NotDue); // not this one's day
        QVERIFY(automatic().isEmpty());

        Clock::setFixed(at(11, 8));
        const AutoBackup::Outcome outcome = AutoBackup::run(AutoBackup::Occasion::DayStart);
        QCOMPARE(outcome.result, Result::Written);
        // The dump must be in custom format and hold all twelve tables.
        QVERIFY(ServerDump::isReceiptsDump(outcome.file));
        QCOMPARE(
            env.scalar(QStringLiteral("select Computer from tb_BackupDay where BackupDay = '2026-03-11'")),
            AutoBackup::workstation());
        // The day row is already taken, so a second claim for day 11 fails.
        QVERIFY(!AutoBackup::claimDay(QDate(2026, 3, 11)));
        // Another workstation's dump of the shared database is the last backup on this one too.
        Clock::setFixed(at(15, 9));
        env.exec(QStringLiteral("insert into tb_BackupDay (BackupDay, Computer, TakenAt) "
                                "values ('2026-03-15', '另一台', '2026-03-15 08:05:00')"));
        // The last copy is read from the shared day rows, so another workstation's dump time
        // counts on this one too.
        QCOMPARE(AutoBackupScheduler::lastCopy().moment, at(15, 8, 5));
        AutoBackupScheduler scheduler;
        QCOMPARE(scheduler.statusText(), QStringLiteral("上次备份：2026-03-15 08:05"));
        // The clock goes back to day 11, the day this workstation holds, so a change makes the
        // exit dump due.
        Clock::setFixed(at(11, 17));
        addReceipt(env, QStringLiteral("S2"));
        Clock::setFixed(at(11, 18));
        QCOMPARE(AutoBackup::run(AutoBackup::Occasion::Exit).result, Result::Written); // its own day
    }
};

RECEIPTS_CORE_TEST_MAIN(TestAutoBackup)
#include "test_autobackup.moc"
