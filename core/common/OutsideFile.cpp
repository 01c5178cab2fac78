/*
 * Checks a path before reading it. problem refuses missing paths, folders, non-regular files and
 * files over the limit. read calls problem first, then opens the file and reads at most limit + 1
 * bytes, so a file that grew past the limit after the check is still refused.
 */
#include "core/common/OutsideFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString OutsideFile::sizeText(qint64 bytes)
{
    // A mebibyte or more shows as whole MB rounded down; anything smaller rounds up to whole KB,
    // so 1 byte shows as 1 KB and 0 as 0 KB.
    if (bytes >= 1024 * 1024)
        return QStringLiteral("%1 MB").arg(bytes / (1024 * 1024));
    return QStringLiteral("%1 KB").arg((bytes + 1023) / 1024);
}

QString OutsideFile::problem(const QString& path, qint64 limit)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("文件“%1”不存在。").arg(shown);
    if (info.isDir())
        return QStringLiteral("“%1”是一个文件夹，不是文件。").arg(shown);
    // QFileInfo calls only regular files (and links to them) files: devices and pipes are not.
    if (!info.isFile())
        return QStringLiteral("“%1”不是普通文件（而是设备或管道），不能读取。").arg(shown);
    if (info.size() > limit)
        return QStringLiteral("文件“%1”过大（%2，最多 %3）。")
            .arg(shown, sizeText(info.size()), sizeText(limit));
    return {};
}

bool OutsideFile::read(const QString& path, qint64 limit, QByteArray* bytes, QString* why)
{
    *why = problem(path, limit);
    if (!why->isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("无法打开文件“%1”：%2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    *bytes = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError) {
        *why = QStringLiteral("无法读取文件“%1”：%2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    if (bytes->size() > limit) { // it grew while it was read
        bytes->clear();
        *why =
            QStringLiteral("文件“%1”过大（超过 %2）。").arg(QDir::toNativeSeparators(path), sizeText(limit));
        return false;
    }
    return true;
}
