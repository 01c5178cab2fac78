#include "core/shell/BackupPruner.h"

#include "core/shell/BackupCatalog.h"

#include <QDir>
#include <QFile>

int BackupPruner::prune(const QString& folder, int kept)
{
    if (kept < 1)
        return 0; // never every copy
    QStringList names = BackupCatalog::automaticNames(folder);
    const QDir dir(folder);
    int removed = 0;
    while (names.size() > kept) {
        if (QFile::remove(dir.filePath(names.takeFirst())))
            ++removed;
    }
    return removed;
}
