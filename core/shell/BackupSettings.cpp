/*
 * Reads and writes the automatic backup's keys in the [Backup] section through the Ini helpers,
 * and checks a second folder before it is stored. save checks the count, the path and the folder
 * itself before writing anything, so a rejected value leaves every key as it was, and it answers
 * with a Chinese problem text or an empty string. Checking a second folder with
 * secondFolderProblem can itself create one missing folder level.
 */
#include "core/shell/BackupSettings.h"

#include "core/settings/IniHelper.h"
#include "core/shell/BackupFileSteps.h"
#include "core/shell/DatabaseBackup.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kSection = QStringLiteral("Backup");

} // namespace

bool BackupSettings::autoBackupOn()
{
    return ReadIniBool(kSection, QStringLiteral("AutoBackup"), true);
}

bool BackupSettings::setAutoBackupOn(bool on)
{
    return WriteIniBool(kSection, QStringLiteral("AutoBackup"), on);
}

int BackupSettings::copiesKept()
{
    const int kept = ReadIniInteger(kSection, QStringLiteral("AutoBackupKeep"), kDefaultKept);
    // A stored 0 or negative count, such as AutoBackupKeep=-5, reads back as kDefaultKept, 30.
    return kept >= 1 ? kept : kDefaultKept; // a slip of the pen never removes every copy
}

bool BackupSettings::setCopiesKept(int kept)
{
    return WriteIniInteger(kSection, QStringLiteral("AutoBackupKeep"), kept);
}

QString BackupSettings::secondFolder()
{
    const QString folder = ReadIniString(kSection, QStringLiteral("SecondFolder"), QString()).trimmed();
    // save stores the path with native separators; it is read back with forward slashes, and a
    // blank or whitespace-only value means no second folder.
    return folder.isEmpty() ? QString() : QDir::fromNativeSeparators(folder);
}

bool BackupSettings::setSecondFolder(const QString& folder)
{
    return WriteIniString(kSection, QStringLiteral("SecondFolder"), folder);
}

QString BackupSettings::save(bool on, int kept, const QString& secondFolder)
{
    if (kept < 1)
        return QStringLiteral("保留的自动备份份数至少为 1。");
    const QString second = QDir::fromNativeSeparators(secondFolder.trimmed());
    if (!second.isEmpty() && !QDir::isAbsolutePath(second))
        return QStringLiteral("第二备份目录 %1 须是完整路径（例如 /media/U盘/收据备份）。")
            .arg(secondFolder.trimmed());
    // Both sides go through cleanPath, so "/a/b/" and "/a/b" count as the same folder;
    // DatabaseBackup::folder() is the folder this database's copies go to, which may be a folder
    // of its own inside the base.
    if (!second.isEmpty() &&
        QDir::cleanPath(second) == QDir::cleanPath(QDir::fromNativeSeparators(DatabaseBackup::folder())))
        return QStringLiteral("第二备份目录不能就是备份目录本身。");
    if (!second.isEmpty()) {
        const QString problem = secondFolderProblem(second);
        if (!problem.isEmpty())
            return problem;
    }
    // The writes stop at the first that fails, and the reason from LastIniWriteError follows on a
    // new line after "\r".
    if (!setAutoBackupOn(on) || !setCopiesKept(kept) || !setSecondFolder(QDir::toNativeSeparators(second)))
        return QStringLiteral("自动备份设置未能保存。\r") + LastIniWriteError();
    return {};
}

QString BackupSettings::secondFolderProblem(const QString& folder)
{
    const QFileInfo info(folder);
    const QString shown = QDir::toNativeSeparators(folder);
    if (info.exists() && !info.isDir())
        return QStringLiteral("第二备份目录 %1 是一个文件，不是文件夹。").arg(shown);
    if (!info.exists()) {
        // One level is made, as for the backup folder; a missing parent is usually a disk or
        // share that is not there, which a new folder would only hide.
        const QString parent = QFileInfo(QDir::cleanPath(folder)).absolutePath();
        if (!QFileInfo(parent).isDir())
            return QStringLiteral(
                       "第二备份目录 %1 不存在，它所在的文件夹 %2 也不存在（U 盘或网络共享没有连接？）。"
                       "请连接后再保存，或改用其他文件夹。")
                .arg(shown, QDir::toNativeSeparators(parent));
        QString why;
        if (!BackupFileSteps::makeFolder(folder, &why))
            return why;
    }
    // A fresh QFileInfo is used because `info` was taken before the folder may have been made
    // above.
    if (!QFileInfo(folder).isWritable())
        return QStringLiteral("第二备份目录 %1 不可写入，请换一个文件夹或检查权限。").arg(shown);
    return {};
}

QString BackupSettings::lastCopyMark()
{
    return ReadIniString(kSection, QStringLiteral("LastCopyMark"), QString());
}

bool BackupSettings::setLastCopyMark(const QString& mark)
{
    return WriteIniString(kSection, QStringLiteral("LastCopyMark"), mark);
}

QString BackupSettings::secondFolderToldOn()
{
    return ReadIniString(kSection, QStringLiteral("SecondFolderToldOn"), QString());
}

bool BackupSettings::setSecondFolderToldOn(const QString& day)
{
    return WriteIniString(kSection, QStringLiteral("SecondFolderToldOn"), day);
}
