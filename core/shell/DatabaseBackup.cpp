#include "core/shell/DatabaseBackup.h"

#include "core/common/Clock.h"
#include "core/common/Dialogs.h"
#include "core/settings/AppPaths.h"
#include "core/settings/SafeFileWriter.h"
#include "core/shell/ServerDump.h"
#include "core/storage/DataFolder.h"
#include "core/storage/Database.h"
#include "core/users/Session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

QString& folderOverride()
{
    static QString folder;
    return folder;
}

/// Flushes a file's contents to the disk before it is renamed into place.
bool syncFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
#ifdef Q_OS_UNIX
    return ::fsync(file.handle()) == 0;
#else
    return file.flush();
#endif
}

/// Removes the journal files a database may leave beside it, so that none of them can be
/// applied to the file that takes its place.
void removeJournals(const QString& dbPath)
{
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(dbPath + QLatin1String(suffix));
}

bool renameOver(const QString& from, const QString& to)
{
    return SafeFileWriter::renameOver(from, to);
}

/// A leftover this old is no longer being written by anyone.
constexpr int kLeftoverAgeSeconds = 10 * 60;

void removeStale(const QDir& dir, const QStringList& patterns)
{
    const QDateTime limit = QDateTime::currentDateTime().addSecs(-kLeftoverAgeSeconds);
    const QFileInfoList found = dir.entryInfoList(patterns, QDir::Files | QDir::Hidden);
    for (const QFileInfo& file : found) {
        if (file.lastModified() < limit)
            QFile::remove(file.absoluteFilePath());
    }
}

QString safetyCopyPrefix()
{
    return QFileInfo(AppPaths::databasePath()).fileName() + QStringLiteral(".before-restore-");
}

void keepNewestSafetyCopies(int kept)
{
    const QDir dir(AppPaths::dataFolder());
    QStringList copies = dir.entryList({safetyCopyPrefix() + QLatin1Char('*')}, QDir::Files, QDir::Name);
    // "<prefix>yyyyMMdd-hhmmss[-n].bak": ordered by the moment, then by n.
    const auto order = [](const QString& name) {
        const QStringList parts = name.section(QStringLiteral(".before-restore-"), 1).chopped(4).split(u'-');
        return std::make_pair(parts.mid(0, 2).join(u'-'), parts.size() > 2 ? parts.at(2).toInt() : 1);
    };
    std::sort(copies.begin(), copies.end(),
              [&order](const QString& a, const QString& b) { return order(a) < order(b); });
    while (copies.size() > kept)
        QFile::remove(dir.filePath(copies.takeFirst()));
}

/// A consistent copy of the local file made by the database itself.
bool writeLocalCopy(const QString& target)
{
    try {
        QSqlQuery query(Database::connection());
        bool copied = query.prepare(QStringLiteral("VACUUM INTO ?"));
        query.addBindValue(target);
        return copied && query.exec();
    } catch (const std::exception&) {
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
        ::lastProblem() = QStringLiteral("所选文件不是本程序的服务器数据库备份。");
        return false;
    }
    // The database as it was goes into a dump of its own first, so a restore can be undone.
    const QString dir = folder();
    if (!QFileInfo(dir).isDir() && !QDir().mkdir(dir))
        return false;
    QString safety = dir + QStringLiteral("/before-restore-") +
                     Clock::now().toString(QStringLiteral("yyyyMMdd-hhmmss")) + QStringLiteral(".bak");
    for (int n = 2; QFileInfo::exists(safety); ++n)
        safety = dir + QStringLiteral("/before-restore-") +
                 Clock::now().toString(QStringLiteral("yyyyMMdd-hhmmss")) + QStringLiteral("-%1.bak").arg(n);
    const QString partial = safety + QStringLiteral(".part");
    if (!ServerDump::dump(partial, &::lastProblem()) || !QFile::rename(partial, safety)) {
        QFile::remove(partial);
        return false;
    }
    SafeFileWriter::restrictToOwner(safety);
    if (!ServerDump::restore(source, &::lastProblem()))
        return false;
    if (safetyCopy)
        *safetyCopy = safety;
    return true;
}

