#pragma once

#include <QString>

/// The automatic backup's keys in Data/Config.ini, section [Backup]:
///   AutoBackup=1        automatic copies on (1, the default) or off (0)
///   AutoBackupKeep=30   how many automatic copies are kept (1 or more; the oldest go first)
///   SecondFolder=       a second folder (a USB disk, a network share) that receives each
///                       automatic copy too; empty: none
/// LastCopyMark and SecondFolderToldOn are the program's own notes: what the receipts looked
/// like at the last automatic copy, and the day the unreachable second folder was last told.
class BackupSettings
{
public:
    static constexpr int kDefaultKept = 30;

    static bool autoBackupOn();
    static bool setAutoBackupOn(bool on);
    static int copiesKept();
    static bool setCopiesKept(int kept);
    static QString secondFolder();
    static bool setSecondFolder(const QString& folder);

    /// Writes the three settings; the problem in Chinese, empty when every key was written. A
    /// second folder must be an absolute path other than the backup folder, and usable now
    /// (secondFolderProblem).
    static QString save(bool on, int kept, const QString& secondFolder);
    /// Why `folder` cannot serve as the second folder now, empty when it can. A missing folder
    /// whose parent is there is made (one level); a missing parent is told.
    static QString secondFolderProblem(const QString& folder);

    static QString lastCopyMark();
    static bool setLastCopyMark(const QString& mark);
    static QString secondFolderToldOn();
    static bool setSecondFolderToldOn(const QString& day);
};
