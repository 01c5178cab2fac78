/*
 * Turns an engine failure, given as text plus a numeric code, into a Chinese message naming the
 * file or a short cause. headline() and causeOf() test their cases in a fixed order, each matched
 * by the primary code or by a phrase in the lowercased engine text, so the first matching case
 * decides. describe() adds the trimmed engine text as a detail line, and saysBusy() recognises a
 * busy message from describe() through the phrase it shares with busyWords().
 */
#include "core/storage/DatabaseErrorText.h"

#include <QDir>
#include <QSqlError>

namespace {

// The engine's primary result codes.
constexpr int kBusy = 5;
constexpr int kLocked = 6;
constexpr int kReadOnly = 8;
constexpr int kIoError = 10;
constexpr int kCorrupt = 11;
constexpr int kFull = 13;
constexpr int kCantOpen = 14;
constexpr int kNotADatabase = 26;

// Both the busy headline and saysBusy() use this phrase, so changing it changes what saysBusy()
// recognises.
QString busyWords()
{
    return QStringLiteral("正被另一个程序占用");
}

QString headline(const QString& text, int code, const QString& file)
{
    const QString lower = text.toLower();
    // Extended codes keep the primary code in the low byte: 0x10A masks to 0x0A = 10, which is
    // kIoError.
    const int primary = code & 0xFF;
    // The order matters: a full disk is told before the general I/O case below, which would also
    // match code 13's neighbours only by text.
    if (primary == kFull || lower.contains(QLatin1String("disk is full")))
        return QStringLiteral("磁盘已满，数据库文件 %1 无法写入，数据未保存。请腾出磁盘空间后再试。")
            .arg(file);
    if (primary == kReadOnly || lower.contains(QLatin1String("readonly")) ||
        lower.contains(QLatin1String("read-only")))
        return QStringLiteral(
                   "数据库文件 %1 或它所在的文件夹是只读的，数据未保存。请检查文件和文件夹的写入权限。")
            .arg(file);
    if (primary == kBusy || primary == kLocked || lower.contains(QLatin1String("locked")))
        return QStringLiteral("数据库文件 %1 %2，操作未完成。请稍后再试。").arg(file, busyWords());
    if (primary == kCorrupt || primary == kNotADatabase || lower.contains(QLatin1String("malformed")) ||
        lower.contains(QLatin1String("not a database")))
        return QStringLiteral("数据库文件 %1 已损坏，无法使用。请从备份还原数据库。").arg(file);
    if (lower.contains(QLatin1String("no such table")) || lower.contains(QLatin1String("no such column")))
        return QStringLiteral(
                   "数据库文件 %1 缺少数据表或字段（不是本程序的数据库或已损坏）。请从备份还原数据库。")
            .arg(file);
    if (primary == kCantOpen)
        return QStringLiteral("无法打开数据库文件 %1。请检查文件是否存在以及读写权限。").arg(file);
    if (primary == kIoError)
        return QStringLiteral("读写数据库文件 %1 时出错（磁盘已满或磁盘故障），数据未保存。").arg(file);
    // Reached when neither the code nor the text matches any case, including a code of 0.
    return QStringLiteral("数据库文件 %1 的操作失败。").arg(file);
}

} // namespace

QString DatabaseErrorText::describe(const QString& engineText, int code, const QString& path)
{
    // The path is shown with the platform's separators, and the engine's own text follows on its
    // own line.
    return headline(engineText, code, QDir::toNativeSeparators(path)) + QStringLiteral("\n详细信息：") +
           engineText.trimmed();
}

QString DatabaseErrorText::describe(const QSqlError& error, const QString& path)
{
    // nativeErrorCode() is a string, and toInt() gives 0 when it is not a number, so only the text
    // checks can match then.
    return describe(error.text(), error.nativeErrorCode().toInt(), path);
}

QString DatabaseErrorText::causeOf(const QSqlError& error)
{
    const QString lower = error.text().toLower();
    const int primary = error.nativeErrorCode().toInt() & 0xFF;
    if (primary == kFull || lower.contains(QLatin1String("disk is full")) ||
        lower.contains(QLatin1String("no space left")))
        return QStringLiteral("磁盘已满");
    // Unlike headline(), a failure to open counts here as a permission problem, checked before
    // locking and damage.
    if (primary == kReadOnly || primary == kCantOpen || lower.contains(QLatin1String("readonly")) ||
        lower.contains(QLatin1String("permission denied")) || lower.contains(QLatin1String("unable to open")))
        return QStringLiteral("没有写入权限，或文件夹不存在");
    if (primary == kBusy || primary == kLocked || lower.contains(QLatin1String("locked")))
        return QStringLiteral("数据库文件正被另一个程序占用");
    if (primary == kCorrupt || primary == kNotADatabase || lower.contains(QLatin1String("malformed")) ||
        lower.contains(QLatin1String("not a database")))
        return QStringLiteral("数据库文件已损坏");
    if (primary == kIoError)
        return QStringLiteral("磁盘读写出错（磁盘已满或磁盘故障）");
    // Empty tells the caller that there is no cause worth showing.
    return {};
}

bool DatabaseErrorText::saysBusy(const QString& message)
{
    return message.contains(busyWords());
}

QString DatabaseErrorText::restoredMeanwhile(const QString& path)
{
    return QStringLiteral("数据库文件 %1 已被还原（由另一个正在运行的程序替换），本程序不能再读写它。"
                          "请关闭本程序并重新运行。")
        .arg(QDir::toNativeSeparators(path));
}
