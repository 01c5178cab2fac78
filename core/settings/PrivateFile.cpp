/*
 * Creates a new file that only its owner may read or write, then writes it fully, flushes it to
 * the disk and closes it, checking each POSIX call. The calls go in the order create, any number
 * of writes, then finish. A failed step, a discard or the destructor of an unfinished object
 * closes the descriptor and removes the file. m_finished marks when the file is no longer ours to
 * remove: after finish, or when create found the name unusable.
 */
#include "core/settings/PrivateFile.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

PrivateFile::PrivateFile(const QString& path) : m_path(path) {}

PrivateFile::~PrivateFile()
{
    if (!m_finished)
        discard();
}

QString PrivateFile::reasonOf(int error)
{
    switch (error) {
    case ENOSPC:
        return QStringLiteral("磁盘已满");
#ifdef EDQUOT
    case EDQUOT:
        return QStringLiteral("磁盘配额已用完");
#endif
    case EFBIG:
        return QStringLiteral("文件超过了允许的大小（磁盘已满或受限）");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有写入权限");
    case EROFS:
        return QStringLiteral("磁盘或文件夹是只读的");
    case ENOENT:
        return QStringLiteral("文件夹不存在");
    case EEXIST:
        return QStringLiteral("同名文件已存在");
    case EIO:
        return QStringLiteral("磁盘读写出错");
    default:
        return QStringLiteral("系统错误：%1").arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

bool PrivateFile::fail(int error, QString* why)
{
    if (why)
        *why = QStringLiteral("无法写入文件 %1：%2。").arg(QDir::toNativeSeparators(m_path), reasonOf(error));
    discard();
    return false;
}

bool PrivateFile::create(QString* why)
{
    m_finished = false;
    // O_EXCL makes the open fail on any existing name, so an old file is never reused with its old
    // rights; mode 0600 applies from the moment of creation.
    m_fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        const int error = errno;
        if (why)
            *why = QStringLiteral("无法创建文件 %1：%2。")
                       .arg(QDir::toNativeSeparators(m_path), reasonOf(error));
        m_finished = true; // nothing of ours to remove: the name may be another's file
        return false;
    }
    // The mode above passes through the umask, which can only take rights away.
    ::fchmod(m_fd, 0600);
    return true;
}

bool PrivateFile::write(const char* data, qint64 size, QString* why)
{
    while (size > 0) {
        // write may store fewer bytes than asked, so the loop advances by what was done; an
        // interrupting signal (EINTR) just retries.
        const ssize_t done = ::write(m_fd, data, size_t(size));
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno, why);
        }
        data += done;
        size -= done;
    }
    return true;
}

bool PrivateFile::finish(QString* why)
{
    if (::fsync(m_fd) != 0)
        return fail(errno, why);
    // The descriptor is cleared before close, so a failing close is not closed again by discard.
    // discard still removes the file, because m_finished is false.
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        const int error = errno;
        m_fd = -1;
        return fail(error, why);
    }
    m_finished = true;
    return true;
}

void PrivateFile::discard()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // An open descriptor or an unfinished file means the name is ours; after finish or a refused
    // create, nothing is removed.
    if (m_fd >= 0 || !m_finished)
        QFile::remove(m_path);
    m_fd = -1;
    m_finished = true;
}

bool PrivateFile::createEmpty(const QString& path, QString* why)
{
    PrivateFile file(path);
    // finish runs only after create worked; if finish fails, fail has already removed the file.
    return file.create(why) && file.finish(why);
}

bool PrivateFile::copy(const QString& from, const QString& to, QString* why)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        if (why)
            *why = QStringLiteral("无法读取文件 %1：%2。")
                       .arg(QDir::toNativeSeparators(from), source.errorString());
        return false;
    }
    PrivateFile target(to);
    if (!target.create(why))
        return false;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 got = source.read(buffer.data(), buffer.size());
        if (got < 0) {
            if (why)
                *why = QStringLiteral("无法读取文件 %1：%2。")
                           .arg(QDir::toNativeSeparators(from), source.errorString());
            return false; // the target goes with its destructor
        }
        if (got == 0)
            break;
        if (!target.write(buffer.constData(), got, why))
            return false;
    }
    return target.finish(why);
}
