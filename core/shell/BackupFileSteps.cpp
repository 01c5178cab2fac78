/*
 * Carries out backup file steps with POSIX calls; each failure turns errno into a sentence through
 * PrivateFile::reasonOf.
 */
#include "core/shell/BackupFileSteps.h"

#include "core/settings/PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

bool BackupFileSteps::makeFolder(const QString& dir, QString* why)
{
    // mkdir makes only the last level, so a missing parent fails. EEXIST with a directory now
    // present covers another process creating it between the check and the call.
    if (QFileInfo(dir).isDir())
        return true;
    // Owner-only: the names and dates of the copies are nobody else's business, and the copies
    // hold password hashes.
    if (::mkdir(QFile::encodeName(dir).constData(), 0700) == 0 || (errno == EEXIST && QFileInfo(dir).isDir()))
        return true;
    *why = QStringLiteral("无法创建备份目录 %1：%2。").arg(native(dir), PrivateFile::reasonOf(errno));
    return false;
}

bool BackupFileSteps::syncFile(const QString& path, QString* why)
{
    QFile file(path);
    // The file is opened for writing to get a descriptor for fsync. If open fails, the reason
    // comes from the open's errno.
    if (file.open(QIODevice::ReadWrite) && ::fsync(file.handle()) == 0)
        return true;
    *why = QStringLiteral("无法把备份文件 %1 写入磁盘：%2。").arg(native(path), PrivateFile::reasonOf(errno));
    return false;
}

bool BackupFileSteps::renameNew(const QString& from, const QString& to, QString* why)
{
    // POSIX rename silently replaces an existing target, so this check keeps a copy already there
    // from being overwritten.
    if (QFileInfo::exists(to)) {
        *why = QStringLiteral("无法把 %1 改名为 %2：同名文件已存在。").arg(native(from), native(to));
        return false;
    }
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        *why = QStringLiteral("无法把 %1 改名为 %2：%3。")
                   .arg(native(from), native(to), PrivateFile::reasonOf(errno));
        return false;
    }
    return true;
}
