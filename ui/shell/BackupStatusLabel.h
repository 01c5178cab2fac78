#pragma once

#include <QLabel>

class AutoBackupScheduler;

/// The status bar's "上次备份：yyyy-MM-dd hh:mm", in the warning colour when the newest copy is
/// older than a week (or the second folder could not be reached today). Follows the scheduler,
/// and looks at the backup folder again every minute (a hand-made backup, a new day).
class BackupStatusLabel : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY(BackupStatusLabel)

public:
    BackupStatusLabel(const AutoBackupScheduler* scheduler, QWidget* parent = nullptr);

    void refresh();
    bool showsWarning() const { return m_warning; }

private:
    const AutoBackupScheduler* m_scheduler;
    bool m_warning = false;
};
