#include "ui/shell/BackupStatusLabel.h"

#include "core/shell/AutoBackupScheduler.h"
#include "ui/common/GuardedHandler.h"

#include <QTimer>

BackupStatusLabel::BackupStatusLabel(const AutoBackupScheduler* scheduler, QWidget* parent)
    : QLabel(parent), m_scheduler(scheduler)
{
    setObjectName(QStringLiteral("lblBackup"));
    auto* timer = new QTimer(this);
    timer->setInterval(60 * 1000);
    connectGuarded(timer, &QTimer::timeout, this, [this] { refresh(); });
    timer->start();
    connectGuarded(scheduler, &AutoBackupScheduler::statusChanged, this, [this] { refresh(); });
    refresh();
}

void BackupStatusLabel::refresh()
{
    setText(m_scheduler->statusText());
    m_warning = m_scheduler->warning();
    setStyleSheet(m_warning ? QStringLiteral("color: #b00000;") : QString());
}
