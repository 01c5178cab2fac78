/*
 * Builds the backup list window: a folder label with a refresh button, a read-only table over a
 * BackupListModel that selects whole rows, a hint on restoring, and a row of automatic-backup
 * settings. Each time the window is shown, the label is refreshed and the model is reloaded from
 * the backup folder under the guard. Saving is refused to non-administrators, and the stored
 * settings are put back into the controls. For administrators, BackupSettings::save returns an
 * error text, which is empty on success, and after success the stored values are read back into
 * the controls.
 */
#include "ui/shell/TfrmBackupList.h"

#include "core/common/AppError.h"
#include "core/common/Dialogs.h"
#include "core/shell/BackupListModel.h"
#include "core/shell/BackupOwner.h"
#include "core/shell/BackupSettings.h"
#include "core/shell/DatabaseBackup.h"
#include "core/users/Session.h"
#include "ui/common/GuardedHandler.h"
#include "ui/common/InputNames.h"

#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

namespace {
const QString kKeptLabel = QStringLiteral("保留自动备份份数:");
const QString kSecondLabel = QStringLiteral("第二备份目录:");
} // namespace

TfrmBackupList::TfrmBackupList(QWidget* parent) : QWidget(parent), m_model(new BackupListModel(this))
{
    setObjectName(QStringLiteral("TfrmBackupList"));
    setWindowTitle(QStringLiteral("备份列表"));
    lblFolder = new QLabel(this);
    lblFolder->setObjectName(QStringLiteral("lblFolder"));
    lblFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    btnRefresh = new QPushButton(QStringLiteral("刷新"), this);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    sgList = new QTableView(this);
    sgList->setObjectName(QStringLiteral("sgList"));
    SetAccessibleName(sgList, QStringLiteral("备份文件列表"));
    sgList->setModel(m_model);
    sgList->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgList->verticalHeader()->hide();
    sgList->horizontalHeader()->setStretchLastSection(true);
    // These are the pixel widths for columns 0 to 3; the array and the loop bound must change
    // together if columns are added.
    const int widths[] = {150, 90, 60, 90};
    for (int column = 0; column < 4; ++column)
        sgList->setColumnWidth(column, widths[column]);

    chkAuto = new QCheckBox(QStringLiteral("自动备份（每天第一次启动时，退出时收据有改动再备份一次）"), this);
    chkAuto->setObjectName(QStringLiteral("chkAuto"));
    seKept = new QSpinBox(this);
    seKept->setObjectName(QStringLiteral("seKept"));
    // With a range of 1 to 9999, zero kept copies cannot be entered.
    seKept->setRange(1, 9999);
    edtSecond = new QLineEdit(this);
    edtSecond->setObjectName(QStringLiteral("edtSecond"));
    edtSecond->setPlaceholderText(QStringLiteral("U盘或网络共享上的文件夹，不用则留空"));
    btnSave = new QPushButton(QStringLiteral("保存设置"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));

    // The labels are separate widgets and are not buddied to these controls, so the accessible
    // names are taken from the label texts.
    SetAccessibleName(seKept, AccessibleNameOf(kKeptLabel));
    SetAccessibleName(edtSecond, AccessibleNameOf(kSecondLabel));

    auto* top = new QHBoxLayout;
    top->addWidget(lblFolder, 1);
    top->addWidget(btnRefresh);
    auto* settings = new QHBoxLayout;
    settings->addWidget(chkAuto);
    settings->addWidget(new QLabel(kKeptLabel, this));
    settings->addWidget(seKept);
    settings->addWidget(new QLabel(kSecondLabel, this));
    settings->addWidget(edtSecond, 1);
    settings->addWidget(btnSave);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(sgList, 1);
    layout->addWidget(
        new QLabel(QStringLiteral("还原请用左侧的“还原数据库”，选择上面列出的任一备份文件。"), this));
    layout->addLayout(settings);

    connectGuarded(btnRefresh, &QPushButton::clicked, this, [this] { btnRefreshClick(); });
    connectGuarded(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    // The stored settings load once at construction, and the list itself waits for the first show.
    showSettings();
}

void TfrmBackupList::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Reloading on every show makes copies created in the meantime appear.
    RunGuarded([this] { btnRefreshClick(); });
}

void TfrmBackupList::showSettings()
{
    chkAuto->setChecked(BackupSettings::autoBackupOn());
    seKept->setValue(BackupSettings::copiesKept());
    edtSecond->setText(QDir::toNativeSeparators(BackupSettings::secondFolder()));
}

void TfrmBackupList::btnRefreshClick()
{
    // Several databases may share a home folder: the list says whose copies it shows.
    QString database;
    try {
        // currentDatabase may throw AppError, and in that case the label simply leaves out the
        // database part.
        database = QStringLiteral("    数据库: ") + BackupOwner::currentDatabase();
    } catch (const AppError&) {
    }
    lblFolder->setText(QStringLiteral("备份目录: ") + QDir::toNativeSeparators(DatabaseBackup::folder()) +
                       database);
    m_model->reload(DatabaseBackup::folder());
}

void TfrmBackupList::btnSaveClick()
{
    if (!CurrentUserIsAdministrator()) {
        ShowRightsTip(QStringLiteral("只有管理员可以修改自动备份设置。"));
        // This puts back the stored values and undoes whatever the user changed in the controls.
        showSettings();
        return;
    }
    const QString problem = BackupSettings::save(chkAuto->isChecked(), seKept->value(), edtSecond->text());
    if (!problem.isEmpty()) {
        ShowError(problem);
        // On error the controls keep the user's input so that it can be corrected.
        return;
    }
    // Reading the values back shows them as stored, for example a second folder shown with native
    // separators.
    showSettings();
    ShowDone(QStringLiteral("自动备份设置已保存。"));
}
