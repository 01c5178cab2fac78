#pragma once

#include "core/shell/AutoBackup.h"

#include <QDateTime>
#include <QObject>
#include <optional>

class QThread;
class QTimer;

/// Runs the automatic backup for the running program: the day's copy on a worker thread once the
/// program has started and, every ten minutes, again when the day changed (the second folder
/// catches up then too), and the exit copy when the application is about to quit. The worker has its own
/// database connection and never holds the user-interface thread. A failed copy is told once a
/// run (ShowError, naming the backup folder); an unreachable second folder is said once a day in
/// the status text.
class AutoBackupScheduler : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(AutoBackupScheduler)

public:
    /// Copies older than this many days turn the status text to the warning colour.
    static constexpr int kStaleDays = 7;

    explicit AutoBackupScheduler(QObject* parent = nullptr);
    ~AutoBackupScheduler() override;

    /// The day's copy in the background (now and every ten minutes), and the exit copy at
    /// QCoreApplication::aboutToQuit.
    void start();
    /// The exit copy, on the calling thread, after a background copy still at work ended.
    void runAtExit();
    /// Waits for a background copy at work.
    void wait();

    /// The newest copy up to now: of the backup folder, and with the server kind the newest dump
    /// of the shared database, whichever workstation took it. A copy dated after now (the clock
    /// was set back) is never taken for the last one; `future` names the newest such copy.
    struct LastCopy
    {
        QDateTime moment;
        QDateTime future;
    };
    static LastCopy lastCopy();
    /// lastCopy() with the shared dump already known (invalid: none).
    static LastCopy lastCopyWith(const QDateTime& sharedDump);

    /// The status line's text and whether it needs the warning colour, from one look at the copies.
    struct Status
    {
        QString text;
        bool warning = false;
    };
    Status status() const;

    /// "上次备份：yyyy-MM-dd hh:mm" of the last copy ("上次备份：无"), with a word on a copy dated
    /// after now.
    QString statusText() const;
    /// Whether the status text needs the warning colour.
    bool warning() const;

    static QString statusTextFor(const QDateTime& lastCopy);
    static QString futureText(const QDateTime& future);
    static bool isStale(const QDateTime& lastCopy, const QDateTime& now);

Q_SIGNALS:
    /// The status text changed (after a copy, or with the second folder's note).
    void statusChanged();

private:
    void launch(AutoBackup::Occasion occasion);
    void finished(const AutoBackup::Outcome& outcome);

    QThread* m_worker = nullptr;
    QTimer* m_catchUp = nullptr;
    AutoBackup::Outcome m_outcome;
    QString m_note;
    mutable std::optional<QDateTime> m_sharedDump; ///< the server's last dump, as the last run learnt it
    bool m_atExitDone = false;
    bool m_failureTold = false;
    bool m_noteProblemTold = false;
};
