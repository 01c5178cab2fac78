/*
 * Turns an errno value into a Chinese reason and, when the system gave text, appends it in
 * full-width parentheses before the full stop.
 */
#include "core/common/FileErrorText.h"

#include <cerrno>

namespace {

QString reasonOf(int error)
{
    switch (error) {
    case ENOENT:
        return QStringLiteral("文件夹不存在");
    case ENOTDIR:
        return QStringLiteral("路径中有一段不是文件夹");
    case EISDIR:
        return QStringLiteral("这是一个文件夹");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有写入这里的权限");
    case EROFS:
        return QStringLiteral("这个位置只能读取，不能写入");
    case ENOSPC:
        return QStringLiteral("磁盘已满");
    case EDQUOT:
        return QStringLiteral("超出了磁盘配额");
    case ENAMETOOLONG:
        return QStringLiteral("文件名或路径太长");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("同时打开的文件太多");
    case EIO:
        return QStringLiteral("磁盘读写出错");
    case EFBIG:
        return QStringLiteral("文件超出了允许的大小");
    case EXDEV:
        return QStringLiteral("不能跨磁盘移动文件");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("文件正被占用");
    // Any code not listed, zero included, still gets a general sentence, so the caller always has
    // a reason.
    default:
        return QStringLiteral("系统无法完成写入");
    }
}

} // namespace

QString FileErrorText(int error, const QString& systemText)
{
    const QString detail = systemText.trimmed();
    // A blank or whitespace-only system text gives the reason alone, e.g. ENOSPC with "" gives the
    // disk-full sentence followed only by "。".
    if (detail.isEmpty())
        return reasonOf(error) + QStringLiteral("。");
    return reasonOf(error) + QStringLiteral("（") + detail + QStringLiteral("）。");
}
