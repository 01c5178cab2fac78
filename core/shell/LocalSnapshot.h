#pragma once

#include <QString>

/// A consistent copy of the local database file taken through SQLite's online backup API on the
/// calling thread's own connection, never a raw copy of a file that may be in the middle of a
/// write. The receipts are counted in the same read transaction as the copy, so the count is
/// what the copy must hold.
class LocalSnapshot
{
public:
    /// Copies the database into `target` (an empty or missing file); `receipts` receives the
    /// source's receipt count at the moment of the copy. False with the reason in `why`; a
    /// failed copy may leave `target` behind for the caller to remove.
    static bool write(const QString& target, qint64* receipts, QString* why);
};
