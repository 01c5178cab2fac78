#pragma once

#include <QLockFile>
#include <QString>
#include <QStringList>

class QDir;

/// A file being written for a backup or a restore (X.bak.part, Data.mdb.restoring) is announced by
/// a lock beside it, X.lock, held for as long as it is written. A leftover whose lock nobody holds
/// is what an interrupted copy left behind, whatever its age, and may go; one whose lock is held
/// belongs to a copy at work and stays.
class PartFileLock
{
public:
    explicit PartFileLock(const QString& partPath);
    PartFileLock(const PartFileLock&) = delete;
    PartFileLock& operator=(const PartFileLock&) = delete;

    /// Takes the lock without waiting; false when another copy of the program holds it.
    bool lock();

    /// Removes the files of `dir` matching `patterns` whose writer is gone. `markers` are the
    /// endings of the written files (".bak.part"): a match is owned by the file named up to its
    /// marker, so X.bak.part-journal goes with X.bak.part. A matching lock left without its file
    /// (the writer was killed after the rename) goes when nobody holds it.
    static void removeLeftovers(const QDir& dir, const QStringList& patterns, const QStringList& markers);

private:
    QLockFile m_lock;
};
