/*
 * Builds the account page: an edit group with name, real-name, password, status and power inputs
 * plus the 增加, 修改, 删除 and 重置 buttons, and a grid of all accounts shown through a sort proxy. On
 * first show, FormShow fills the grid, loads the direct-login setting and records the signed-in
 * viewer's name and power, which every later rights check uses. Clicking a row loads it into the
 * inputs, remembers its ID and name in m_selectedId and m_selectedUserName, and enables only the
 * actions RightsOnAccount allows. Each button passes the typed input to an account operation and
 * shows its message; on success it refills the grid and resets the inputs.
 */
#include "ui/users/TfrmUser.h"

#include "core/common/Dialogs.h"
#include "core/users/AccountEditing.h"
#include "core/users/DirectLogin.h"
#include "core/users/Session.h"
#include "core/users/UserAccounts.h"
#include "core/users/UserRights.h"
#include "ui/common/AutoHideMessageLine.h"
#include "ui/common/ComboHelpers.h"
#include "ui/common/GridSortProxy.h"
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
    // UserColCount is the number of columns: it sizes the model and bounds the width loop in
    // InitGrid, so a new column goes before it.
    UserColCount
};

// Cells are read-only in addition to the view's NoEditTriggers, so grid text changes only through
// fillGrid.
QStandardItem* cell(const QString& text, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    item->setTextAlignment(alignment);
    return item;
}

// The buddy link lets the label's mnemonic move focus to the input, and the input's accessible
// name is taken from the label text.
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

// With autoDefault off, a focused button ignores Enter, which then travels up to keyPressEvent and
// presses 增加; btnAdd alone is made default.
QPushButton* button(const char* objectName, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(objectName));
    b->setAutoDefault(false);
    return b;
}

} // namespace