QString DatabaseBackup::defaultFolder()
{
    return QDir::homePath() + QStringLiteral("/澄川收据通数据库备份");
}

QString DatabaseBackup::folder()
{
    return folderOverride().isEmpty() ? defaultFolder() : folderOverride();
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
    ::lastProblem().clear();
    const QString dir = folder();
    if (!QFileInfo(dir).isDir() && !QDir().mkdir(dir))
        return {};
    cleanLeftovers();
    const QString target = backupFileName(Clock::now());
    if (QFileInfo::exists(target))
        return {};
    // Written under a passing name first, so a failed copy never leaves a half backup behind.
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    const bool copied = Database::kind() == DatabaseKind::Server ? ServerDump::dump(partial, &::lastProblem())
                                                                 : writeLocalCopy(partial);
    if (copied)
        SafeFileWriter::restrictToOwner(partial);                           // it holds password hashes
    if (!copied || !syncFile(partial) || !QFile::rename(partial, target)) { // rename never overwrites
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
        db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) +
                           QStringLiteral("?mode=ro"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"));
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
    ::lastProblem().clear();
    if (Database::kind() == DatabaseKind::Server)
        return replaceServerDatabase(source, safetyCopy);
    if (!isReceiptsDatabase(source))
        return false;
    const QString dbPath = AppPaths::databasePath();
    const QString incoming = dbPath + QStringLiteral(".restoring");
    QFile::remove(incoming);
    const bool copied = QFile::copy(source, incoming);
    if (copied)
        SafeFileWriter::restrictToOwner(incoming);
    if (!copied || !syncFile(incoming) || !isReceiptsDatabase(incoming)) {
        QFile::remove(incoming);
        return false;
    }

    Database::closeAll();
    QString safety;
    if (QFileInfo::exists(dbPath)) {
        safety = dbPath + QStringLiteral(".before-restore-") +
                 Clock::now().toString(QStringLiteral("yyyyMMdd-hhmmss")) + QStringLiteral(".bak");
        for (int n = 2; QFileInfo::exists(safety); ++n)
            safety = dbPath + QStringLiteral(".before-restore-") +
                     Clock::now().toString(QStringLiteral("yyyyMMdd-hhmmss")) +
                     QStringLiteral("-%1.bak").arg(n);
        if (!QFile::copy(dbPath, safety)) {
            QFile::remove(incoming);
            return false;
        }
        SafeFileWriter::restrictToOwner(safety);
    }
    removeJournals(dbPath);
    if (!renameOver(incoming, dbPath)) { // one step: the old file until here, the new one after
        QFile::remove(incoming);
        return false;
    }
    keepNewestSafetyCopies(kSafetyCopiesKept);
    if (safetyCopy)
        *safetyCopy = safety;
    return true;
}

void DatabaseBackup::cleanLeftovers()
{
    const QString dbName = QFileInfo(AppPaths::databasePath()).fileName();
    removeStale(QDir(folder()), {QStringLiteral("*.bak.part"), QStringLiteral("*.bak.part-*")});
    // Never the database's own journal: it may be needed to undo a write cut short.
    removeStale(QDir(AppPaths::dataFolder()),
                {dbName + QStringLiteral(".restoring"), dbName + QStringLiteral(".restoring-*"),
                 SafeFileWriter::temporaryPattern(AppPaths::configPath())});
    keepNewestSafetyCopies(kSafetyCopiesKept);
}

QString DatabaseBackup::newestBackup()
{
    const QDir dir(folder());
    // "Data_yyyy-MM-dd-hhmmss.bak": the names sort by their moment.
    const QStringList backups = dir.entryList({QStringLiteral("Data_*.bak")}, QDir::Files, QDir::Name);
    return backups.isEmpty() ? QString() : dir.filePath(backups.constLast());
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
    return QStringLiteral("此操作将删除当前使用的数据库，且不能恢复！\r\r先【是】执行操作，选【否】取消操作");
}

bool DatabaseBackup::runRestore(const std::function<bool()>& mayDropUnsavedWork)
{
    if (!CurrentUserIsAdministrator()) {
        ShowRightsTip(QStringLiteral("只有管理员可以还原数据库。"));
        return false;
    }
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
