#include "core/shell/BackupSettings.h"

#include "core/settings/IniHelper.h"
#include "core/shell/DatabaseBackup.h"

#include <QDir>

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
    return kept >= 1 ? kept : kDefaultKept; // a slip of the pen never removes every copy
}

bool BackupSettings::setCopiesKept(int kept)
{
    return WriteIniInteger(kSection, QStringLiteral("AutoBackupKeep"), kept);
}

QString BackupSettings::secondFolder()
{
    const QString folder = ReadIniString(kSection, QStringLiteral("SecondFolder"), QString()).trimmed();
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
    if (!second.isEmpty() &&
        QDir::cleanPath(second) == QDir::cleanPath(QDir::fromNativeSeparators(DatabaseBackup::folder())))
        return QStringLiteral("第二备份目录不能就是备份目录本身。");
    if (!setAutoBackupOn(on) || !setCopiesKept(kept) || !setSecondFolder(QDir::toNativeSeparators(second)))
        return QStringLiteral("自动备份设置未能保存。\r") + LastIniWriteError();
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
