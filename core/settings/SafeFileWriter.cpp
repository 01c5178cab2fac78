/*
 * Replaces a file's whole contents without ever leaving it half written. write puts the bytes in a
 * temporary file beside the target, flushes and syncs them, reads them back, renames the temporary
 * over the target and syncs the folder. Until the rename, the QTemporaryFile removes itself on any
 * failure, so the old file stays whole. writeNew builds on write for files that must not replace
 * an existing one.
 */
#include "core/settings/SafeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUuid>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

/// Makes the rename itself durable.
void syncFolder(const QString& folder)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}

bool fail(QString* why, const QString& text)
{
    if (why)
        *why = text;
    return false;
}

} // namespace

bool SafeFileWriter::syncToDisk(QFile& file)
{
#ifdef Q_OS_UNIX
    // On other systems no sync is done, and the step always counts as done.
    return ::fsync(file.handle()) == 0;
#else
    Q_UNUSED(file);
    return true;
#endif
}

QString SafeFileWriter::temporaryPattern(const QString& path)
{
    // Matches the names write gives its temporary files: the file name plus ".tmp-" and the
    // characters QTemporaryFile puts in place of XXXXXX.
    return QFileInfo(path).fileName() + QStringLiteral(".tmp-*");
}

bool SafeFileWriter::renameOver(const QString& from, const QString& to)
{
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()),
                            std::filesystem::path(to.toStdU16String()), error);
    return !error;
}

void SafeFileWriter::restrictToOwner(const QString& path)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool SafeFileWriter::write(const QString& path, const QByteArray& bytes, QString* why)
{
    const QString folder = QFileInfo(path).absolutePath();
    // The temporary file sits in the target's folder, so the rename stays on one file system.
    QTemporaryFile temp(path + QStringLiteral(".tmp-XXXXXX"));
    if (!temp.open())
        return fail(why, QStringLiteral("无法在文件夹 %1 中创建临时文件（%2）。")
                             .arg(QDir::toNativeSeparators(folder), temp.errorString()));
    const bool written = temp.write(bytes) == bytes.size() && temp.flush() && syncToDisk(temp);
    if (!written)
        return fail(why, QStringLiteral("写入失败，磁盘可能已满（%1）。").arg(temp.errorString()));
    // Read back what reached the file before it takes the old file's place.
    if (!temp.seek(0) || temp.readAll() != bytes)
        return fail(why, QStringLiteral("写入的内容校验不一致，磁盘可能已满或有故障。"));
    temp.close();
    if (!renameOver(temp.fileName(), path))
        return fail(why, QStringLiteral("无法替换文件（没有写入权限？）。"));
    // The temporary name is gone after the rename; auto-removal is switched off so the destructor
    // does not act on it.
    temp.setAutoRemove(false);
    syncFolder(folder);
    return true;
}

bool SafeFileWriter::writeNew(const QString& path, const QByteArray& bytes, QString* why)
{
    // Written whole under a passing name, then linked to the final one: a link never replaces a file.
    const QString passing = path + QStringLiteral(".new-") + QUuid::createUuid().toString(QUuid::Id128);
    if (!write(passing, bytes, why))
        return false;
    // link fails with EEXIST when path already exists, so no existing file is replaced.
    const int linked = ::link(QFile::encodeName(passing).constData(), QFile::encodeName(path).constData());
    const int linkError = errno;
    QFile::remove(passing);
    if (linked != 0 && linkError != EEXIST)
        return fail(why, QString::fromLocal8Bit(std::strerror(linkError)));
    syncFolder(QFileInfo(path).absolutePath());
    return true;
}
