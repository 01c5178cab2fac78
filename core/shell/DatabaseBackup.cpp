#include "core/shell/DatabaseBackup.h"

#include "core/common/AppError.h"
#include "core/common/Clock.h"
#include "core/common/Dialogs.h"
#include "core/settings/AppPaths.h"
#include "core/settings/PrivateFile.h"
#include "core/settings/SafeFileWriter.h"
#include "core/shell/BackupCatalog.h"
#include "core/shell/BackupFileSteps.h"
#include "core/shell/BackupOwner.h"
#include "core/shell/PartFileLock.h"
#include "core/shell/ServerDump.h"
#include "core/storage/ChangeLog.h"
#include "core/storage/DataFolder.h"
#include "core/storage/Database.h"
#include "core/storage/DatabaseErrorText.h"
#include "core/storage/DatabaseFileLock.h"
#include "core/storage/SqliteFile.h"
#include "core/users/Session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>

namespace {

QString& folderOverride()
{
    static QString folder;
    return folder;
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

/// Temporary settings files of a write cut short; a younger one may belong to a copy at work.
void removeStaleTemporarySettings()
{
    const QDateTime limit = QDateTime::currentDateTime().addSecs(-10 * 60);
    const QFileInfoList found = QDir(AppPaths::dataFolder())
                                    .entryInfoList({SafeFileWriter::temporaryPattern(AppPaths::configPath())},
                                                   QDir::Files | QDir::Hidden);
    for (const QFileInfo& file : found) {
        if (file.lastModified() < limit)
            QFile::remove(file.absoluteFilePath());
    }
}

bool renameOver(const QString& from, const QString& to)
{
    return SafeFileWriter::renameOver(from, to);
}

QString safetyCopyPrefix()
{
    return QFileInfo(AppPaths::databasePath()).fileName() + QStringLiteral(".before-restore-");
}

/// Keeps the newest `kept` of the files "<prefix>yyyyMMdd-hhmmss[-n].bak" in `dir` (with
/// what lies beside each, such as a journal moved aside with it).
void keepNewest(const QDir& dir, const QString& prefix, int kept)
{
    QStringList copies = dir.entryList({prefix + QStringLiteral("*.bak")}, QDir::Files, QDir::Name);
    // Ordered by the moment, then by n.
    const auto order = [&prefix](const QString& name) {
        const QStringList parts = name.mid(prefix.size()).chopped(4).split(u'-');
        return std::make_pair(parts.mid(0, 2).join(u'-'), parts.size() > 2 ? parts.at(2).toInt() : 1);
    };
    std::sort(copies.begin(), copies.end(),
              [&order](const QString& a, const QString& b) { return order(a) < order(b); });
    while (copies.size() > kept) {
        const QString oldest = dir.filePath(copies.takeFirst());
        QFile::remove(oldest);
        for (const char* suffix : {"-journal", "-wal", "-shm"})
            QFile::remove(oldest + QLatin1String(suffix));
    }
}

void keepNewestSafetyCopies(int kept)
{
    keepNewest(QDir(AppPaths::dataFolder()), safetyCopyPrefix(), kept);
}

QString serverSafetyPrefix()
{
    return QStringLiteral("before-restore-");
}

/// A name "<base>yyyyMMdd-hhmmss[-n].bak" for the moment that no file carries yet.
QString freshSafetyName(const QString& base)
{
    const QString moment = Clock::now().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString name = base + moment + QStringLiteral(".bak");
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = base + moment + QStringLiteral("-%1.bak").arg(n);
    return name;
}

/// A consistent copy of the local file made by the database itself, into the empty `target`.
bool writeLocalCopy(const QString& target, QString* why)
{
    try {
        QSqlQuery query(Database::connection());
        if (query.prepare(QStringLiteral("VACUUM INTO ?"))) {
            query.addBindValue(target);
            if (query.exec())
                return true;
        }
        const QString cause = DatabaseErrorText::causeOf(query.lastError());
        *why = QStringLiteral("无法把数据库复制到备份文件 %1%2。\n详细信息：%3")
                   .arg(native(target), cause.isEmpty() ? QString() : QStringLiteral("：") + cause,
                        query.lastError().text().trimmed());
        return false;
    } catch (const AppError& e) {
        *why = e.message();
        return false;
    }
}

QString& lastProblem()
{
    static QString problem;
    return problem;
}

} // namespace

QString DatabaseBackup::lastProblem()
{
    return ::lastProblem();
}

bool DatabaseBackup::replaceServerDatabase(const QString& source, QString* safetyCopy)
{
    if (!ServerDump::isReceiptsDump(source)) {
        ::lastProblem() = QStringLiteral("所选文件 %1 不是本程序的服务器数据库备份。").arg(native(source));
        return false;
    }
    // The database as it was goes into a dump of its own first, so a restore can be undone.
    const QString dir = folder();
    if (!makeOwnFolder(dir, &::lastProblem()))
        return false;
    cleanLeftovers();
    const QString safety = freshSafetyName(dir + QLatin1Char('/') + serverSafetyPrefix());
    const QString partial = safety + QStringLiteral(".part");
    PartFileLock writing(partial);
    if (!writing.lock()) {
        ::lastProblem() = QStringLiteral("另一个还原正在写入 %1，请稍后再试。").arg(native(partial));
        return false;
    }
    if (!PrivateFile::createEmpty(partial, &::lastProblem()))
        return false;
    if (!ServerDump::dump(partial, &::lastProblem()) ||
        !BackupFileSteps::renameNew(partial, safety, &::lastProblem())) {
        QFile::remove(partial);
        return false;
    }
    keepNewest(QDir(dir), serverSafetyPrefix(), kSafetyCopiesKept);
    if (!ServerDump::restore(source, &::lastProblem()))
        return false;
    if (safetyCopy)
        *safetyCopy = safety;
    return true;
}

QString DatabaseBackup::defaultFolder()
{
    // A folder named on the command line (a network share, a test's folder) keeps its backups
    // with it; the portable and the per-user folder keep them where the user looks for them.
    if (AppPaths::dataFolderKind() == AppPaths::DataFolderKind::Chosen)
        return AppPaths::dataFolder() + QStringLiteral("/澄川收据通数据库备份");
    return QDir::homePath() + QStringLiteral("/澄川收据通数据库备份");
}

QString DatabaseBackup::baseFolder()
{
    return folderOverride().isEmpty() ? defaultFolder() : folderOverride();
}

QString DatabaseBackup::folder()
{
    const QString base = baseFolder();
    try {
        return BackupOwner::folderFor(base, BackupOwner::currentDatabase());
    } catch (const AppError&) {
        return base; // unreadable server settings: no copy can be made or restored anyway
    }
}

bool DatabaseBackup::makeOwnFolder(const QString& dir, QString* why)
{
    try {
        return BackupFileSteps::makeFolder(dir, why) &&
               BackupOwner::claim(dir, BackupOwner::currentDatabase(), why);
    } catch (const AppError& e) {
        *why = e.message();
        return false;
    }
}

void DatabaseBackup::setFolder(const QString& folder)
{
    folderOverride() = folder;
}

QString DatabaseBackup::backupFileName(const QDateTime& moment)
{
    return folder() + QStringLiteral("/Data_") + moment.toString(QStringLiteral("yyyy-MM-dd-hhmmss")) +
           QStringLiteral(".bak");
}

QString DatabaseBackup::backup()
{
    QString& why = ::lastProblem();
    why.clear();
    const QString dir = folder();
    if (!makeOwnFolder(dir, &why))
        return {};
    cleanLeftovers();
    const QString target = backupFileName(Clock::now());
    if (QFileInfo::exists(target)) {
        why = QStringLiteral("备份文件 %1 已存在（这一秒内已备份过），请稍后再试。").arg(native(target));
        return {};
    }
    // Written under a passing name first, readable by its owner only from the start (it holds
    // password hashes), so a failed copy never leaves a half backup behind.
    const QString partial = target + QStringLiteral(".part");
    PartFileLock writing(partial);
    if (!writing.lock()) {
        why = QStringLiteral("另一个备份正在写入 %1，请稍后再试。").arg(native(partial));
        return {};
    }
    QFile::remove(partial); // a leftover of an interrupted backup: its lock was free
    if (!PrivateFile::createEmpty(partial, &why))
        return {};
    const bool copied = Database::kind() == DatabaseKind::Server ? ServerDump::dump(partial, &why)
                                                                 : writeLocalCopy(partial, &why);
    if (!copied || !BackupFileSteps::syncFile(partial, &why) ||
        !BackupFileSteps::renameNew(partial, target, &why)) {
        QFile::remove(partial);
        return {};
    }
    return target;
}

bool DatabaseBackup::isReceiptsDatabase(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return false;
    const QString name = QStringLiteral("receipts-restore-check");
    bool good = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        SqliteFile::configure(db, path, SqliteFile::Access::ReadOnly, SqliteFile::Locks::Fail);
        if (db.open()) {
            QSqlQuery check(db);
            const bool intact = check.exec(QStringLiteral("PRAGMA integrity_check")) && check.next() &&
                                check.value(0).toString() == QLatin1String("ok");
            QStringList tables;
            QSqlQuery list(db);
            if (intact &&
                list.exec(QStringLiteral("select lower(name) from sqlite_master where type = 'table'"))) {
                while (list.next())
                    tables.append(list.value(0).toString());
            }
            good = intact;
            for (const QString& table : DataFolder::tableNames())
                good = good && tables.contains(table.toLower());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return good;
}

bool DatabaseBackup::replaceDatabase(const QString& source, QString* safetyCopy)
{
    QString& why = ::lastProblem();
    why.clear();
    if (Database::kind() == DatabaseKind::Server)
        return replaceServerDatabase(source, safetyCopy);
    if (!isReceiptsDatabase(source)) {
        why = QStringLiteral("所选文件 %1 不是本程序可用的数据库（已损坏，或不是数据库备份）。")
                  .arg(native(source));
        return false;
    }
    const QString dbPath = AppPaths::databasePath();
    const QString incoming = dbPath + QStringLiteral(".restoring");
    PartFileLock writing(incoming);
    if (!writing.lock()) {
        why = QStringLiteral("另一个还原正在进行（%1），请稍后再试。").arg(native(incoming));
        return false;
    }
    QFile::remove(incoming); // a leftover of an interrupted restore: its lock was free
    if (!PrivateFile::copy(source, incoming, &why))
        return false;
    if (!isReceiptsDatabase(incoming)) {
        QFile::remove(incoming);
        why = QStringLiteral("复制到 %1 的备份未通过检查。").arg(native(incoming));
        return false;
    }

    Database::closeAll();
    // Held until the new file is in place: no other program is in the middle of a write, and
    // none starts one on the replaced file.
    DatabaseFileLock held(dbPath);
    QString safety;
    if (QFileInfo::exists(dbPath)) {
        if (!held.tryLockExclusive()) {
            const QString holder = DatabaseFileLock::holderText(dbPath);
            why = holder.isEmpty()
                      ? QStringLiteral("无法锁定数据库文件 %1（正被另一个程序占用，或没有写入权限），"
                                       "数据库保持原样。")
                            .arg(native(dbPath))
                      : QStringLiteral("数据库文件 %1 正被另一个程序（%2）占用，数据库保持原样。"
                                       "请先关闭该程序再还原。")
                            .arg(native(dbPath), holder);
            QFile::remove(incoming);
            return false;
        }
        safety = freshSafetyName(dbPath + QStringLiteral(".before-restore-"));
        if (!held.copyTo(safety, &why)) {
            QFile::remove(incoming);
            return false;
        }
        // With the lock held nobody is writing: a journal beside the file is what a write cut
        // short left. It goes aside with the safety copy (where it completes that copy) and is
        // never applied to the restored file.
        for (const char* suffix : {"-journal", "-wal"}) {
            const QString journal = dbPath + QLatin1String(suffix);
            if (QFileInfo::exists(journal) &&
                !BackupFileSteps::renameNew(journal, safety + QLatin1String(suffix), &why)) {
                QFile::remove(incoming);
                return false;
            }
        }
    }
    if (!renameOver(incoming, dbPath)) { // one step: the old file until here, the new one after
        why = QStringLiteral("无法用 %1 替换数据库文件 %2，数据库保持原样。")
                  .arg(native(incoming), native(dbPath));
        QFile::remove(incoming);
        return false;
    }
    held.release();
    keepNewestSafetyCopies(kSafetyCopiesKept);
    if (safetyCopy)
        *safetyCopy = safety;
    return true;
}

void DatabaseBackup::cleanLeftovers()
{
    const QString dbName = QFileInfo(AppPaths::databasePath()).fileName();
    // Any age: a file whose writer's lock is free was left by an interrupted copy.
    PartFileLock::removeLeftovers(
        QDir(folder()),
        {QStringLiteral("*.bak.part"), QStringLiteral("*.bak.part-*"), QStringLiteral("*.bak.part.lock")},
        {QStringLiteral(".bak.part")});
    // Never the database's own journal: it may be needed to undo a write cut short.
    PartFileLock::removeLeftovers(
        QDir(AppPaths::dataFolder()),
        {dbName + QStringLiteral(".restoring"), dbName + QStringLiteral(".restoring-*")},
        {QStringLiteral(".restoring")});
    removeStaleTemporarySettings();
    keepNewestSafetyCopies(kSafetyCopiesKept);
    keepNewest(QDir(folder()), serverSafetyPrefix(), kSafetyCopiesKept);
}

QString DatabaseBackup::newestBackup()
{
    // Hand-made and automatic copies alike, by the moment in their names.
    const QList<BackupCatalog::Entry> copies = BackupCatalog::list(folder());
    return copies.isEmpty() ? QString() : copies.constFirst().path;
}

QString DatabaseBackup::withProblem(const QString& text)
{
    return ::lastProblem().isEmpty() ? text : text + QStringLiteral("\r") + ::lastProblem();
}

QString DatabaseBackup::backupDoneText(const QString& file)
{
    return QStringLiteral("备份数据库成功！\r备份文件：%1").arg(QDir::toNativeSeparators(file));
}

QString DatabaseBackup::restoreDoneText(const QString& safetyCopy)
{
    QString text = QStringLiteral("恢复数据库成功，请重新运行程序！");
    if (!safetyCopy.isEmpty())
        text += QStringLiteral("\r原来的数据库已保存为：%1").arg(QDir::toNativeSeparators(safetyCopy));
    return text;
}

void DatabaseBackup::runBackup()
{
    const QString written = backup();
    if (written.isEmpty())
        ShowError(withProblem(QStringLiteral("备份数据库失败！")));
    else
        ShowDone(backupDoneText(written));
}

QString DatabaseBackup::restoreConfirmText()
{
    // The replaced database is not lost: it is kept as a safety copy, and the operator is told where.
    const QString kept =
        Database::kind() == DatabaseKind::Server
            ? QStringLiteral("当前数据库会先另存到备份目录 %1 中的 before-restore-日期-时间.bak")
                  .arg(native(folder()))
            : QStringLiteral("当前数据库会先另存为 %1-日期-时间.bak")
                  .arg(native(AppPaths::databasePath() + QStringLiteral(".before-restore")));
    return QStringLiteral("此操作将用所选备份替换当前使用的数据库！\r%1（只保留最新的 %2 份），"
                          "需要时可以用“还原数据库”选它恢复。\r\r先【是】执行操作，选【否】取消操作")
        .arg(kept)
        .arg(kSafetyCopiesKept);
}

bool DatabaseBackup::runRestore(const std::function<bool()>& mayDropUnsavedWork)
{
    if (!RequireAdministrator(AdminOnly::kRestoreDatabase))
        return false;
    if (mayDropUnsavedWork && !mayDropUnsavedWork())
        return false;
    if (!AskConfirmDefaultNo(restoreConfirmText()))
        return false;
    Dialogs::FileRequest request;
    request.title = QStringLiteral("还原数据库");
    request.filter = QStringLiteral("备份文件 (*.bak)");
    request.defaultSuffix = QStringLiteral("bak");
    request.folder = folder();
    const QString chosen = Dialogs::current().openFile(request);
    if (chosen.isEmpty())
        return false;
    QString safety;
    if (!replaceDatabase(chosen, &safety)) {
        ShowError(withProblem(QStringLiteral("恢复数据库失败！")));
        return false;
    }
    // The restored database records that it was restored, and from which backup.
    try {
        Database::closeAll();
        Transaction transaction;
        ChangeLog::append(CurrentUserName(), ChangeLog::kRestoreDatabase, {}, {},
                          QStringLiteral("从备份 %1 恢复").arg(QDir::toNativeSeparators(chosen)));
        transaction.commit();
    } catch (const AppError& e) {
        ShowError(restoreDoneText(safety) + QStringLiteral("\r但操作日志未能写入：") + e.message());
        return true;
    }
    ShowDone(restoreDoneText(safety));
    return true;
}

void DatabaseBackup::openFolder()
{
    const QString dir = folder();
    if (QFileInfo(dir).isDir() && !Dialogs::current().tryOpenFolder(dir))
        ShowTip(QStringLiteral("无法启动文件管理器打开备份目录。备份目录：%1")
                    .arg(QDir::toNativeSeparators(dir)));
}
