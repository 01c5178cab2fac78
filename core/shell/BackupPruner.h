#pragma once

#include <QString>

/// Keeps the newest `kept` automatic copies of a backup folder's own database (BackupOwner) and
/// removes the older ones, oldest first. Hand-made backups, earlier copies whose database is not
/// recorded, and every other file are never touched.
class BackupPruner
{
public:
    /// How many copies were removed.
    static int prune(const QString& folder, int kept);
};
