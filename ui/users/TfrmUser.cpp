#include "ui/users/TfrmUser.h"

#include "core/common/Dialogs.h"
#include "core/common/GridSortProxy.h"
#include "core/users/AccountEditing.h"
#include "core/users/DirectLogin.h"
#include "core/users/Session.h"
#include "core/users/UserAccounts.h"
#include "core/users/UserRights.h"
#include "ui/common/AutoHideMessageLine.h"
#include "ui/common/ComboHelpers.h"
#include "ui/common/GuardedHandler.h"
#include "ui/common/InputNames.h"
#include "ui/common/ListGridKeys.h"
#include "ui/common/ScreenNames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

/// The columns of the account grid: 序号, ID, 用户名, 真实姓名, 用户权限, 状态.
enum UserGridColumn
{
    UserColNo,
    UserColID,
    UserColUserName,
    UserColRealName,
    UserColPower,
    UserColStatus,
    UserColCount
};

QStandardItem* cell(const QString& text, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    item->setTextAlignment(alignment);
    return item;
}

QLabel* inputLabel(const char* objectName, const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(objectName));
    label->setBuddy(buddy);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetAccessibleName(buddy, AccessibleNameOf(text));
    return label;
}

QLineEdit* edit(const char* objectName, bool password, QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(objectName));
    if (password)
        box->setEchoMode(QLineEdit::Password);
    return box;
}

QComboBox* list(const char* objectName, const QStringList& entries, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(objectName));
    box->setEditable(false);
    box->addItems(entries);
    box->setCurrentIndex(0);
    return box;
}

QPushButton* button(const char* objectName, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(objectName));
    b->setAutoDefault(false);
    return b;
}

} // namespace

QString TfrmUser::rulesText()
{
    static const QString lines[] = {
        QStringLiteral("用户帐号管理提示:"),
        QString(),
        QStringLiteral("1、admin"),
        QStringLiteral("      admin 是最高级管理员，可以管理包括自己在内的所有用户帐号"),
        QString(),
        QStringLiteral("2、普通管理员"),
        QStringLiteral("       除 admin 之外的管理员，可以管理包括自己在内、admin除外的用户帐号"),
        QString(),
        QStringLiteral("3、普通用户"),
        QStringLiteral("      只能修改自己的用户帐号"),
        QString(),
        QStringLiteral("4、未登录状态"),
        QStringLiteral("      不能修改任何用户帐号"),
    };
    QStringList all;
    for (const QString& line : lines)
        all.append(line);
    return all.join(QStringLiteral("\r\n"));
}

