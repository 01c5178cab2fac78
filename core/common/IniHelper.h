#pragma once

#include <QString>
#include <optional>

/// Single values of the settings file Data/Config.ini (UTF-8). Section and key names match
/// without regard to letter case; every call opens the file, does its one read or write and
/// releases it, so a value written anywhere is seen by the next read. A write changes only
/// its key and keeps every other line. The operations show nothing: a missing or unreadable
/// file gives the caller's default, a write that fails answers false and leaves the file as it was.
/// `file` defaults to the program's Data/Config.ini.

QString ReadIniString(const QString& section, const QString& key, const QString& defaultValue,
                      const QString& file = QString());
/// Decimal with an optional sign, or hexadecimal after 0x/0X; anything else gives the default.
int ReadIniInteger(const QString& section, const QString& key, int defaultValue,
                   const QString& file = QString());
/// Read as an integer (default 1 for true, 0 for false); any value other than 0 is true.
bool ReadIniBool(const QString& section, const QString& key, bool defaultValue,
                 const QString& file = QString());

bool WriteIniString(const QString& section, const QString& key, const QString& value,
                    const QString& file = QString());
bool WriteIniInteger(const QString& section, const QString& key, int value, const QString& file = QString());
/// Written as "1" or "0".
bool WriteIniBool(const QString& section, const QString& key, bool value, const QString& file = QString());

/// The integer form of settings: decimal with optional sign, or 0x hex. Empty when not an integer.
std::optional<int> ParseIniInteger(const QString& text);
