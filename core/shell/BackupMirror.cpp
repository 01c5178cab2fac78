#include "core/shell/BackupMirror.h"

#include "core/settings/PrivateFile.h"
#include "core/shell/BackupCatalog.h"
#include "core/shell/BackupFileSteps.h"
#include "core/shell/BackupPruner.h"
#include "core/shell/PartFileLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString BackupMirror::unreachableText(const QString& second)
{
    return QStringLiteral("第二备份目录 %1 无法访问，自动备份暂未复制到那里（恢复访问后会自动补上）。")
        .arg(QDir::toNativeSeparators(second));
}

bool BackupMirror::catchUp(const QString& source, const QString& second, int kept, QString* why)
{
    if (second.isEmpty())
        return true;
    const QDir target(second);
    if (!QFileInfo(second).isDir() || !QFileInfo(second).isWritable()) {
        *why = unreachableText(second);
        return false;
    }
    PartFileLock::removeLeftovers(target,
                                  {QStringLiteral("Auto_*.bak.part"), QStringLiteral("Auto_*.bak.part.lock")},
                                  {QStringLiteral(".bak.part")});
    const QStringList there = BackupCatalog::automaticNames(second);
    QStringList wanted = BackupCatalog::automaticNames(source);
    // Only the newest `kept` matter: older ones would be pruned straight away.
    while (wanted.size() > kept)
        wanted.removeFirst();
    for (const QString& name : std::as_const(wanted)) {
        if (there.contains(name))
            continue;
        const QString final = target.filePath(name);
        const QString partial = final + QStringLiteral(".part");
        PartFileLock writing(partial);
        if (!writing.lock())
            continue; // another copy of the program is writing it
        QFile::remove(partial);
        if (!PrivateFile::copy(QDir(source).filePath(name), partial, why))
            return false;
        if (!BackupFileSteps::renameNew(partial, final, why)) {
            QFile::remove(partial);
            return false;
        }
    }
    BackupPruner::prune(second, kept);
    return true;
}
