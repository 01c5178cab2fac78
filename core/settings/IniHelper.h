#pragma once

#include <QString>
#include <functional>
#include <optional>

/// Single values of the settings file Data/Config.ini. Section and key names match without
/// regard to letter case; every call opens the file, does its one read or write and releases
/// it, so a value written anywhere is seen by the next read.
///
/// The file may be UTF-8 (with or without BOM), UTF-16 with BOM or GB18030; a write keeps the
/// file's encoding and every line it does not change byte for byte. A write reads, changes and
/// replaces the file under a lock beside it (Config.ini.lock), so two copies of the program never
/// lose each other's values, and replaces it in one rename after the new text was written and
/// checked, so a full disk or a crash leaves the old file whole.
///
/// Reads show nothing: a missing or unreadable file gives the caller's default. A write that
/// fails answers false and leaves the file as it was. A refused value (a line break or another
/// control character) and a lock not taken in time are shown in a message naming the file; a
/// file that cannot be written (disk full, no rights) is left to the caller, who finds the
/// reason in LastIniWriteError().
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

/// Reads the value (nothing when absent), asks `change` for the new one and writes it, all under
/// the file's lock. `change` answering nothing writes nothing. Exceptions of `change` pass.
bool UpdateIniString(const QString& section, const QString& key,
                     const std::function<std::optional<QString>(const std::optional<QString>&)>& change,
                     const QString& file = QString());

/// Why the last write of this thread failed, naming the file; empty after a write that worked.
QString LastIniWriteError();

/// The integer form of settings: decimal with optional sign, or 0x hex. Empty when not an integer.
std::optional<int> ParseIniInteger(const QString& text);
