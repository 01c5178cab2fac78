/*
 * Shows the scheduler's status text and turns it dark red whenever that status carries a warning.
 * It refreshes on the scheduler's statusChanged, once a minute from its own timer, and once at
 * construction.
 */
#include "ui/shell/BackupStatusLabel.h"

#include "core/shell/AutoBackupScheduler.h"
#include "ui/common/GuardedHandler.h"

#include <QTimer>

BackupStatusLabel::BackupStatusLabel(const AutoBackupScheduler* scheduler, QWidget* parent)
    : QLabel(parent), m_scheduler(scheduler)
{
    setObjectName(QStringLiteral("lblBackup"));
    auto* timer = new QTimer(this);
    // 60 * 1000 ms is one minute, so a change that no scheduler signal reports still shows within
    // a minute.
    timer->setInterval(60 * 1000);
    connectGuarded(timer, &QTimer::timeout, this, [this] { refresh(); });
    timer->start();
    connectGuarded(scheduler, &AutoBackupScheduler::statusChanged, this, [this] { refresh(); });
    refresh();
}

void BackupStatusLabel::refresh()
{
    const AutoBackupScheduler::Status status = m_scheduler->status();
    setText(status.text);
    m_warning = status.warning;
    // An empty style sheet restores the default colour once the warning clears.
    setStyleSheet(m_warning ? QStringLiteral("color: #b00000;") : QString());
}
