#include "core/shell/PartFileLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

QString lockPathOf(const QString& partPath)
{
    return partPath + QStringLiteral(".lock");
}

/// A lock file that names no process and that no process holds: its writer was killed after
/// making it and before writing its process id into it, which QLockFile can never call stale.
/// A writer holds the system lock on the file before it writes the id.
bool emptyAndUnheld(const QString& lockPath)
{
#ifdef Q_OS_UNIX
    if (QFileInfo(lockPath).size() != 0)
        return false;
    const int fd = ::open(QFile::encodeName(lockPath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool unheld = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd); // lets the system lock go with it
    return unheld;
#else
    Q_UNUSED(lockPath);
    return false;
#endif
}

} // namespace

PartFileLock::PartFileLock(const QString& partPath) : m_lock(lockPathOf(partPath))
{
    // Only a lock whose process is gone is stale; a long backup keeps its lock however long it takes.
    m_lock.setStaleLockTime(0);
}

bool PartFileLock::lock()
{
    if (m_lock.tryLock(0))
        return true;
    if (!emptyAndUnheld(m_lock.fileName()) || !QFile::remove(m_lock.fileName()))
        return false;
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
