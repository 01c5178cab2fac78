#include "core/shell/BackupMirror.h"

#include "core/common/AppError.h"
#include "core/settings/PrivateFile.h"
#include "core/shell/BackupCatalog.h"
#include "core/shell/BackupCopyCheck.h"
#include "core/shell/BackupFileSteps.h"
#include "core/shell/BackupOwner.h"
#include "core/shell/BackupPruner.h"
#include "core/shell/PartFileLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

/// Writes the copy `name` of `source` into `target` under a passing name, renamed when whole.
bool copyInto(const QDir& source, const QDir& target, const QString& name, QString* why)
{
    const QString final = target.filePath(name);
    const QString partial = final + QStringLiteral(".part");
    PartFileLock writing(partial);
    if (!writing.lock())
        return true; // another copy of the program is writing it
    QFile::remove(partial);
    if (!PrivateFile::copy(source.filePath(name), partial, why))
        return false;
    if (!BackupFileSteps::renameNew(partial, final, why)) {
        QFile::remove(partial);
        return false;
    }
    return true;
}

} // namespace

QString BackupMirror::unreachableText(const QString& second)
{
    return QStringLiteral("第二备份目录 %1 无法访问，自动备份暂未复制到那里（恢复访问后会自动补上）。")
        .arg(QDir::toNativeSeparators(second));
}

QString BackupMirror::failedCheckText(const QStringList& names)
{
    return QStringLiteral("自动备份 %1 未通过检查，没有复制到第二备份目录。")
        .arg(names.join(QStringLiteral("、")));
}

bool BackupMirror::catchUp(const QString& source, const QString& second, int kept, QString* why)
{
    if (second.isEmpty())
        return true;
    if (!QFileInfo(second).isDir() || !QFileInfo(second).isWritable()) {
        *why = unreachableText(second);
        return false;
    }
    QString database;
    try {
        database = BackupOwner::currentDatabase();
    } catch (const AppError& e) {
        *why = e.message();
        return false;
    }
    // A second folder that another database's copies fill gets a folder of this database's own.
    const QString targetFolder = BackupOwner::folderFor(second, database);
    if (!BackupFileSteps::makeFolder(targetFolder, why) || !BackupOwner::claim(targetFolder, database, why))
        return false;
    const QDir target(targetFolder);
    PartFileLock::removeLeftovers(target,
                                  {QStringLiteral("Auto_*.bak.part"), QStringLiteral("Auto_*.bak.part.lock")},
                                  {QStringLiteral(".bak.part")});
    const QStringList there = BackupCatalog::automaticNames(targetFolder);
    QStringList own = BackupCatalog::automaticNames(source);
    const QStringList earlier = BackupOwner::earlierCopies(source);
    own.removeIf([&earlier](const QString& name) { return earlier.contains(name); });

    // The newest good copies, newest first: a copy that fails its check is neither copied nor
    // counted among the kept ones.
    QStringList wanted;
    QStringList failed;
    for (auto name = own.crbegin(); name != own.crend() && wanted.size() < kept; ++name) {
        if (there.contains(*name) || BackupCopyCheck::checkFile(QDir(source).filePath(*name)).isEmpty())
            wanted.append(*name);
        else
            failed.append(*name);
    }
    // Older copies make room first, so on a small disk it is the newest that arrive.
    if (wanted.size() == kept) {
        const QStringList targetEarlier = BackupOwner::earlierCopies(targetFolder);
        for (const QString& name : there) {
            if (name < wanted.constLast() && !targetEarlier.contains(name))
                QFile::remove(target.filePath(name));
        }
    }
    for (const QString& name : std::as_const(wanted)) {
        if (!there.contains(name) && !copyInto(QDir(source), target, name, why))
            return false;
    }
    BackupPruner::prune(targetFolder, kept);
    if (!failed.isEmpty()) {
        *why = failedCheckText(failed);
        return false;
    }
    return true;
}
