#pragma once

#include <QString>

/// The second place for the automatic copies: a folder on a USB disk or a network share that
/// receives each automatic copy of the backup folder. A copy missing there (the folder was not
/// reachable when it was taken) is written at the next chance, so the second folder catches up;
/// it keeps as many automatic copies as the backup folder. Each copy is written under a passing
/// name and renamed only when whole, so a pulled disk leaves no half copy under a copy's name.
class BackupMirror
{
public:
    /// Copies the automatic copies of `source` missing in `second` and prunes `second` to `kept`.
    /// False with the reason in `why` when `second` is not reachable or a copy fails.
    static bool catchUp(const QString& source, const QString& second, int kept, QString* why);
    /// The sentence for a second folder that cannot be reached.
    static QString unreachableText(const QString& second);
};
