#pragma once

#include <QString>
#include <future>

/// The check of Data/Data.mdb before the program's first write: its twelve tables and their
/// columns, then PRAGMA quick_check over its pages. The check runs on a worker thread while the
/// main window is built and ends before the window shows; a large file's pages are checked in
/// the background while the first window shows. Every write is held until the check passed.
/// A file that fails gives one message naming it and what is wrong, offering to restore the
/// newest backup (the normal checked restore, 否 the default) or to quit. A file another program
/// holds (locked, busy) is not damaged: the message names the holder when the system can tell
/// and offers to try again (是, the default) or to quit, never a restore.
class StartupCheck
{
public:
    /// Files from this size on have their pages checked in the background.
    static constexpr qint64 kBackgroundFrom = 64 * 1024 * 1024;

    /// Cleans leftovers of interrupted backups and restores, then checks. True when the program
    /// may go on (the file passed, or was restored from a backup and then passed).
    static bool run();

    /// run() in two halves, so the program can build its main window meanwhile: begin() starts
    /// cleaning the leftovers and checking a local file on a worker thread; finish() waits for it
    /// and answers a failure on the calling thread. A shared server is checked by finish().
    static void begin();
    static bool finish();

    /// The background page check started by run(), if any.
    static std::shared_future<QString> pending();
    /// Stops a background page check still running: the program is ending, and neither its exit
    /// nor the next start may wait for the check (it would hold the file meanwhile). The check
    /// then answers that it was not done, so no write goes on unchecked. Called when the
    /// application object goes.
    static void stopBackground();

    /// The message for a failed file; true when the newest backup was restored.
    static bool offerRestore(const QString& problem);

    static QString offerText(const QString& problem, const QString& backup);
    /// Why Data/, Data/Data.mdb or Data/Config.ini cannot be written (one line each), empty when
    /// they can; told once at start, so a running number that cannot advance is no surprise.
    static QString writeProblems();
    /// Whether the problem is another program holding the file rather than a damaged file.
    static bool isBusy(const QString& problem);
    /// The message for a file another program holds, naming the holder when known.
    static QString busyText(const QString& problem);

private:
    static QString checkNow(bool allowBackground);
    static void tellWriteProblems();
};