TfrmUser::TfrmUser(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TfrmUser"));
    setWindowTitle(ScreenNames::kUser);

    auto* edit_ = new QGroupBox(QStringLiteral("编辑"), this);
    edit_->setObjectName(QStringLiteral("gbCtrl"));
    m_directLogin = new QCheckBox(QStringLiteral("下次直接进入系统（打√表示下次不再显示登录界面）"), edit_);
    m_directLogin->setObjectName(QStringLiteral("chkDirectLogin"));
    m_userName = edit("edtUserName", false, edit_);
    m_realName = edit("edtRealName", false, edit_);
    m_password = edit("edtPWD", true, edit_);
    m_password->setPlaceholderText(QStringLiteral("留空则不修改密码"));
    m_password->setToolTip(m_password->placeholderText());
    m_confirm = edit("edtConfPWD", true, edit_);
    m_status = list("cbStatus", {kStatusActive, kStatusInactive}, edit_);
    m_power = list("cbPower", {kPowerAdministrator, kPowerOrdinary}, edit_);
    m_power->setCurrentIndex(1); // a new account is an ordinary user unless made otherwise
    m_msgLabel = new QLabel(edit_);
    m_msgLabel->setObjectName(QStringLiteral("lblMsg"));
    m_msg = new AutoHideMessageLine(m_msgLabel, this);
    auto* rules = new QLabel(edit_);
    rules->setObjectName(QStringLiteral("lbl6"));
    rules->setTextFormat(Qt::PlainText);
    rules->setText(rulesText());
    rules->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_clean = button("btnClean", QStringLiteral("重置"), edit_);
    m_delete = button("btnDelete", QStringLiteral("删除"), edit_);
    m_update = button("btnUpdate", QStringLiteral("修改"), edit_);
    m_add = button("btnAdd", QStringLiteral("增加"), edit_);
    m_add->setDefault(true);
    m_delete->setEnabled(false);
    m_update->setEnabled(false);

    auto* inputs = new QGridLayout;
    inputs->addWidget(m_directLogin, 0, 0, 1, 4);
    inputs->addWidget(inputLabel("lblName", QStringLiteral("用户名:"), m_userName, edit_), 1, 0);
    inputs->addWidget(m_userName, 1, 1);
    inputs->addWidget(inputLabel("lbl1", QStringLiteral("真实姓名:"), m_realName, edit_), 1, 2);
    inputs->addWidget(m_realName, 1, 3);
    inputs->addWidget(inputLabel("lbl2", QStringLiteral("新密码:"), m_password, edit_), 2, 0);
    inputs->addWidget(m_password, 2, 1);
    inputs->addWidget(inputLabel("lbl3", QStringLiteral("确认密码:"), m_confirm, edit_), 2, 2);
    inputs->addWidget(m_confirm, 2, 3);
    inputs->addWidget(inputLabel("lbl5", QStringLiteral("状态:"), m_status, edit_), 3, 0);
    inputs->addWidget(m_status, 3, 1);
    inputs->addWidget(inputLabel("lbl4", QStringLiteral("用户权限:"), m_power, edit_), 3, 2);
    inputs->addWidget(m_power, 3, 3);
    inputs->addWidget(m_msgLabel, 4, 0, 1, 4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {m_clean, m_delete, m_update, m_add})
        buttons->addWidget(b);
    inputs->addLayout(buttons, 5, 0, 1, 4);
    inputs->setColumnMinimumWidth(1, 180);
    inputs->setColumnMinimumWidth(3, 180);
    auto* top = new QHBoxLayout(edit_);
    top->addLayout(inputs);
    top->addSpacing(30);
    top->addWidget(rules, 1);

    auto* listBox = new QGroupBox(QStringLiteral("已有用户"), this);
    listBox->setObjectName(QStringLiteral("gbList"));
    m_model = new QStandardItemModel(0, UserColCount, this);
    m_proxy = new GridSortProxy(this);
    m_proxy->setSourceModel(m_model);
    m_grid = new QTableView(listBox);
    m_grid->setObjectName(QStringLiteral("sgList"));
    m_grid->setAccessibleName(QStringLiteral("已有用户"));
    m_grid->setModel(m_proxy);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setFixedHeight(22);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    auto* listLayout = new QVBoxLayout(listBox);
    listLayout->addWidget(m_grid);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edit_);
    layout->addWidget(listBox, 1);

    connectGuarded(m_grid, &QTableView::clicked, this,
                   [this](const QModelIndex& index) { sgListClick(index); });
    // Space takes the highlighted account, as a click would; moving through the rows does not.
    ListGridKeys::install(m_grid, [this] { sgListClick(m_grid->currentIndex()); });
    connectGuarded(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (m_model->rowCount() < 2)
            return;
        const bool ascending = m_proxy->sortColumn() != column || m_proxy->sortOrder() == Qt::DescendingOrder;
        const QScopedValueRollback<bool> refilling(m_refilling, true);
        m_proxy->sort(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    });
    connectGuarded(m_add, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connectGuarded(m_update, &QPushButton::clicked, this, [this] { btnUpdateClick(); });
    connectGuarded(m_delete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    connectGuarded(m_clean, &QPushButton::clicked, this, [this] { btnCleanClick(); });
    connectGuarded(m_directLogin, &QCheckBox::clicked, this,
                   [this](bool checked) { chkDirectLoginClick(checked); });
}

void TfrmUser::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window's page is hidden and shown again with its tab; its state is kept meanwhile.
    if (m_shown)
        return;
    m_shown = true;
    RunGuarded([this] { FormShow(); });
}

