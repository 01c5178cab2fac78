#include "core/shell/PartFileLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString lockPathOf(const QString& partPath)
{
    return partPath + QStringLiteral(".lock");
}

} // namespace

PartFileLock::PartFileLock(const QString& partPath) : m_lock(lockPathOf(partPath))
{
    // Only a lock whose process is gone is stale; a long backup keeps its lock however long it takes.
    m_lock.setStaleLockTime(0);
}

bool PartFileLock::lock()
{
    return m_lock.tryLock(0);
}

void PartFileLock::removeLeftovers(const QDir& dir, const QStringList& patterns, const QStringList& markers)
{
    const QStringList found = dir.entryList(patterns, QDir::Files | QDir::Hidden);
    for (const QString& name : found) {
        if (name.endsWith(QLatin1String(".lock"))) {
            // The lock of a writer killed after its file was renamed or removed: taken and let go
            // when free, which removes it.
            const QString part = dir.filePath(name.chopped(5));
            if (!QFileInfo::exists(part))
                PartFileLock(part).lock();
            continue;
        }
        QString owner = name;
        for (const QString& marker : markers) {
            const qsizetype at = name.indexOf(marker);
            if (at >= 0) {
                owner = name.left(at + marker.size());
                break;
            }
        }
        PartFileLock writer(dir.filePath(owner));
        if (writer.lock())
            QFile::remove(dir.filePath(name)); // the lock goes with `writer`
    }
}
