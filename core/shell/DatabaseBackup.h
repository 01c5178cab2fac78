#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

/// Backup and restore of the database file Data/Data.mdb, or, with the server kind, of the server
/// database through pg_dump and pg_restore (ServerDump) into the same folder under the same names.
///
/// A backup is a consistent copy made by the database itself (VACUUM INTO), never a raw copy of
/// a file that may be in the middle of a write, and never overwrites an existing backup.
/// A restore accepts only a database of this program (it opens, passes the integrity check and
/// holds the twelve tables) and replaces Data/Data.mdb in one rename, so there is no moment
/// without a database; the replaced file is kept beside it as a safety copy. A file another
/// program holds is never replaced. Files being written are readable by their owner only from
/// the moment they exist.
class DatabaseBackup
{
public:
    /// The folder "澄川收据通数据库备份" in the user's home folder; in the data folder itself when
    /// that was named with --data-folder or RECEIPTS_DATA_FOLDER.
    static QString defaultFolder();
    /// The folder of the database in use's copies: the base folder (defaultFolder(), or the one a
    /// test set), unless that is recorded for another database (BackupOwner).
    static QString folder();
    /// The base folder; tests put it elsewhere. An empty text restores the default.
    static QString baseFolder();
    static void setFolder(const QString& folder);
    /// Makes folder() when it is missing and records the database in use for it; false with a
    /// Chinese reason in `why`.
    static bool makeOwnFolder(const QString& dir, QString* why);

    /// folder() + "/Data_yyyy-MM-dd-hhmmss.bak" for the moment.
    static QString backupFileName(const QDateTime& moment);

    /// Writes a backup named after Clock::now(). Creates the backup folder (one level) when it
    /// is missing. Returns the new file's path, or an empty text when the folder cannot be
    /// created, a backup of that second exists already or the copy fails.
    static QString backup();

    /// True when `path` is a database of this program.
    static bool isReceiptsDatabase(const QString& path);

    /// Replaces the database by `source` (checked with isReceiptsDatabase), closing every
    /// connection first. On success `safetyCopy` receives the path of the replaced file's copy.
    /// On failure the database is left as it was.
    static bool replaceDatabase(const QString& source, QString* safetyCopy = nullptr);

    /// Removes what interrupted backups and restores left behind: passing backup files
    /// (*.bak.part, their journals and locks) and Data.mdb.restoring of any age once no copy at work
    /// holds their lock (PartFileLock), temporary settings files older than a few minutes, and
    /// all but the newest three safety copies (Data.mdb.before-restore-* beside the database,
    /// before-restore-*.bak of the server kind in the backup folder).
    static void cleanLeftovers();
    /// How many safety copies of replaced databases are kept.
    static constexpr int kSafetyCopiesKept = 3;

    /// The newest backup file of the backup folder, hand-made or automatic, or an empty text
    /// when there is none.
    static QString newestBackup();

    /// "备份数据库": backup() with its message.
    static void runBackup();
    /// "还原数据库": administrators only; asks, lets the user choose a backup file and replaces
    /// the database. True when it was replaced, so the program must end. `mayDropUnsavedWork`,
    /// asked after the rights check and before anything else, may stop it (typed work not stored).
    static bool runRestore(const std::function<bool()>& mayDropUnsavedWork = {});
    /// "打开备份目录": opens the backup folder if it exists; nothing otherwise. When no file manager
    /// can be started, a message shows the folder's path instead.
    static void openFolder();

    /// Why the last backup or restore failed (a Chinese sentence, the engine's own text after
    /// "详细信息："), empty when unknown.
    static QString lastProblem();
    /// `text`, followed by lastProblem() on a line of its own when there is one.
    static QString withProblem(const QString& text);

    static QString restoreConfirmText();
    static QString backupDoneText(const QString& file);
    static QString restoreDoneText(const QString& safetyCopy);

private:
    /// The server kind: the current database is dumped to before-restore-*.bak in the backup
    /// folder, then the chosen dump is restored in one transaction.
    static bool replaceServerDatabase(const QString& source, QString* safetyCopy);
};
