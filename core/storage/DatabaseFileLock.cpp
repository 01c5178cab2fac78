/*
 * Finds and takes the byte-range record locks the engine places on the database file. holder()
 * reads the system's lock table on Linux without opening the file. tryLockExclusive() opens a
 * single descriptor, keeps it in m_fd and places a write lock on the engine's range. copyTo()
 * reads through that same descriptor, and release() closes it, which also ends the lock. Off Unix,
 * no holder is ever found, the lock always reports success, and the copy goes through QFile.
 */
#include "core/storage/DatabaseFileLock.h"

#include "core/settings/PrivateFile.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace {

// The engine's lock bytes: the pending byte, the reserved byte and 510 shared bytes.
constexpr qint64 kLockStart = 0x40000000;
// The range runs from 1073741824 to 1073742335, which matches the bounds in the sample lock-table
// line below.
constexpr qint64 kLockLength = 512;

#ifdef Q_OS_UNIX
[[maybe_unused]] struct flock lockRange(short type)
{
    struct flock range
    {
    };
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = kLockStart;
    range.l_len = kLockLength;
    return range;
}
#endif

} // namespace

DatabaseFileLock::DatabaseFileLock(const QString& path) : m_path(path) {}

DatabaseFileLock::~DatabaseFileLock()
{
    release();
}

qint64 DatabaseFileLock::holder(const QString& path)
{
#ifdef Q_OS_LINUX
    // Read from the system's table of locks rather than asked through a descriptor of the file:
    // closing a descriptor would end the locks the engine holds for this process.
    struct stat info;
    // When the file cannot be examined, 0 is returned, the same answer as "no holder".
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    QFile table(QStringLiteral("/proc/locks"));
    if (!table.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    // "1: POSIX  ADVISORY  WRITE 2991 fe:00:10952884 1073741824 1073742335"
    const QByteArray file = QByteArray::number(major(info.st_dev), 16).rightJustified(2, '0') + ':' +
                            QByteArray::number(minor(info.st_dev), 16).rightJustified(2, '0') + ':' +
                            QByteArray::number(quint64(info.st_ino));
    const qint64 self = ::getpid();
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // The key is the device's major and minor numbers in two-digit hex plus the inode in
        // decimal, so major 0xfe, minor 0 and inode 10952884 give "fe:00:10952884".
        const qsizetype at = fields.indexOf(file);
        // The match needs a pid field before it and start and end fields after it, and only POSIX
        // (fcntl) locks are counted.
        if (at < 2 || fields.size() < at + 3 || !fields.at(1).startsWith("POSIX"))
            continue;
        const qint64 pid = fields.at(at - 1).toLongLong();
        const qint64 first = fields.at(at + 1).toLongLong();
        const QByteArray last = fields.at(at + 2);
        // A lock overlaps when it starts at or before 1073742335 and ends at or after 1073741824.
        // "EOF" means the lock reaches the end of the file.
        const bool overlaps =
            first < kLockStart + kLockLength && (last == "EOF" || last.toLongLong() >= kLockStart);
        // Locks held by this process are skipped, because the engine in this process holds them
        // too.
        if (pid > 0 && pid != self && overlaps)
            return pid;
    }
    return 0;
#else
    Q_UNUSED(path);
    return 0;
#endif
}

QString DatabaseFileLock::holderText(const QString& path)
{
    const qint64 pid = holder(path);
    if (pid == 0)
        return {};
    // When the process name cannot be read, the text names only the pid.
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    const QString name =
        comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll()).trimmed() : QString();
    return name.isEmpty() ? QStringLiteral("进程 %1").arg(pid)
                          : QStringLiteral("进程 %1（%2）").arg(pid).arg(name);
}

bool DatabaseFileLock::tryLockExclusive()
{
#ifdef Q_OS_UNIX
    // A second call reuses the lock already held and opens no second descriptor.
    if (m_locked)
        return true;
    // O_CLOEXEC keeps a program started by exec from inheriting the descriptor.
    if (m_fd < 0)
        m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CLOEXEC);
    if (m_fd < 0)
        return false;
    struct flock range = lockRange(F_WRLCK);
    // F_SETLK fails at once instead of waiting when another process holds an overlapping lock.
    m_locked = ::fcntl(m_fd, F_SETLK, &range) == 0;
    return m_locked;
#else
    return true;
#endif
}

bool DatabaseFileLock::copyTo(const QString& target, QString* why) const
{
#ifdef Q_OS_UNIX
    PrivateFile out(target);
    if (!out.create(why))
        return false;
    char buffer[64 * 1024];
    for (off_t offset = 0;;) {
        // Reading by offset through the locked descriptor avoids opening the file again, since
        // closing another descriptor would end the lock. A read interrupted by EINTR is retried at
        // the same offset.
        const ssize_t got = ::pread(m_fd, buffer, sizeof buffer, offset);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            if (why)
                *why = QStringLiteral("无法读取数据库文件 %1：%2")
                           .arg(QDir::toNativeSeparators(m_path), PrivateFile::reasonOf(errno));
            out.discard();
            return false;
        }
        if (got == 0)
            break;
        if (!out.write(buffer, got, why))
            return false;
        offset += got;
    }
    return out.finish(why);
#else
    if (!QFile::copy(m_path, target)) {
        if (why)
            *why = QStringLiteral("无法复制数据库文件 %1。").arg(QDir::toNativeSeparators(m_path));
        return false;
    }
    return true;
#endif
}

void DatabaseFileLock::release()
{
#ifdef Q_OS_UNIX
    if (m_fd >= 0)
        ::close(m_fd); // closing ends the lock as well
#endif
    // Because these fields are reset, a second release() or the destructor does nothing more, and
    // a later tryLockExclusive() opens the file anew.
    m_fd = -1;
    m_locked = false;
}
