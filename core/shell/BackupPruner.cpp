#include "core/shell/BackupPruner.h"

#include "core/shell/BackupCatalog.h"
#include "core/shell/BackupOwner.h"

#include <QDir>
#include <QFile>

int BackupPruner::prune(const QString& folder, int kept)
{
    if (kept < 1)
        return 0; // never every copy
    // Only the copies of the database recorded for the folder count and go: earlier copies, whose
    // database is not known, are never removed by these settings.
    const QStringList earlier = BackupOwner::earlierCopies(folder);
    QStringList names = BackupCatalog::automaticNames(folder);
    names.removeIf([&earlier](const QString& name) { return earlier.contains(name); });
    const QDir dir(folder);
    int removed = 0;
    while (names.size() > kept) {
        if (QFile::remove(dir.filePath(names.takeFirst())))
            ++removed;
    }
    return removed;
}
