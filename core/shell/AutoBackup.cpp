/*
 * Carries out the automatic backup. runOnce decides whether a copy is due, writeCopy writes it,
 * and run adds the server's last shared dump time to the outcome. For the server kind, a day is
 * claimed by inserting a row into tb_BackupDay, which holds one row per day, so the first
 * workstation to insert wins; a failed day-start copy deletes its row again. A copy is written to
 * a locked .part file, synced, checked and renamed. Only after a successful rename is the receipts
 * mark stored, old copies pruned and the second folder updated.
 */
#include "core/shell/AutoBackup.h"

#include "core/common/AppError.h"
#include "core/common/Clock.h"
#include "core/settings/AppPaths.h"
#include "core/settings/IniHelper.h"
#include "core/settings/PrivateFile.h"
#include "core/shell/BackupCatalog.h"
#include "core/shell/BackupCopyCheck.h"
#include "core/shell/BackupFileSteps.h"
#include "core/shell/BackupMirror.h"
#include "core/shell/BackupPruner.h"
#include "core/shell/BackupSettings.h"
#include "core/shell/DatabaseBackup.h"
#include "core/shell/LocalSnapshot.h"
#include "core/shell/PartFileLock.h"
#include "core/shell/ServerDump.h"
#include "core/storage/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSysInfo>

namespace {

// Gives the yyyy-MM-dd text that keys the day in tb_BackupDay. The same form is used in claimDay,
// holdsDay and releaseDay, so their rows match.
QString dayText(const QDate& day)
{
    return day.toString(Qt::ISODate);
}

// Removes the partial copy along with any -journal, -wal or -shm file beside it, so no stale side
// file reaches the next attempt.
void removePartial(const QString& partial)
{
    QFile::remove(partial);
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(partial + QLatin1String(suffix));
}

} // namespace

// The native folder path comes first, then the reason after a \r, the same break that writeCopy's
// own texts use.
QString AutoBackup::failureText(const QString& problem)
{
    return QStringLiteral("自动备份失败，备份目录：%1\r%2")
        .arg(QDir::toNativeSeparators(DatabaseBackup::folder()), problem);
}

QString AutoBackup::workstation()
{
    // Combines the host name with the data folder, so two installs on one computer count as two
    // workstations in tb_BackupDay.
    return QSysInfo::machineHostName() + QLatin1Char(' ') + QDir::toNativeSeparators(AppPaths::dataFolder());
}

// Produces count/highest ID/total, followed by the highest change log ID, for example
// 3/17/250.5/40. Adding a receipt, changing a total or adding a change log row alters the text. A
// failed query simply leaves its part out.
QString AutoBackup::receiptsMark()
{
    QSqlQuery q(Database::connection());
    QString mark;
    if (q.exec(QStringLiteral("select count(*), coalesce(max(ID), 0), coalesce(sum(TotalMoney), 0) "
                              "from tb_ReceiptMain")) &&
        q.next())
        mark = QStringLiteral("%1/%2/%3")
                   .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
    // Edits and voids keep the count; each leaves a change log row.
    if (q.exec(QStringLiteral("select coalesce(max(ID), 0) from tb_ChangeLog")) && q.next())
        mark += QLatin1Char('/') + q.value(0).toString();
    return mark;
}