// The blank QString entries become empty lines in the join; the thirteen entries are joined by
// twelve CR LF separators.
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
    chkDirectLogin = new QCheckBox(QStringLiteral("下次直接进入系统（打√表示下次不再显示登录界面）"), edit_);
    chkDirectLogin->setObjectName(QStringLiteral("chkDirectLogin"));
    edtUserName = edit("edtUserName", false, edit_);
    edtRealName = edit("edtRealName", false, edit_);
    edtPWD = edit("edtPWD", true, edit_);
    edtPWD->setPlaceholderText(QStringLiteral("留空则不修改密码"));
    edtPWD->setToolTip(edtPWD->placeholderText());
    edtConfPWD = edit("edtConfPWD", true, edit_);
    cbStatus = list("cbStatus", {kStatusActive, kStatusInactive}, edit_);
    cbPower = list("cbPower", {kPowerAdministrator, kPowerOrdinary}, edit_);
    cbPower->setCurrentIndex(1); // a new account is an ordinary user unless made otherwise
    lblMsg = new QLabel(edit_);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    m_msg = new AutoHideMessageLine(lblMsg, this);
    auto* rules = new QLabel(edit_);
    rules->setObjectName(QStringLiteral("lbl6"));
    rules->setTextFormat(Qt::PlainText);
    rules->setText(rulesText());
    rules->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    btnClean = button("btnClean", QStringLiteral("重置"), edit_);
    btnDelete = button("btnDelete", QStringLiteral("删除"), edit_);
    btnUpdate = button("btnUpdate", QStringLiteral("修改"), edit_);
    btnAdd = button("btnAdd", QStringLiteral("增加"), edit_);
    // 修改 and 删除 stay off until a row is clicked; whether 增加 is enabled is decided in FormShow,
    // once the viewer's power is known.
    btnAdd->setDefault(true);
    btnDelete->setEnabled(false);
    btnUpdate->setEnabled(false);

    // Row 0 holds the tick box across all four columns, rows 1 to 3 hold label/input pairs, row 4
    // holds the message line and row 5 the button row, pushed right by the stretch.
    auto* inputs = new QGridLayout;
    inputs->addWidget(chkDirectLogin, 0, 0, 1, 4);
    inputs->addWidget(inputLabel("lblName", QStringLiteral("用户名:"), edtUserName, edit_), 1, 0);
    inputs->addWidget(edtUserName, 1, 1);
    inputs->addWidget(inputLabel("lbl1", QStringLiteral("真实姓名:"), edtRealName, edit_), 1, 2);
    inputs->addWidget(edtRealName, 1, 3);
    inputs->addWidget(inputLabel("lbl2", QStringLiteral("新密码:"), edtPWD, edit_), 2, 0);
    inputs->addWidget(edtPWD, 2, 1);
    inputs->addWidget(inputLabel("lbl3", QStringLiteral("确认密码:"), edtConfPWD, edit_), 2, 2);
    inputs->addWidget(edtConfPWD, 2, 3);
    inputs->addWidget(inputLabel("lbl5", QStringLiteral("状态:"), cbStatus, edit_), 3, 0);
    inputs->addWidget(cbStatus, 3, 1);
    inputs->addWidget(inputLabel("lbl4", QStringLiteral("用户权限:"), cbPower, edit_), 3, 2);
    inputs->addWidget(cbPower, 3, 3);
    inputs->addWidget(lblMsg, 4, 0, 1, 4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {btnClean, btnDelete, btnUpdate, btnAdd})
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
    // The view sees only the proxy, so sorting reorders what is shown without moving model rows;
    // sgListClick maps each click back to the model row.
    m_model = new QStandardItemModel(0, UserColCount, this);
    m_proxy = new GridSortProxy(this);
    m_proxy->setSourceModel(m_model);
    sgList = new QTableView(listBox);
    sgList->setObjectName(QStringLiteral("sgList"));
    sgList->setAccessibleName(QStringLiteral("已有用户"));
    sgList->setModel(m_proxy);
    sgList->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgList->setSelectionMode(QAbstractItemView::SingleSelection);
    sgList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgList->verticalHeader()->hide();
    sgList->horizontalHeader()->setFixedHeight(22);
    sgList->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    sgList->horizontalHeader()->setSectionsClickable(true);
    auto* listLayout = new QVBoxLayout(listBox);
    listLayout->addWidget(sgList);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edit_);
    layout->addWidget(listBox, 1);

    connectGuarded(sgList, &QTableView::clicked, this,
                   [this](const QModelIndex& index) { sgListClick(index); });
    // Space takes the highlighted account, as a click would; moving through the rows does not.
    ListGridKeys::install(sgList, [this] { sgListClick(sgList->currentIndex()); });
    connectGuarded(sgList->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        // With fewer than two rows there is nothing to order, so the header click is ignored.
        if (m_model->rowCount() < 2)
            return;
        // A new column, or the current one in descending order, sorts ascending, and a second
        // click on an ascending column turns it descending. After fillGrid the sort column is -1,
        // so the first click on any header sorts ascending.
        const bool ascending = m_proxy->sortColumn() != column || m_proxy->sortOrder() == Qt::DescendingOrder;
        const QScopedValueRollback<bool> refilling(m_refilling, true);
        m_proxy->sort(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    });
    connectGuarded(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connectGuarded(btnUpdate, &QPushButton::clicked, this, [this] { btnUpdateClick(); });
    connectGuarded(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    connectGuarded(btnClean, &QPushButton::clicked, this, [this] { btnCleanClick(); });
    // clicked fires only on user action and not on setChecked, so loading the setting in FormShow
    // does not write it back.
    connectGuarded(chkDirectLogin, &QCheckBox::clicked, this,
                   [this](bool checked) { chkDirectLoginClick(checked); });
}

void TfrmUser::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window's page is hidden and shown again with its tab; its state is kept meanwhile.
    if (m_shown)
        return;
    // m_shown is set before FormShow runs, so a FormShow that fails is not retried on a later
    // show.
    m_shown = true;
    RunGuarded([this] { FormShow(); });
}