void TfrmUser::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_add->isEnabled()) {
        m_add->click(); // 增加 is the window's default button; its handler runs under the guard
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfrmUser::FormShow()
{
    InitGrid();
    fillGrid();
    m_directLogin->setChecked(ReadDirectLogin());
    m_viewerName = CurrentUserName();
    m_viewerPower = CurrentUserPower();
    m_add->setEnabled(MayAddAccounts(m_viewerPower));
}

void TfrmUser::InitGrid()
{
    const QStringList headings{QStringLiteral("序号"),     QStringLiteral("ID"),
                               QStringLiteral("用户名"),   QStringLiteral("真实姓名"),
                               QStringLiteral("用户权限"), QStringLiteral("状态")};
    m_model->setHorizontalHeaderLabels(headings);
    m_grid->setColumnWidth(UserColNo, 60);
    m_grid->setColumnHidden(UserColID, true);
    for (int c = UserColUserName; c < UserColCount; ++c)
        m_grid->setColumnWidth(c, 150);
}

void TfrmUser::fillGrid()
{
    const QList<UserAccount> accounts = ReadUserAccounts();
    const QScopedValueRollback<bool> refilling(m_refilling, true);
    m_proxy->sort(-1); // rows in the order of the statement (ascending ID)
    m_model->removeRows(0, m_model->rowCount());
    m_model->setRowCount(int(accounts.size()));
    for (int r = 0; r < accounts.size(); ++r) {
        const UserAccount& a = accounts.at(r);
        m_model->setItem(r, UserColNo, cell(QString::number(r + 1), Qt::AlignCenter));
        m_model->setItem(r, UserColID, cell(QString::number(a.id)));
        m_model->setItem(r, UserColUserName, cell(a.userName));
        m_model->setItem(r, UserColRealName, cell(a.realName));
        m_model->setItem(r, UserColPower, cell(a.power));
        m_model->setItem(r, UserColStatus, cell(a.status));
    }
}

void TfrmUser::message(const QString& text)
{
    m_msg->show(text);
}

AccountInput TfrmUser::typedInput() const
{
    return {m_userName->text(), m_realName->text(),     m_password->text(),
            m_confirm->text(),  m_power->currentText(), m_status->currentText()};
}

void TfrmUser::ResetInput()
{
    m_add->setEnabled(MayAddAccounts(m_viewerPower));
    m_update->setEnabled(false);
    m_delete->setEnabled(false);
    m_userName->setEnabled(true);
    m_status->setEnabled(true);
    m_power->setEnabled(true);
    m_userName->clear();
    m_realName->clear();
    m_password->clear();
    m_confirm->clear();
    m_power->setCurrentIndex(1);
    m_status->setCurrentIndex(0);
}

void TfrmUser::sgListClick(const QModelIndex& index)
{
    if (!index.isValid())
        return; // no entry row: nothing to take as an ID
    const int row = m_proxy->mapToSource(index).row();
    const auto cellText = [this, row](int column) {
        const QStandardItem* item = m_model->item(row, column);
        return item ? item->text() : QString();
    };
    m_power->setEnabled(false);
    m_status->setEnabled(false);
    m_userName->setEnabled(false);
    m_selectedId = cellText(UserColID);
    m_selectedUserName = cellText(UserColUserName);
    m_userName->setText(m_selectedUserName);
    m_realName->setText(cellText(UserColRealName));
    SetComboBoxItemIndex(m_power, cellText(UserColPower));
    SetComboBoxItemIndex(m_status, cellText(UserColStatus));

    const AccountRights rights = RightsOnAccount(m_viewerName, m_viewerPower, m_selectedUserName);
    m_add->setEnabled(false);
    m_power->setEnabled(rights.editPowerAndStatus);
    m_status->setEnabled(rights.editPowerAndStatus);
    m_update->setEnabled(rights.update);
    m_delete->setEnabled(rights.remove);
}

void TfrmUser::btnAddClick()
{
    m_msg->restartCountdown();
    const AccountOutcome outcome = AddAccount(typedInput());
    message(outcome.message);
    if (!outcome.done)
        return;
    fillGrid();
    ResetInput();
}

void TfrmUser::btnUpdateClick()
{
    m_msg->restartCountdown();
    const AccountOutcome outcome = ChangeAccount(m_selectedId, typedInput());
    message(outcome.message);
    if (!outcome.done)
        return;
    fillGrid();
    ResetInput();
}

void TfrmUser::btnDeleteClick()
{
    m_msg->restartCountdown();
    // No is the default answer: Enter on the question never deletes an account.
    if (!AskConfirmDefaultNo(QStringLiteral("确定要删除用户“%1”吗？").arg(m_selectedUserName)))
        return;
    const AccountOutcome outcome = RemoveAccount(m_selectedId);
    message(outcome.message);
    if (!outcome.done)
        return;
    fillGrid();
    m_update->setEnabled(false);
    m_delete->setEnabled(false);
    ResetInput();
}

void TfrmUser::btnCleanClick()
{
    ResetInput();
}

void TfrmUser::chkDirectLoginClick(bool checked)
{
    WriteDirectLogin(checked);
}
