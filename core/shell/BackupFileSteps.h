#pragma once

#include <QString>

/// The file steps every backup copy takes, hand-made or automatic, each answering false with a
/// Chinese reason in `why`: the backup folder made when missing (one level), a file written by
/// another program (pg_dump, the engine) flushed to the disk, and the rename of a whole copy to a
/// name no file carries yet.
class BackupFileSteps
{
public:
    static bool makeFolder(const QString& dir, QString* why);
    static bool syncFile(const QString& path, QString* why);
    /// Renames `from` to `to`, which must not exist.
    static bool renameNew(const QString& from, const QString& to, QString* why);
};