void TfrmUser::keyPressEvent(QKeyEvent* event)
{
    // When 增加 is disabled, Enter goes to the base handler instead.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && btnAdd->isEnabled()) {
        btnAdd->click(); // 增加 is the window's default button; its handler runs under the guard
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfrmUser::FormShow()
{
    // The grid is filled first; the viewer's name and power are read once here and are not
    // refreshed on later shows.
    InitGrid();
    fillGrid();
    chkDirectLogin->setChecked(ReadDirectLogin());
    m_viewerName = CurrentUserName();
    m_viewerPower = CurrentUserPower();
    btnAdd->setEnabled(MayAddAccounts(m_viewerPower));
}

void TfrmUser::InitGrid()
{
    const QStringList headings{QStringLiteral("序号"),     QStringLiteral("ID"),
                               QStringLiteral("用户名"),   QStringLiteral("真实姓名"),
                               QStringLiteral("用户权限"), QStringLiteral("状态")};
    m_model->setHorizontalHeaderLabels(headings);
    sgList->setColumnWidth(UserColNo, 60);
    // The ID column is hidden but kept, because sgListClick reads the account ID from it.
    sgList->setColumnHidden(UserColID, true);
    for (int c = UserColUserName; c < UserColCount; ++c)
        sgList->setColumnWidth(c, 150);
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
        // 序号 is the 1-based position in the read order, so three accounts get 1, 2 and 3; after a
        // header sort the numbers travel with their rows.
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
    // The six values are brace-initialised by position, so reordering them changes which
    // AccountInput field each one fills.
    return {edtUserName->text(), edtRealName->text(),    edtPWD->text(),
            edtConfPWD->text(),  cbPower->currentText(), cbStatus->currentText()};
}

// Returns the inputs to the new-account state: only 增加 may be on, power falls back to the second
// entry and status to the first.
void TfrmUser::ResetInput()
{
    btnAdd->setEnabled(MayAddAccounts(m_viewerPower));
    btnUpdate->setEnabled(false);
    btnDelete->setEnabled(false);
    edtUserName->setEnabled(true);
    cbStatus->setEnabled(true);
    cbPower->setEnabled(true);
    edtUserName->clear();
    edtRealName->clear();
    edtPWD->clear();
    edtConfPWD->clear();
    cbPower->setCurrentIndex(1);
    cbStatus->setCurrentIndex(0);
}

void TfrmUser::sgListClick(const QModelIndex& index)
{
    // An invalid index can come from Space pressed when the grid has no current row.
    if (!index.isValid())
        return; // no entry row: nothing to take as an ID
    // The clicked index belongs to the proxy; mapping it to the source row matters after a header
    // sort, when view rows and model rows differ.
    const int row = m_proxy->mapToSource(index).row();
    const auto cellText = [this, row](int column) {
        const QStandardItem* item = m_model->item(row, column);
        // A missing item reads as an empty string.
        return item ? item->text() : QString();
    };
    // Name, power and status are locked first, and only power and status are reopened below when
    // the rights allow, so an existing account's user name cannot be edited here.
    cbPower->setEnabled(false);
    cbStatus->setEnabled(false);
    edtUserName->setEnabled(false);
    m_selectedId = cellText(UserColID);
    m_selectedUserName = cellText(UserColUserName);
    edtUserName->setText(m_selectedUserName);
    edtRealName->setText(cellText(UserColRealName));
    SetComboBoxItemIndex(cbPower, cellText(UserColPower));
    SetComboBoxItemIndex(cbStatus, cellText(UserColStatus));

    // Rights come from the viewer recorded in FormShow and the clicked account's user name; 增加
    // stays off while a row is loaded.
    const AccountRights rights = RightsOnAccount(m_viewerName, m_viewerPower, m_selectedUserName);
    btnAdd->setEnabled(false);
    cbPower->setEnabled(rights.editPowerAndStatus);
    cbStatus->setEnabled(rights.editPowerAndStatus);
    btnUpdate->setEnabled(rights.update);
    btnDelete->setEnabled(rights.remove);
}

void TfrmUser::btnAddClick()
{
    m_msg->restartCountdown();
    const AccountOutcome outcome = AddAccount(typedInput());
    message(outcome.message);
    // On failure the typed input stays for correction and the grid is not reread.
    if (!outcome.done)
        return;
    fillGrid();
    ResetInput();
}

void TfrmUser::btnUpdateClick()
{
    m_msg->restartCountdown();
    // The target is the ID taken at the last row click, not the typed name, which is locked while
    // an account is loaded.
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
    btnUpdate->setEnabled(false);
    btnDelete->setEnabled(false);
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
