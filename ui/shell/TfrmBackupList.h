#pragma once

#include <QWidget>

class BackupListModel;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;

/// The window "备份列表": the copies of the backup folder with date, size, kind and check result,
/// and the automatic backup's settings (on/off, copies kept, second folder; administrators
/// only). Restoring from any copy is "还原数据库" of the database frame, unchanged.
class TfrmBackupList : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(TfrmBackupList)

public:
    explicit TfrmBackupList(QWidget* parent = nullptr);

    BackupListModel* gridModel() const { return m_model; }

    void btnRefreshClick();
    void btnSaveClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showSettings();

    QLabel* lblFolder;
    QTableView* sgList;
    QPushButton* btnRefresh;
    QCheckBox* chkAuto;
    QSpinBox* seKept;
    QLineEdit* edtSecond;
    QPushButton* btnSave;
    BackupListModel* m_model;
};
