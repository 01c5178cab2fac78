#pragma once

#include <QByteArray>
#include <QString>

/// A file that comes from outside (a sheet to import, a template, the settings file) is read
/// whole only when it is a regular file no larger than its reader's limit: a device such as
/// /dev/zero, a pipe, or a file of many gigabytes is refused with a reason before it can
/// exhaust the machine. The limit is checked on the bytes read too, for a file that grows.
class OutsideFile
{
public:
    /// Why `path` cannot be read whole within `limit` bytes: a Chinese sentence naming the file;
    /// empty when it can.
    static QString problem(const QString& path, qint64 limit);
    /// Reads the whole file into `bytes`; false with the reason in `why`.
    static bool read(const QString& path, qint64 limit, QByteArray* bytes, QString* why);
    /// "256 MB", "64 KB".
    static QString sizeText(qint64 bytes);
};
