#include "core/shell/AutoBackupScheduler.h"

#include "core/common/AppError.h"
#include "core/common/Clock.h"
#include "core/common/Dialogs.h"
#include "core/shell/BackupCatalog.h"
#include "core/shell/BackupSettings.h"
#include "core/shell/DatabaseBackup.h"
#include "core/storage/Database.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <memory>

namespace {

constexpr int kCatchUpMs = 10 * 60 * 1000;

} // namespace

AutoBackupScheduler::AutoBackupScheduler(QObject* parent) : QObject(parent), m_catchUp(new QTimer(this))
{
    // A program left open overnight takes the new day's copy, and the second folder catches up
    // once it is back.
    m_catchUp->setInterval(kCatchUpMs);
    connect(m_catchUp, &QTimer::timeout, this, [this] {
        if (!m_worker)
            launch(AutoBackup::Occasion::DayStart);
    });
}

AutoBackupScheduler::~AutoBackupScheduler()
{
    if (m_worker)
        m_worker->wait(); // nothing is told any more
}

void AutoBackupScheduler::start()
{
    connect(qApp, &QCoreApplication::aboutToQuit, this, &AutoBackupScheduler::runAtExit);
    launch(AutoBackup::Occasion::DayStart);
    m_catchUp->start();
}

void AutoBackupScheduler::launch(AutoBackup::Occasion occasion)
{
    const auto result = std::make_shared<AutoBackup::Outcome>();
    m_worker = QThread::create([occasion, result] {
        *result = AutoBackup::run(occasion);
        Database::closeAll(); // the worker's own connection goes with it
    });
    m_worker->setParent(this);
    connect(m_worker, &QThread::finished, this, [this, result] {
        m_worker->deleteLater();
        m_worker = nullptr;
        finished(*result);
    });
    m_worker->start(QThread::LowPriority);
}

void AutoBackupScheduler::wait()
{
    if (!m_worker)
        return;
    m_worker->wait();
    // The finished handler runs through the event loop; the outcome is told there, if one runs.
    QCoreApplication::sendPostedEvents(this);
}

void AutoBackupScheduler::runAtExit()
{
    if (m_atExitDone)
        return;
    m_atExitDone = true;
    m_catchUp->stop();
    wait();
    finished(AutoBackup::run(AutoBackup::Occasion::Exit));
}

void AutoBackupScheduler::finished(const AutoBackup::Outcome& outcome)
{
    if (outcome.sharedDump.isValid())
        m_sharedDump = outcome.sharedDump;
    // Told once a run: the exit copy failing for the same reason says nothing new.
    if (outcome.result == AutoBackup::Outcome::Result::Failed && !m_failureTold) {
        m_failureTold = true;
        ShowError(outcome.problem);
    }
    if (!outcome.noteProblem.isEmpty() && !m_noteProblemTold) {
        m_noteProblemTold = true;
        ShowError(outcome.noteProblem);
    }
    if (outcome.secondProblem.isEmpty()) {
        m_note.clear();
    } else {
        // Said once a day, however often the folder is tried.
        const QString today = Clock::today().toString(Qt::ISODate);
        if (BackupSettings::secondFolderToldOn() != today) {
            BackupSettings::setSecondFolderToldOn(today);
            m_note = outcome.secondProblem;
        }
    }
    Q_EMIT statusChanged();
}

QString AutoBackupScheduler::statusTextFor(const QDateTime& lastCopy)
{
    return QStringLiteral("上次备份：") + (lastCopy.isValid()
                                               ? lastCopy.toString(QStringLiteral("yyyy-MM-dd hh:mm"))
                                               : QStringLiteral("无"));
}

bool AutoBackupScheduler::isStale(const QDateTime& lastCopy, const QDateTime& now)
{
    return !lastCopy.isValid() || lastCopy.addDays(kStaleDays) < now;
}

AutoBackupScheduler::LastCopy AutoBackupScheduler::lastCopy()
{
    const bool server = Database::kind() == DatabaseKind::Server;
    return lastCopyWith(server ? AutoBackup::lastSharedDump(Clock::now()) : QDateTime());
}

AutoBackupScheduler::LastCopy AutoBackupScheduler::lastCopyWith(const QDateTime& sharedDump)
{
    const QDateTime now = Clock::now();
    LastCopy last;
    last.moment = BackupCatalog::newestUntil(DatabaseBackup::folder(), now, &last.future);
    // A shared server database is dumped by one workstation a day: every workstation shows it.
    if (sharedDump.isValid() && sharedDump <= now && (!last.moment.isValid() || sharedDump > last.moment))
        last.moment = sharedDump;
    return last;
}

QString AutoBackupScheduler::futureText(const QDateTime& future)
{
    return QStringLiteral("（备份 %1 的日期晚于现在，请检查电脑的时钟）")
        .arg(future.toString(QStringLiteral("yyyy-MM-dd hh:mm")));
}

AutoBackupScheduler::Status AutoBackupScheduler::status() const
{
    // The shared dump is asked once here, then learnt from each run on the worker: the status line
    // refreshes every minute and never waits for the server on the window's thread.
    if (!m_sharedDump) {
        try {
            const bool server = Database::kind() == DatabaseKind::Server;
            m_sharedDump = server ? AutoBackup::lastSharedDump(Clock::now()) : QDateTime();
        } catch (const AppError&) {
            m_sharedDump = QDateTime(); // this workstation's own copies are shown
        }
    }
    const LastCopy last = lastCopyWith(*m_sharedDump);
    Status status;
    status.text = statusTextFor(last.moment);
    if (last.future.isValid())
        status.text += futureText(last.future);
    if (!m_note.isEmpty())
        status.text += QStringLiteral("  ") + m_note;
    status.warning = !m_note.isEmpty() || last.future.isValid() || isStale(last.moment, Clock::now());
    return status;
}

QString AutoBackupScheduler::statusText() const
{
    return status().text;
}

bool AutoBackupScheduler::warning() const
{
    return status().warning;
}
