#pragma once

#include <QString>

/// The locks the engine takes on Data/Data.mdb are record locks on fixed bytes of the file (from
/// its first gigabyte on, whatever its size). This class asks the system who holds them, and
/// holds them itself while the file is replaced, so that no other program is in the middle of a
/// write (with a journal of its own beside the file) at that moment.
///
/// A record lock belongs to the process and ends when any descriptor of the file in the process
/// is closed: while a DatabaseFileLock is held, the file is read through it (copyTo) and never
/// opened a second time.
class DatabaseFileLock
{
public:
    explicit DatabaseFileLock(const QString& path);
    ~DatabaseFileLock();
    DatabaseFileLock(const DatabaseFileLock&) = delete;
    DatabaseFileLock& operator=(const DatabaseFileLock&) = delete;

    /// The id of another process holding a lock on the file, 0 when none does (or the system
    /// cannot tell). The file is not opened for this.
    static qint64 holder(const QString& path);
    /// "进程 1234（receipts）" for the process holding the file, empty when none does.
    static QString holderText(const QString& path);

    /// Takes the engine's exclusive lock without waiting. False when another process holds a
    /// lock (holder() names it) or the file cannot be opened.
    bool tryLockExclusive();
    bool isLocked() const { return m_locked; }
    /// Copies the locked file to `target`, created readable by its owner only; false with a
    /// Chinese reason in `why`.
    bool copyTo(const QString& target, QString* why) const;
    /// Lets the lock go (also at destruction).
    void release();

private:
    QString m_path;
    int m_fd = -1;
    bool m_locked = false;
};
