#pragma once

#include <QByteArray>
#include <QString>

class QFile;

/// Replaces a file's contents so that it is either wholly the old or wholly the new text:
/// the bytes go to a temporary file in the same folder (readable by its owner only), are
/// flushed to the disk and read back, and only then is the temporary file renamed over the
/// target. Any failure removes the temporary file and leaves the target untouched.
class SafeFileWriter
{
public:
    /// True when written; otherwise `why` (if given) receives a Chinese reason.
    static bool write(const QString& path, const QByteArray& bytes, QString* why = nullptr);
    /// Writes a new file whole under `path` (readable by its owner only) unless one is there
    /// already: then another process was faster, its file stays, and that is no failure.
    static bool writeNew(const QString& path, const QByteArray& bytes, QString* why = nullptr);
    /// The name pattern of the temporary files, for cleaning up after a crash.
    static QString temporaryPattern(const QString& path);
    /// Renames `from` over `to` in one step (replacing `to`).
    static bool renameOver(const QString& from, const QString& to);
    /// Makes a file readable and writable by its owner only.
    static void restrictToOwner(const QString& path);
    /// Flushes what was written to `file` from the system's buffers to the disk.
    static bool syncToDisk(QFile& file);
};
