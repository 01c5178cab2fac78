#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

/// The automatic backup: once a day at the first start, and again at exit when the receipts
/// changed since the last automatic copy. A copy is written under a passing name, checked
/// (BackupCopyCheck), then renamed to "Auto_yyyy-MM-dd-hhmmss.bak" in the backup folder; the
/// oldest automatic copies beyond the number kept go (BackupPruner), and the second folder
/// catches up (BackupMirror). With the server kind one workstation a day dumps the database: the
/// one whose row for the day goes into tb_BackupDay first. Runs on any thread, with that
/// thread's own connection; nothing here shows a message.
class AutoBackup
{
public:
    enum class Occasion
    {
        DayStart, ///< a copy unless today's is there
        Exit,     ///< a copy when the receipts changed since the last one
        CatchUp   ///< no copy: only the second folder catches up
    };

    struct Outcome
    {
        enum class Result
        {
            Written,
            NotDue,
            Off,
            Failed
        };
        Result result = Result::NotDue;
        QString file;          ///< the copy written
        QString problem;       ///< why the copy failed, naming the backup folder
        QString secondProblem; ///< why the second folder did not receive the copies
        QString noteProblem;   ///< written, but the settings file could not note it (told once)
        QDateTime sharedDump;  ///< the server kind: the shared database's last dump after this run
    };

    static Outcome run(Occasion occasion);
    /// Takes a copy now, whether due or not: written, checked, renamed, pruned, mirrored.
    static Outcome writeCopy();

    /// What the receipts look like now (count, newest ID, total, newest change log row);
    /// a different text means they changed.
    static QString receiptsMark();
    /// This workstation's name in tb_BackupDay: the computer and its data folder.
    static QString workstation();
    /// The server kind: takes `day` for this workstation; false when another took it first.
    static bool claimDay(const QDate& day);
    /// The server kind: whether this workstation took `day`.
    static bool holdsDay(const QDate& day);
    /// The server kind: when the newest dump of the shared database up to `now` was taken, by
    /// whichever workstation; invalid when none was or the server cannot tell.
    static QDateTime lastSharedDump(const QDateTime& now);

    /// "自动备份失败" with the folder and the reason, as told to the operator.
    static QString failureText(const QString& problem);

private:
    static Outcome runOnce(Occasion occasion);
    static void releaseDay(const QDate& day);
};
