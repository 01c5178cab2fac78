/*
 * Reads and writes single settings values by loading the whole file into a SimpleIni object on
 * each call. readValue falls back to the caller's default when the file is missing, unreadable or
 * lacks the key. writeValue loads, sets one key, serialises everything and replaces the file
 * through QSaveFile. Integers are decimal or 0x hexadecimal, and booleans are read as integers.
 */
#include "core/common/IniHelper.h"

#include "core/common/AppPaths.h"

#include <QFile>
#include <QSaveFile>
// Values are UTF-8 throughout; no wide-character conversion is needed.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

namespace {

QString resolve(const QString& file)
{
    // An empty file argument means the program's own settings file.
    return file.isEmpty() ? AppPaths::configPath() : file;
}

enum class LoadResult
{
    Loaded,
    Missing,
    Unreadable
};

/// Loads the whole file into `ini`; a missing file is an empty one.
LoadResult load(CSimpleIniA& ini, const QString& path)
{
    // Without multi-key mode, SetValue replaces a key's value instead of adding a second line;
    // with spaces off, values are saved as key=value.
    ini.SetUnicode(true);
    ini.SetMultiKey(false);
    ini.SetSpaces(false);
    QFile f(path);
    // A missing file is told apart from an unreadable one, so a write can start from an empty
    // document and create the file.
    if (!f.exists())
        return LoadResult::Missing;
    if (!f.open(QIODevice::ReadOnly))
        return LoadResult::Unreadable;
    const QByteArray content = f.readAll();
    if (ini.LoadData(content.constData(), size_t(content.size())) < 0)
        return LoadResult::Unreadable;
    return LoadResult::Loaded;
}

std::optional<QString> readValue(const QString& section, const QString& key, const QString& file)
{
    CSimpleIniA ini;
    if (load(ini, resolve(file)) != LoadResult::Loaded)
        return std::nullopt;
    const char* value = ini.GetValue(section.toUtf8().constData(), key.toUtf8().constData(), nullptr);
    if (!value)
        return std::nullopt;
    return QString::fromUtf8(value);
}

bool writeValue(const QString& section, const QString& key, const QString& value, const QString& file)
{
    const QString path = resolve(file);
    CSimpleIniA ini;
    if (load(ini, path) == LoadResult::Unreadable)
        return false; // never overwrite a file we could not read: its other values would be lost
    if (ini.SetValue(section.toUtf8().constData(), key.toUtf8().constData(), value.toUtf8().constData()) < 0)
        return false;
    std::string content;
    if (ini.Save(content) < 0)
        return false;
    // QSaveFile writes beside the file and replaces it only on commit(), so a failed write leaves
    // the old contents.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(content.data(), qint64(content.size()));
    return out.commit();
}

} // namespace

std::optional<int> ParseIniInteger(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    int value = 0;
    // Hex digits are read as unsigned after the prefix, e.g. "0x1F" gives 31.
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = int(t.mid(2).toUInt(&ok, 16));
    else
        value = t.toInt(&ok, 10);
    // Trailing text such as "12abc", or a value out of range, fails the conversion and gives no
    // value.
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
    // Any nonzero integer is true, e.g. "2"; text that is not an integer gives the default.
    return ReadIniInteger(section, key, defaultValue ? 1 : 0, file) != 0;
}

bool WriteIniString(const QString& section, const QString& key, const QString& value, const QString& file)
{
    return writeValue(section, key, value, file);
}

bool WriteIniInteger(const QString& section, const QString& key, int value, const QString& file)
{
    return writeValue(section, key, QString::number(value), file);
}

bool WriteIniBool(const QString& section, const QString& key, bool value, const QString& file)
{
    return writeValue(section, key, value ? QStringLiteral("1") : QStringLiteral("0"), file);
}
