#pragma once

#include <QString>
#include <QStringList>

/// The second place for the automatic copies: a folder on a USB disk or a network share that
/// receives each automatic copy of the backup folder. A copy missing there (the folder was not
/// reachable when it was taken) is written at the next chance, so the second folder catches up;
/// it keeps as many automatic copies as the backup folder, the newest first, and only copies that
/// pass their check. Each copy is written under a passing name and renamed only when whole, so a
/// pulled disk leaves no half copy under a copy's name. Like the backup folder, the second folder
/// holds one database's copies (BackupOwner); another database's go into a folder of their own.
class BackupMirror
{
public:
    /// Copies the automatic copies of `source` missing in `second` and prunes `second` to `kept`.
    /// False with the reason in `why` when `second` is not reachable or a copy fails.
    static bool catchUp(const QString& source, const QString& second, int kept, QString* why);
    /// The sentence for a second folder that cannot be reached.
    static QString unreachableText(const QString& second);
    /// The sentence for copies left out because they failed their check.
    static QString failedCheckText(const QStringList& names);
};
