#include "core/settings/IniHelper.h"

#include "core/common/Dialogs.h"
#include "core/settings/AppPaths.h"
#include "core/settings/IniFile.h"
#include "core/settings/SafeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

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
    QFile f(path);
    if (!f.exists())
        return LoadResult::Missing;
    if (!f.open(QIODevice::ReadOnly))
        return LoadResult::Unreadable;
    const QByteArray content = f.readAll();
    if (f.error() != QFileDevice::NoError)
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
            reportNotSaved(path, key,
                           QStringLiteral("无法创建锁定文件 %1（文件夹不存在或没有写入权限）。")
                               .arg(QDir::toNativeSeparators(path + QStringLiteral(".lock"))));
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
    ini.setValue(section, key, *value);
    QString why;
    if (!SafeFileWriter::write(path, ini.toBytes(), &why)) {
        reportNotSaved(path, key, why + QStringLiteral(" 原来的设置文件保持不变。"), Tell::Caller);
        return false;
    }
    return true;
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
