#include "core/settings/IniHelper.h"

#include "core/common/Dialogs.h"
#include "core/common/OutsideFile.h"
#include "core/settings/AppPaths.h"
#include "core/settings/IniFile.h"
#include "core/settings/IniWriteProblem.h"
#include "core/settings/SafeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStorageInfo>

namespace {

/// How long a write waits for another copy of the program to finish its own.
constexpr int kLockTimeoutMs = 5000;

QString resolve(const QString& file)
{
    return file.isEmpty() ? AppPaths::configPath() : file;
}

enum class LoadResult
{
    Loaded,
    Missing,
    Unreadable
};

LoadResult load(IniFile& ini, const QString& path)
{
    if (!QFile::exists(path))
        return LoadResult::Missing;
    // A settings file is a few kilobytes; a device or a huge file in its place is unreadable.
    constexpr qint64 kLargestSettings = qint64(16) << 20;
    QByteArray content;
    QString why;
    if (!OutsideFile::read(path, kLargestSettings, &content, &why))
        return LoadResult::Unreadable;
    ini = IniFile::fromBytes(content);
    return LoadResult::Loaded;
}

std::optional<QString> readValue(const QString& section, const QString& key, const QString& file)
{
    IniFile ini;
    if (load(ini, resolve(file)) != LoadResult::Loaded)
        return std::nullopt;
    return ini.value(section, key);
}

QString& lastWriteError()
{
    static thread_local QString text;
    return text;
}

/// Below this many free bytes a disk counts as full for the settings file and its lock.
constexpr qint64 kNearlyFull = 64 * 1024;

/// A file no one may write (no write bit at all) is read-only even for an administrator.
bool isReadOnly(const QFileInfo& info)
{
    constexpr auto anyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return !(info.permissions() & anyWrite) || !info.isWritable();
}

/// Why a file cannot be created in `folder` (its lock, its temporary file), empty when it can.
QString folderProblem(const QString& folder)
{
    const QFileInfo info(folder);
    const QString shown = QDir::toNativeSeparators(folder);
    if (!info.isDir())
        return QStringLiteral("文件夹 %1 不存在").arg(shown);
    const QStorageInfo storage(folder);
    if (storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < kNearlyFull)
        return QStringLiteral("文件夹 %1 所在的磁盘已满").arg(shown);
    if (storage.isValid() && storage.isReadOnly())
        return QStringLiteral("文件夹 %1 所在的磁盘是只读的").arg(shown);
    if (isReadOnly(info))
        return QStringLiteral("文件夹 %1 没有写入权限").arg(shown);
    return {};
}

enum class Tell
{
    User,  ///< refusals the caller cannot foresee: a message box
    Caller ///< the file could not be written: the caller hears false and may ask for the reason
};

void reportNotSaved(const QString& path, const QString& key, const QString& why, Tell tell = Tell::User)
{
    lastWriteError() =
        QStringLiteral("设置“%1”未能保存到设置文件 %2：%3").arg(key, QDir::toNativeSeparators(path), why);
    if (tell == Tell::User)
        ShowError(lastWriteError());
}

} // namespace

bool UpdateIniString(const QString& section, const QString& key,
                     const std::function<std::optional<QString>(const std::optional<QString>&)>& change,
                     const QString& file)
{
    const QString path = resolve(file);
    lastWriteError().clear();
    if (IniFile::hasControlCharacters(section) || IniFile::hasControlCharacters(key) || key.isEmpty()) {
        reportNotSaved(path, key, QStringLiteral("名称中不能有换行符或其他控制字符。"));
        return false;
    }
    // One writer at a time, across every copy of the program: the file is read, changed and
    // replaced under the lock, so no copy writes over a value another copy has just stored.
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.setStaleLockTime(30000);
    if (!lock.tryLock(kLockTimeoutMs)) {
        if (lock.error() != QLockFile::LockFailedError) {
            const QString why = folderProblem(QFileInfo(path).absolutePath());
            reportNotSaved(path, key,
                           QStringLiteral("无法创建锁定文件 %1（%2）。")
                               .arg(QDir::toNativeSeparators(path + QStringLiteral(".lock")),
                                    why.isEmpty() ? QStringLiteral("无法写入该文件夹") : why));
            return false;
        }
        reportNotSaved(path, key,
                       QStringLiteral("设置文件正被另一个程序使用（锁定文件 %1 无法获得），请稍后再试。")
                           .arg(QDir::toNativeSeparators(path + QStringLiteral(".lock"))));
        return false;
    }
    IniFile ini;
    if (load(ini, path) == LoadResult::Unreadable) {
        // Never replace a file that could not be read: its other values would be lost.
        reportNotSaved(path, key, QStringLiteral("设置文件无法读取。"), Tell::Caller);
        return false;
    }
    const std::optional<QString> value = change(ini.value(section, key));
    if (!value)
        return true;
    if (IniFile::hasControlCharacters(*value)) {
        reportNotSaved(path, key, QStringLiteral("设置值中不能有换行符或其他控制字符。"));
        return false;
    }
    if (const QFileInfo target(path); target.exists() && isReadOnly(target)) {
        reportNotSaved(path, key, QStringLiteral("设置文件是只读的。"), Tell::Caller);
        return false;
    }
    ini.setValue(section, key, *value);
    QString why;
    if (!SafeFileWriter::write(path, ini.toBytes(), &why)) {
        reportNotSaved(path, key, why + QStringLiteral(" 原来的设置文件保持不变。"), Tell::Caller);
        return false;
    }
    return true;
}

QString IniWriteProblem(const QString& file)
{
    const QString path = resolve(file);
    const QFileInfo info(path);
    const QString shown = QDir::toNativeSeparators(path);
    if (info.exists() && isReadOnly(info))
        return QStringLiteral("设置文件 %1 是只读的，设置和收据编号无法保存。").arg(shown);
    const QString folder = folderProblem(info.absolutePath());
    if (!folder.isEmpty())
        return QStringLiteral("%1，设置文件 %2 无法保存。").arg(folder, shown);
    return {};
}

QString LastIniWriteError()
{
    return lastWriteError();
}

std::optional<int> ParseIniInteger(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    int value = 0;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = int(t.mid(2).toUInt(&ok, 16));
    else
        value = t.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

QString ReadIniString(const QString& section, const QString& key, const QString& defaultValue,
                      const QString& file)
{
    return readValue(section, key, file).value_or(defaultValue);
}

int ReadIniInteger(const QString& section, const QString& key, int defaultValue, const QString& file)
{
    const auto text = readValue(section, key, file);
    if (!text)
        return defaultValue;
    return ParseIniInteger(*text).value_or(defaultValue);
}

bool ReadIniBool(const QString& section, const QString& key, bool defaultValue, const QString& file)
{
    return ReadIniInteger(section, key, defaultValue ? 1 : 0, file) != 0;
}

bool WriteIniString(const QString& section, const QString& key, const QString& value, const QString& file)
{
    return UpdateIniString(
        section, key, [&value](const std::optional<QString>&) { return std::optional<QString>(value); },
        file);
}

bool WriteIniInteger(const QString& section, const QString& key, int value, const QString& file)
{
    return WriteIniString(section, key, QString::number(value), file);
}

bool WriteIniBool(const QString& section, const QString& key, bool value, const QString& file)
{
    return WriteIniString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"), file);
}