bool AutoBackup::claimDay(const QDate& day)
{
    QSqlQuery q(Database::connection());
    if (!q.prepare(QStringLiteral("insert into tb_BackupDay (BackupDay, Computer, TakenAt) values (?, ?, ?) "
                                  "on conflict (BackupDay) do nothing")))
        return false;
    q.addBindValue(dayText(day));
    q.addBindValue(workstation());
    q.addBindValue(Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    // The insert does nothing when the day already has a row, so only the first caller affects one
    // row and gets true; later callers get 0 rows and false. A failed prepare or exec also gives
    // false.
    return q.exec() && q.numRowsAffected() == 1;
}

bool AutoBackup::holdsDay(const QDate& day)
{
    QSqlQuery q(Database::connection());
    if (!q.prepare(QStringLiteral("select Computer from tb_BackupDay where BackupDay = ?")))
        return false;
    q.addBindValue(dayText(day));
    // True only when the day's row exists and names this workstation. At exit this lets the
    // workstation holding today's day keep writing copies.
    return q.exec() && q.next() && q.value(0).toString() == workstation();
}

QDateTime AutoBackup::lastSharedDump(const QDateTime& now)
{
    try {
        QSqlQuery q(Database::connection());
        // TakenAt is compared and maxed as text. This orders by time because it is always stored
        // as yyyy-MM-dd hh:mm:ss. With no rows, max gives null, which parses to an invalid time.
        if (!q.prepare(QStringLiteral("select max(TakenAt) from tb_BackupDay where TakenAt <= ?")))
            return {};
        q.addBindValue(now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        if (!q.exec() || !q.next())
            return {};
        return QDateTime::fromString(q.value(0).toString(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    } catch (const AppError&) {
        return {}; // the status line then shows this workstation's own copies
    }
}

void AutoBackup::releaseDay(const QDate& day)
{
    // A failed dump gives the day back: the next start, here or elsewhere, tries again.
    QSqlQuery q(Database::connection());
    // Only this workstation's row is deleted, so a day held elsewhere is never given back from
    // here. A failed delete is ignored, and the day stays taken.
    if (q.prepare(QStringLiteral("delete from tb_BackupDay where BackupDay = ? and Computer = ?"))) {
        q.addBindValue(dayText(day));
        q.addBindValue(workstation());
        q.exec();
    }
}

AutoBackup::Outcome AutoBackup::run(Occasion occasion)
{
    Outcome outcome = runOnce(occasion);
    try {
        // Read after runOnce, so a day claimed by this run is included, and one released after a
        // failed copy is not.
        if (Database::kind() == DatabaseKind::Server)
            outcome.sharedDump = lastSharedDump(Clock::now());
    } catch (const AppError&) {
        // Settings that cannot be read were told by the run itself.
    }
    return outcome;
}

AutoBackup::Outcome AutoBackup::runOnce(Occasion occasion)
{
    Outcome outcome;
    if (!BackupSettings::autoBackupOn()) {
        outcome.result = Outcome::Result::Off;
        return outcome;
    }
    try {
        const bool server = Database::kind() == DatabaseKind::Server;
        const QDate today = Clock::today();
        bool due = false;
        if (occasion == Occasion::DayStart) {
            // Day start: on the server the copy is due only for the workstation that claims today;
            // locally it is due unless the folder already holds today's automatic copy.
            due = server ? claimDay(today) : !BackupCatalog::hasAutomaticOf(DatabaseBackup::folder(), today);
        } else if (occasion == Occasion::Exit) {
            // Exit: due only when the receipts changed since the stored mark, and on the server
            // only when this workstation claims or already holds today. CatchUp never sets due.
            due = receiptsMark() != BackupSettings::lastCopyMark() &&
                  (!server || claimDay(today) || holdsDay(today));
        }
        if (due) {
            outcome = writeCopy();
            // Only a day-start claim is given back on failure; the day stays taken after a failed
            // exit copy.
            if (server && occasion == Occasion::DayStart && outcome.result == Outcome::Result::Failed)
                releaseDay(today);
            return outcome;
        }
    } catch (const AppError& e) {
        // An error while deciding fails the run and returns before the second-folder catch-up.
        outcome.result = Outcome::Result::Failed;
        outcome.problem = failureText(e.message());
        return outcome;
    }
    // Reached when no copy was due, CatchUp included. The result stays NotDue, and only the second
    // folder is brought up to date.
    const QString folder = DatabaseBackup::folder();
    BackupMirror::catchUp(folder, BackupSettings::secondFolder(), BackupSettings::copiesKept(),
                          &outcome.secondProblem);
    return outcome;
}

AutoBackup::Outcome AutoBackup::writeCopy()
{
    Outcome outcome;
    outcome.result = Outcome::Result::Failed;
    QString why;
    const QString folder = DatabaseBackup::folder();
    if (!DatabaseBackup::makeOwnFolder(folder, &why)) {
        outcome.problem = failureText(why);
        return outcome;
    }
    const QString target = QDir(folder).filePath(BackupCatalog::automaticName(Clock::now()));
    // The name comes from the current time. An existing file of that name is reported as an error
    // rather than overwritten.
    if (QFileInfo::exists(target)) {
        outcome.problem =
            failureText(QStringLiteral("备份文件 %1 已存在。").arg(QDir::toNativeSeparators(target)));
        return outcome;
    }
    const QString partial = target + QStringLiteral(".part");
    PartFileLock writing(partial);
    if (!writing.lock()) {
        outcome.problem =
            failureText(QStringLiteral("另一个备份正在写入 %1。").arg(QDir::toNativeSeparators(partial)));
        return outcome;
    }
    removePartial(partial); // a leftover of an interrupted copy: its lock was free
    // The mark is read before the copy starts. Receipts saved during the copy therefore differ
    // from it, and the next exit copy becomes due.
    const QString mark = receiptsMark();
    // Stays -1 unless LocalSnapshot fills it in; it is then passed to checkLocal.
    qint64 receipts = -1;
    const bool server = Database::kind() == DatabaseKind::Server;
    bool written = PrivateFile::createEmpty(partial, &why);
    // Each step runs only if the previous one succeeded, so why holds the reason from the first
    // step that failed.
    written = written &&
              (server ? ServerDump::dump(partial, &why) : LocalSnapshot::write(partial, &receipts, &why));
    written = written && BackupFileSteps::syncFile(partial, &why);
    if (written) {
        // A copy that fails its check never gets a backup name.
        why = server ? BackupCopyCheck::checkServer(partial) : BackupCopyCheck::checkLocal(partial, receipts);
        written = why.isEmpty();
        if (!written)
            why += QStringLiteral("\r这份备份已删除。");
    }
    written = written && BackupFileSteps::renameNew(partial, target, &why);
    // Any failure up to this point, the rename included, removes the partial files and reports the
    // reason.
    if (!written) {
        removePartial(partial);
        outcome.problem = failureText(why);
        return outcome;
    }
    removePartial(partial); // the journal the engine may leave beside it
    outcome.result = Outcome::Result::Written;
    outcome.file = target;
    // The outcome stays Written even when the mark cannot be saved; noteProblem is reported
    // separately.
    if (!BackupSettings::setLastCopyMark(mark))
        outcome.noteProblem = QStringLiteral("自动备份已写好，但无法在设置文件中记下它：%1\r"
                                             "下次退出时可能会再备份一次。")
                                  .arg(LastIniWriteError());
    const int kept = BackupSettings::copiesKept();
    // Pruning runs after the write, so the new copy counts among those kept, and the second folder
    // is given the same count.
    BackupPruner::prune(folder, kept);
    BackupMirror::catchUp(folder, BackupSettings::secondFolder(), kept, &outcome.secondProblem);
    return outcome;
}
