/*
 * Runs the receipt entry area: a header strip, the line grid fed by ReceiptLinesModel and edited
 * through ReceiptLineDelegate, the floating ProductPicker, the name boxes, and the add and change
 * buttons. Keys reach the grid in two ways. The delegate reports keys its open editor handles
 * (Enter, Tab, a refused character) as signals, and the event filter on the grid takes the rest,
 * so cell moves, the picker and amounts are driven from both. m_cleanCells is a snapshot of the
 * cells taken after each load, clear or store, and comparing against it tells whether lines are
 * unsaved. m_loadedReceiptNO decides whether the change button has a receipt to replace, and date
 * and time follow a one-second clock until they are edited or a stored receipt is shown.
 */
#include "ui/receipts/ReceiptEntryPanel.h"

#include "core/common/AppError.h"
#include "core/common/Clock.h"
#include "core/common/Decimal.h"
#include "core/common/Dialogs.h"
#include "core/common/Money.h"
#include "core/receipts/CalcTotalMoney.h"
#include "core/receipts/HeaderChoices.h"
#include "core/receipts/ReceiptEditRules.h"
#include "core/receipts/ReceiptEditorFlow.h"
#include "core/receipts/ReceiptGridMoves.h"
#include "core/receipts/ReceiptLinesModel.h"
#include "core/receipts/ReceiptNumberEvents.h"
#include "core/receipts/ReceiptNumbering.h"
#include "core/receipts/ReceiptStore.h"
#include "core/receipts/StoredReceipt.h"
#include "core/settings/IniHelper.h"
#include "ui/common/ComboHelpers.h"
#include "ui/common/GuardedHandler.h"
#include "ui/common/UnsavedWork.h"
#include "ui/masterdata/NameCombo.h"
#include "ui/receipts/ProductPicker.h"
#include "ui/receipts/ReceiptFormParts.h"
#include "ui/receipts/ReceiptLineDelegate.h"
#include "ui/receipts/TfrmReceiptNO.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableView>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <tuple>

using namespace ReceiptFormParts;

namespace {

using C = ReceiptLinesModel;

/// A text a number being typed passes through: not yet a number, not yet wrong.
bool stillBeingTyped(const QString& text)
{
    // Trimmed first, so " - " counts too. Only these three texts count; an empty cell is not among
    // them.
    const QString t = text.trimmed();
    return t == QLatin1String("-") || t == QLatin1String(".") || t == QLatin1String("-.");
}

} // namespace

ReceiptEntryPanel::ReceiptEntryPanel(QWidget* pickerHost, QWidget* parent)
    : QGroupBox(QStringLiteral("【编辑收据】"), parent), m_lines(new ReceiptLinesModel(this)),
      m_delegate(new ReceiptLineDelegate(this)), m_pickerHost(pickerHost)
{
    setObjectName(QStringLiteral("gbAdd"));
    buildControls();
    buildMenu();

    sgSelectProduct = new ProductPicker(pickerHost);
    connectGuarded(sgSelectProduct, &ProductPicker::productClicked, this, [this] { takeProduct(true); });

    initColumns();
    // Each saved notice refreshes the number field with the next number, whichever screen stored
    // the receipt.
    connectGuarded(ReceiptNumberEvents::instance(), &ReceiptNumberEvents::saved, this,
                   [this] { edtReceiptNO->setText(GetNewReceiptNO()); });

    // The chain runs from the strip through the grid to the bottom boxes and the buttons. btnEdit,
    // the last, is what lastInTabOrder reports, and leaveGrid moves along this chain.
    setTabOrder(edtReceiptNO, deReceiptDate);
    setTabOrder(deReceiptDate, tpReceiptTime);
    setTabOrder(tpReceiptTime, cbPayUnit);
    setTabOrder(cbPayUnit, sgAdd);
    setTabOrder(sgAdd, cbPayType);
    setTabOrder(cbPayType, cbAccountant);
    setTabOrder(cbAccountant, cbPayee);
    setTabOrder(cbPayee, cbRemarkMain);
    setTabOrder(cbRemarkMain, btnAdd);
    setTabOrder(btnAdd, btnEdit);
}

ReceiptEntryPanel::~ReceiptEntryPanel()
{
    // An editor still open is closed while the child widgets go; by then this area is gone.
    disconnect(m_delegate, nullptr, this, nullptr);
    disconnect(sgAdd->selectionModel(), nullptr, this, nullptr);
    // The picker callback captures this; clearing it stops the delegate from calling into the
    // panel being destroyed.
    m_delegate->movePicker = nullptr;
}

QWidget* ReceiptEntryPanel::lastInTabOrder() const
{
    return btnEdit;
}

QWidget* ReceiptEntryPanel::firstInput() const
{
    return sgAdd;
}

void ReceiptEntryPanel::buildControls()
{
    // Read-only: the number changes only by a click (next number), a double-click (the numbering
    // window) or a store.
    edtReceiptNO = new QLineEdit(QStringLiteral("000001"));
    edtReceiptNO->setObjectName(QStringLiteral("edtReceiptNO"));
    edtReceiptNO->setReadOnly(true);
    edtReceiptNO->setToolTip(QStringLiteral("单击: 获取最新收据编号\n双击: 重新设置收据编号"));
    edtReceiptNO->setMinimumWidth(150);
    // Filtered for mouse presses, since a line edit has no clicked signal.
    edtReceiptNO->installEventFilter(this);

    deReceiptDate = new QDateEdit;
    deReceiptDate->setObjectName(QStringLiteral("deReceiptDate"));
    deReceiptDate->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    deReceiptDate->setCalendarPopup(true);
    tpReceiptTime = new QTimeEdit;
    tpReceiptTime->setObjectName(QStringLiteral("tpReceiptTime"));
    tpReceiptTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    tpReceiptTime->setAccessibleName(QStringLiteral("开单时间"));
    // Both follow the clock until the operator changes them.
    connectGuarded(deReceiptDate, &QDateEdit::dateChanged, this, [this] {
        // m_settingClock is true only while showNow sets the fields, so only the operator's own
        // changes mark a field as set by hand.
        if (!m_settingClock)
            m_dateByHand = true;
    });
    connectGuarded(tpReceiptTime, &QTimeEdit::timeChanged, this, [this] {
        if (!m_settingClock)
            m_timeByHand = true;
    });
    m_clockTimer = new QTimer(this);
    // Ticks every second; showNow leaves alone any field set by hand.
    m_clockTimer->setInterval(1000);
    connectGuarded(m_clockTimer, &QTimer::timeout, this, [this] { showNow(); });
    m_clockTimer->start();

    cbPayUnit = nameBox(QStringLiteral("cbPayUnit"), true);
    cbPayUnit->setMinimumWidth(260);
    imgRefreshPayUnit = pictureButton(QStringLiteral("imgRefreshPayUnit"),
                                      QStringLiteral("刷新交款单位注列表"), QStyle::SP_BrowserReload, this);

    m_strip = new QWidget;
    m_strip->setObjectName(QStringLiteral("pnlReceiptTop"));
    auto* strip = new QHBoxLayout(m_strip);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->addWidget(label(QStringLiteral("收据编号:"), edtReceiptNO));
    strip->addWidget(edtReceiptNO);
    strip->addSpacing(12);
    strip->addWidget(label(QStringLiteral("开单日期:"), deReceiptDate));
    strip->addWidget(deReceiptDate);
    strip->addWidget(tpReceiptTime);
    strip->addSpacing(12);
    strip->addWidget(label(QStringLiteral("交款单位:"), cbPayUnit));
    strip->addWidget(cbPayUnit, 1);
    strip->addWidget(imgRefreshPayUnit);

    sgAdd = new QTableView;
    sgAdd->setObjectName(QStringLiteral("sgAdd"));
    sgAdd->setAccessibleName(QStringLiteral("收据明细"));
    sgAdd->setModel(m_lines);
    sgAdd->setItemDelegate(m_delegate);
    sgAdd->setSelectionMode(QAbstractItemView::SingleSelection);
    sgAdd->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Typing starts editing at once. No editing on a click of the selected cell: the view holds
    // that back for a double-click's time and drops whatever is typed meanwhile.
    sgAdd->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    sgAdd->setTabKeyNavigation(false); // Tab leaves the grid; the arrow keys move between cells
    sgAdd->verticalHeader()->hide();
    sgAdd->verticalHeader()->setDefaultSectionSize(24);
    sgAdd->setContextMenuPolicy(Qt::CustomContextMenu);
    sgAdd->installEventFilter(this);
    sgAdd->setMinimumHeight(200);
    connectGuarded(sgAdd, &QTableView::clicked, this,
                   [this](const QModelIndex& index) { sgAddClickCell(index); });
    connectGuarded(m_delegate, &ReceiptLineDelegate::cellEdited, this,
                   [this](const QModelIndex& index) { sgAddCellEdited(index); });
    connectGuarded(m_delegate, &ReceiptLineDelegate::cellEditorClosed, this,
                   [this](const QModelIndex& index) { sgAddEditorClosed(index); });
    // Enter in the product editor takes the picker's choice without its remark, then moves as
    // Enter does elsewhere.
    connectGuarded(m_delegate, &ReceiptLineDelegate::productEnterPressed, this, [this] {
        takeProduct(false);
        moveOnEnter();
    });
    connectGuarded(m_delegate, &ReceiptLineDelegate::enterPressed, this, [this] { moveOnEnter(); });
    // leave asks to quit the grid, as Ctrl+Tab does when no editor is open; otherwise the cursor
    // moves one cell.
    connectGuarded(m_delegate, &ReceiptLineDelegate::tabPressed, this, [this](bool forward, bool leave) {
        if (leave)
            leaveGrid(forward);
        else
            moveOnTab(forward);
    });
    // Moving to another cell clears the line-limit or refused-number note and resets
    // m_atLineLimit, so printable keys are accepted again.
    connectGuarded(sgAdd->selectionModel(), &QItemSelectionModel::currentChanged, this,
                   [this] { hideLineLimit(); });
    connectGuarded(m_delegate, &ReceiptLineDelegate::numberRefused, this, [this](int column) {
        // Never silently: the operator learns why the key did nothing.
        lblLineLimit->setText(
            QStringLiteral("%1只能填写数字（整数最多十位，小数最多四位）、一个小数点和开头的负号")
                .arg(C::heading(column)));
    });
    connectGuarded(m_delegate, &ReceiptLineDelegate::productEscapePressed, this, [this] { hidePicker(); });
    // The delegate calls this with a step. It answers false while the picker is hidden, leaving
    // the key to the delegate; otherwise the picker moves and the key counts as used.
    m_delegate->movePicker = [this](int delta) {
        if (!sgSelectProduct->isVisible())
            return false;
        sgSelectProduct->moveSelection(delta);
        return true;
    };

    edtTotalMoneyBig = new QLineEdit(QStringLiteral("零元零角零分"));
    edtTotalMoneyBig->setObjectName(QStringLiteral("edtTotalMoneyBig"));
    edtTotalMoneyBig->setReadOnly(true);
    edtTotalMoney = new QLineEdit(QStringLiteral("0.00"));
    edtTotalMoney->setObjectName(QStringLiteral("edtTotalMoney"));
    edtTotalMoney->setReadOnly(true);
    edtTotalMoney->setMaximumWidth(180);
    // The amount in words follows every change of the figure, including those made by recalculate,
    // ClearReceipt or a loaded receipt.
    connectGuarded(edtTotalMoney, &QLineEdit::textChanged, this, [this] { edtTotalMoneyChange(); });
    auto* totals = new QHBoxLayout;
    totals->addWidget(label(QStringLiteral("收款总额:"), edtTotalMoneyBig));
    totals->addWidget(edtTotalMoneyBig, 1);
    totals->addSpacing(12);
    totals->addWidget(label(QStringLiteral("收款小写:"), edtTotalMoney));
    totals->addWidget(edtTotalMoney);
    lblGridHint = new QLabel(QStringLiteral("Enter、Tab 在单元格间移动；Ctrl+Tab 离开表格"));
    lblGridHint->setObjectName(QStringLiteral("lblGridHint"));
    lblGridHint->setStyleSheet(QStringLiteral("color: palette(mid);"));
    lblLineLimit = new QLabel;
    lblLineLimit->setObjectName(QStringLiteral("lblLineLimit"));
    lblLineLimit->setStyleSheet(QStringLiteral("color: #b00000;"));

    cbPayType = nameBox(QStringLiteral("cbPayType"), false);
    imgRefreshPayType = pictureButton(QStringLiteral("imgRefreshPayType"), QStringLiteral("刷新付款方式列表"),
                                      QStyle::SP_BrowserReload, this);
    cbAccountant = nameBox(QStringLiteral("cbAccountant"), false);
    imgRefreshAccountant = pictureButton(QStringLiteral("imgRefreshAccountant"),
                                         QStringLiteral("刷新会计列表"), QStyle::SP_BrowserReload, this);
    cbPayee = nameBox(QStringLiteral("cbPayee"), false);
    imgRefreshPayee = pictureButton(QStringLiteral("imgRefreshPayee"), QStringLiteral("刷新收款人列表"),
                                    QStyle::SP_BrowserReload, this);
    cbRemarkMain = nameBox(QStringLiteral("cbRemarkMain"), true);
    cbRemarkMain->setToolTip(QStringLiteral("当收据模板不支持每个产品分别备注时使用"));
    cbRemarkMain->setMinimumWidth(200);
    imgRefreshRemarkMain = pictureButton(QStringLiteral("imgRefreshRemarkMain"),
                                         QStringLiteral("刷新收据备注列表"), QStyle::SP_BrowserReload, this);
    imgClean = pictureButton(QStringLiteral("imgClean"), QStringLiteral("重置/清空已输入的内容"),
                             QStyle::SP_DialogResetButton, this);
    btnAdd = new QPushButton(QStringLiteral("添加收据"));
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnEdit = new QPushButton(QStringLiteral("修改收据"));
    btnEdit->setObjectName(QStringLiteral("btnEdit"));
    btnEdit->setEnabled(false);

    struct Refresh
    {
        QToolButton* button;
        const char* table;
        QComboBox* box;
    };
    // Each refresh button reloads its box from the table named beside it.
    const Refresh refreshes[] = {
        {imgRefreshPayUnit, "tb_PayUnit", cbPayUnit},          {imgRefreshPayType, "tb_PayType", cbPayType},
        {imgRefreshAccountant, "tb_Accountant", cbAccountant}, {imgRefreshPayee, "tb_Payee", cbPayee},
        {imgRefreshRemarkMain, "tb_Remark", cbRemarkMain},
    };
    for (const Refresh& r : refreshes) {
        const QString table = QString::fromLatin1(r.table);
        QComboBox* box = r.box;
        // The table and the box are captured by value; the handler does not use the panel.
        connectGuarded(r.button, &QToolButton::clicked, this, [table, box] {
            // The list is read again; the operator's choice stays when it is still there.
            const QString chosen = box->currentText();
            FillNameCombo(table, box);
            SetComboBoxItemIndex(box, chosen);
        });
    }
    connectGuarded(imgClean, &QToolButton::clicked, this, [this] { cleanClick(); });
    connectGuarded(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connectGuarded(btnEdit, &QPushButton::clicked, this, [this] { btnEditClick(); });

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(label(QStringLiteral("付款方式:"), cbPayType));
    bottom->addWidget(cbPayType);
    bottom->addWidget(imgRefreshPayType);
    bottom->addSpacing(8);
    bottom->addWidget(label(QStringLiteral("会计:"), cbAccountant));
    bottom->addWidget(cbAccountant);
    bottom->addWidget(imgRefreshAccountant);
    bottom->addSpacing(8);
    bottom->addWidget(label(QStringLiteral("收款人:"), cbPayee));
    bottom->addWidget(cbPayee);
    bottom->addWidget(imgRefreshPayee);
    bottom->addSpacing(8);
    bottom->addWidget(label(QStringLiteral("收据备注:"), cbRemarkMain));
    bottom->addWidget(cbRemarkMain, 1);
    bottom->addWidget(imgRefreshRemarkMain);
    // The buttons close the totals' row, so the window keeps them in sight on a small screen.
    totals->addSpacing(12);
    totals->addWidget(imgClean);
    totals->addWidget(btnAdd);
    totals->addWidget(btnEdit);

    auto* hints = new QHBoxLayout;
    hints->addWidget(lblGridHint);
    hints->addStretch(1);
    hints->addWidget(lblLineLimit);

    auto* area = new QVBoxLayout(groupInside(this));
    area->setContentsMargins(4, 4, 4, 4);
    area->addWidget(m_strip);
    area->addWidget(sgAdd, 1);
    area->addLayout(hints);
    area->addLayout(bottom);
    area->addLayout(totals);
}

void ReceiptEntryPanel::buildMenu()
{
    pmAdd = new QMenu(this);
    pmAdd->setObjectName(QStringLiteral("pmAdd"));
    QAction* one = pmAdd->addAction(QStringLiteral("清空选中行数据(&D)"));
    one->setObjectName(QStringLiteral("mnCleanSGInput"));
    connectGuarded(one, &QAction::triggered, this, [this] { mnCleanSGInputClick(); });
    QAction* all = pmAdd->addAction(QStringLiteral("清空所有行数据(&C)"));
    all->setObjectName(QStringLiteral("mnCleanSGAllInput"));
    connectGuarded(all, &QAction::triggered, this, [this] { mnCleanSGAllInputClick(); });
    connectGuarded(sgAdd, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& pos) { pmAdd->popup(sgAdd->viewport()->mapToGlobal(pos)); });
    m_strip->setContextMenuPolicy(Qt::CustomContextMenu);
    // A right click on the header strip is passed up as listMenuRequested with a screen position;
    // the panel shows no menu of its own for it.
    connectGuarded(m_strip, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& pos) { Q_EMIT listMenuRequested(m_strip->mapToGlobal(pos)); });
}

void ReceiptEntryPanel::initColumns()
{
    // Widths in pixels, in model column order. The array is sized by kColumnCount, so the loop
    // never reads past it.
    static const int widths[C::kColumnCount] = {45, 350, 130, 130, 130, 130, 200};
    for (int column = 0; column < C::kColumnCount; ++column)
        sgAdd->setColumnWidth(column, widths[column]);
}

void ReceiptEntryPanel::prepare()
{
    // A fresh number, and date and time back on the clock, before the name lists are filled.
    edtReceiptNO->setText(GetNewReceiptNO());
    m_dateByHand = m_timeByHand = false;
    showNow();
    // The boxes start empty, or with the last receipt's choices when the office keeps them: a
    // name nobody picked is never stored on a receipt.
    const HeaderChoices opening = OpeningHeaderChoices();
    // The remark box is refilled but always left empty; only the four header names are carried
    // over.
    for (auto [table, box, text] :
         {std::tuple{"tb_PayUnit", cbPayUnit, opening.payUnit},
          std::tuple{"tb_PayType", cbPayType, opening.payType},
          std::tuple{"tb_Accountant", cbAccountant, opening.accountant},
          std::tuple{"tb_Payee", cbPayee, opening.payee}, std::tuple{"tb_Remark", cbRemarkMain, QString()}}) {
        FillNameCombo(QString::fromLatin1(table), box);
        SetComboBoxItemIndex(box, text);
    }
    // The snapshot is taken after the lines are in their starting state, so hasUnsavedLines starts
    // false.
    m_cleanCells = m_lines->cellTexts();
}

void ReceiptEntryPanel::startAtFirstLine()
{
    sgAdd->setCurrentIndex(m_lines->index(0, C::ProductColumn));
    sgAdd->setFocus(); // the operator starts typing the first product at once
}

bool ReceiptEntryPanel::hasUnsavedLines()
{
    // Text and number cells reach the lines with every key; the open editor is left as it is.
    return m_lines->cellTexts() != m_cleanCells;
}

void ReceiptEntryPanel::showNow()
{
    // The rollback restores the flag on every way out, so the change signals from these two
    // setters never mark a field as set by hand.
    const QScopedValueRollback<bool> setting(m_settingClock, true);
    const QDateTime now = Clock::now();
    if (!m_dateByHand)
        deReceiptDate->setDate(now.date());
    if (!m_timeByHand)
        tpReceiptTime->setTime(now.time());
}

ReceiptEntry ReceiptEntryPanel::currentEntry() const
{
    ReceiptEntry e;
    e.receiptNO = edtReceiptNO->text();
    const QDateTime now = Clock::now();
    // A field still following the clock is read from the clock now, not from its display, which
    // can be up to a second behind.
    e.date = m_dateByHand ? deReceiptDate->date() : now.date();
    e.time = m_timeByHand ? tpReceiptTime->time() : now.time();
    e.payUnit = cbPayUnit->currentText();
    e.payType = cbPayType->currentText();
    e.accountant = cbAccountant->currentText();
    e.payee = cbPayee->currentText();
    e.remark = cbRemarkMain->currentText();
    e.totalMoney = edtTotalMoney->text();
    e.totalMoneyBig = edtTotalMoneyBig->text();
    return e;
}

void ReceiptEntryPanel::discardOpenEditor()
{
    // What is typed there is about to be emptied: a half-typed number is not reported.
    const QScopedValueRollback<bool> discarding(m_discarding, true);
    // While m_discarding is true, sgAddEditorClosed returns at once, so no recalculation or picker
    // handling follows the close.
    m_delegate->closeOpenEditor();
}

void ReceiptEntryPanel::ClearReceipt()
{
    // The editor is closed, with its report suppressed, before the lines are cleared.
    discardOpenEditor();
    m_dateByHand = m_timeByHand = false;
    showNow();
    edtTotalMoney->setText(QStringLiteral("0.00"));
    // An index of −1 and an empty edit text together empty the editable box; the other name boxes
    // keep their choice for the next receipt.
    cbRemarkMain->setCurrentIndex(-1);
    cbRemarkMain->setEditText(QString());
    m_lines->clearAll();
    // A new snapshot, so the empty area counts as saved.
    m_cleanCells = m_lines->cellTexts();
    sgAdd->setCurrentIndex(m_lines->index(0, C::ProductColumn));
    hideLineLimit();
    // Nothing is loaded any more, so 修改收据 is disabled.
    setLoadedReceiptNO(QString());
}

void ReceiptEntryPanel::cleanClick()
{
    ClearReceipt();
    startAtFirstLine(); // the next receipt starts by typing
}

void ReceiptEntryPanel::setLoadedReceiptNO(const QString& receiptNO)
{
    // "修改收据" stores the loaded receipt again: without one in the entry area it has nothing to do.
    m_loadedReceiptNO = receiptNO;
    btnEdit->setEnabled(!receiptNO.isEmpty());
}

void ReceiptEntryPanel::showLineLimit()
{
    lblLineLimit->setText(QStringLiteral("每张收据最多40行"));
    // While m_atLineLimit is set, sgAddKeyDown swallows printable keys until the cursor moves to
    // another cell.
    m_atLineLimit = true;
}

void ReceiptEntryPanel::hideLineLimit()
{
    lblLineLimit->clear();
    m_atLineLimit = false;
}

void ReceiptEntryPanel::goToCell(const GridCell& cell)
{
    const QModelIndex next = m_lines->index(cell.line - 1, cell.column);
    sgAdd->setCurrentIndex(next);
    // Arriving on a product cell searches with that cell's text and shows the picker; any other
    // cell hides it.
    if (next.column() == C::ProductColumn)
        sgAddClickCell(next);
    else
        hidePicker();
}

void ReceiptEntryPanel::moveOnEnter()
{
    const QModelIndex current = sgAdd->currentIndex();
    const GridMove move =
        MoveOnEnter(*m_lines, current.isValid() ? GridCell{current.row() + 1, current.column()}
                                                : GridCell{1, C::ProductColumn});
    switch (move.kind) {
    case GridMove::ToCell:
        goToCell(move.cell);
        break;
    case GridMove::ToAddButton:
        hidePicker();
        btnAdd->setFocus();
        break;
    case GridMove::LineLimit:
        showLineLimit();
        break;
    case GridMove::LeaveGrid:
        leaveGrid(true);
        break;
    }
}

void ReceiptEntryPanel::moveOnTab(bool forward)
{
    const QModelIndex current = sgAdd->currentIndex();
    if (!current.isValid()) {
        goToCell({1, C::ProductColumn});
        return;
    }
    const GridMove move = MoveOnTab({current.row() + 1, current.column()}, forward);
    if (move.kind == GridMove::ToCell)
        goToCell(move.cell);
    else
        leaveGrid(forward);
}

void ReceiptEntryPanel::leaveGrid(bool forward)
{
    hidePicker();
    // Focus follows the tab chain set in the constructor, so going forward from the grid reaches
    // cbPayType and going back reaches cbPayUnit.
    focusNextPrevChild(forward);
}

void ReceiptEntryPanel::clearCurrentCell()
{
    const QModelIndex current = sgAdd->currentIndex();
    // Cells without the editable flag are left as they are.
    if (!current.isValid() || !(current.flags() & Qt::ItemIsEditable))
        return;
    const int line = current.row() + 1;
    m_lines->setCell(line, current.column(), QString());
    // A line without its quantity or price has no amount any more.
    if (current.column() == C::QuantityColumn || current.column() == C::PriceColumn)
        m_lines->setCell(line, C::AmountColumn, QString());
    if (current.column() == C::ProductColumn)
        hidePicker();
    // Recalculated as a finished edit, so the total drops the cleared amount at once.
    recalculate(line, current.column(), false);
}

bool ReceiptEntryPanel::eventFilter(QObject* object, QEvent* event)
{
    if (object == edtReceiptNO) {
        // A click is the left button's: the right one opens the field's menu and fetches nothing.
        const bool left =
            (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        // A double-click first arrives as a press, so it fetches a new number before it opens the
        // numbering window.
        if (left && event->type() == QEvent::MouseButtonPress)
            RunGuarded([this] { edtReceiptNOClick(); });
        else if (left)
            RunGuarded([this] { edtReceiptNODblClick(); });
    } else if (event->type() == QEvent::KeyRelease && object == sgAdd && !m_delegate->isEditing()) {
        // Moving onto a product cell with the keyboard searches with its text, as typing does,
        // so Enter there takes a product that matches the cell.
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            if (sgAdd->currentIndex().column() == C::ProductColumn)
                RunGuarded([this] { sgAddClickCell(sgAdd->currentIndex()); });
            else
                hidePicker();
            break;
        default:
            break;
        }
    } else if (event->type() == QEvent::KeyPress && object == sgAdd) {
        // Every key press on the grid goes through sgAddKeyDown; true keeps the view from handling
        // the key.
        return guardedKeyDown(static_cast<QKeyEvent*>(event));
    }
    return QGroupBox::eventFilter(object, event);
}

bool ReceiptEntryPanel::guardedKeyDown(QKeyEvent* event)
{
    bool handled = false;
    RunGuarded([&] { handled = sgAddKeyDown(event); });
    return handled;
}

bool ReceiptEntryPanel::sgAddKeyDown(QKeyEvent* event)
{
    const int key = event->key();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const QModelIndex current = sgAdd->currentIndex();
    const bool editing = m_delegate->isEditing(); // keys the open editor did not take
    // Tab is handled even with an editor open: Ctrl+Tab leaves the grid, while Tab and Shift+Tab
    // (Backtab) move one cell.
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        if (ctrl)
            leaveGrid(key == Qt::Key_Tab);
        else
            moveOnTab(key == Qt::Key_Tab);
        return true;
    }
    // Down on the last line is refused here, with or without an editor, and the note tells why the
    // cursor did not move.
    if (key == Qt::Key_Down && current.row() == C::kLineCount - 1) {
        showLineLimit(); // the cursor stays on the last line
        return true;
    }
    // Past this point an open editor keeps the keys.
    if (editing)
        return false;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (current.column() == C::ProductColumn)
            takeProduct(false);
        moveOnEnter();
        return true;
    }
    if (key == Qt::Key_Home || key == Qt::Key_End) {
        // 序号 is no place for the cursor: Home is the line's first cell to type in.
        const GridCell from{current.isValid() ? current.row() + 1 : 1, current.column()};
        goToCell(key == Qt::Key_Home ? HomeCell(from, ctrl) : EndCell(from, ctrl));
        return true;
    }
    if (key == Qt::Key_Escape && current.column() == C::ProductColumn) {
        hidePicker();
        return true;
    }
    // Both keys empty the whole cell outside an editor, rather than removing one character.
    if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
        clearCurrentCell();
        return true;
    }
    // After the refusal to go below line 40, what was meant for a next line is not typed over it.
    if (m_atLineLimit && !event->text().isEmpty() && event->text().at(0).isPrint())
        return true;
    return false;
}

void ReceiptEntryPanel::edtReceiptNOClick()
{
    edtReceiptNO->setText(GetNewReceiptNO());
}

void ReceiptEntryPanel::edtReceiptNODblClick()
{
    TfrmReceiptNO::showAsWindow();
}

void ReceiptEntryPanel::edtTotalMoneyChange()
{
    edtTotalMoneyBig->setText(GetMoneyBig(Decimal::parse(edtTotalMoney->text())));
}

void ReceiptEntryPanel::recalculate(int line, int column, bool whileTyping)
{
    // While a quantity or price still reads "-", "." or "-.", nothing is recalculated, so a
    // half-typed number never clears the amount or the total. The call made when the editor closes
    // passes false and is never skipped this way.
    if (whileTyping && (stillBeingTyped(m_lines->cell(line, C::QuantityColumn)) ||
                        stillBeingTyped(m_lines->cell(line, C::PriceColumn))))
        return;
    // No result leaves the amount and the total as they are; a result without lineAmount updates
    // only the total.
    const std::optional<TotalMoney> totals = CalcTotalMoney(m_lines->numberTexts(), line, column);
    if (!totals)
        return;
    if (totals->lineAmount)
        m_lines->setCell(line, C::AmountColumn, *totals->lineAmount);
    edtTotalMoney->setText(totals->total);
}

void ReceiptEntryPanel::sgAddClickCell(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    if (index.column() == C::ProductColumn) {
        // typed is false, so arriving on a cell shows matches but chooses none. Enter then keeps
        // the typed name unless the operator moves in the picker.
        sgSelectProduct->search(m_lines->cell(index.row() + 1, C::ProductColumn), false);
        showPickerFor(index);
    } else {
        hidePicker();
    }
}

void ReceiptEntryPanel::sgAddCellEdited(const QModelIndex& index)
{
    const int line = index.row() + 1;
    if (index.column() == C::ProductColumn) {
        // Typed text chooses the first match at once, so Enter takes it.
        sgSelectProduct->search(m_lines->cell(line, C::ProductColumn), true);
        showPickerFor(index);
    } else if (index.column() == C::QuantityColumn || index.column() == C::PriceColumn) {
        recalculate(line, index.column(), true);
    }
}

void ReceiptEntryPanel::sgAddEditorClosed(const QModelIndex& index)
{
    if (m_discarding)
        return;
    if (index.column() == C::ProductColumn) {
        // Leaving the product cell with Tab or a click elsewhere: the name stays as typed and the
        // picker no longer covers the cells the operator moves on to.
        hidePicker();
        return;
    }
    if (index.column() == C::QuantityColumn || index.column() == C::PriceColumn)
        recalculate(index.row() + 1, index.column(), false);
}

void ReceiptEntryPanel::showPickerFor(const QModelIndex& index)
{
    const QRect cell = sgAdd->visualRect(index);
    // The cell rectangle is in viewport coordinates and is mapped into the picker host, which is
    // the picker's parent.
    sgSelectProduct->showBeside(QRect(sgAdd->viewport()->mapTo(m_pickerHost, cell.topLeft()), cell.size()));
}

void ReceiptEntryPanel::hidePicker()
{
    sgSelectProduct->hide();
}

void ReceiptEntryPanel::takeProduct(bool withRemark)
{
    m_delegate->closeOpenEditor();
    // The choice is read after the editor closes; selectedProduct still answers while the picker
    // is hidden.
    const std::optional<ProductPick> product = sgSelectProduct->selectedProduct();
    if (!product) {
        // No product matches what was typed: the name stays as typed, a line of its own.
        hidePicker();
        return;
    }
    const QString price = AmountText(product->price);
    const QModelIndex current = sgAdd->currentIndex();
    const int line = current.isValid() ? current.row() + 1 : 1;
    m_lines->setCell(line, C::ProductColumn, product->name);
    m_lines->setCell(line, C::UnitColumn, product->unit);
    // A taken product starts at quantity 1, so its amount equals its price.
    m_lines->setCell(line, C::QuantityColumn, QStringLiteral("1"));
    m_lines->setCell(line, C::PriceColumn, price);
    m_lines->setCell(line, C::AmountColumn, price);
    // Only a click brings the product's remark; Enter leaves the remark cell as it was.
    if (withRemark)
        m_lines->setCell(line, C::RemarkColumn, product->remark);
    hidePicker();
    sgAdd->setFocus();
    // Recalculated as a finished edit, so the new amount enters the total.
    recalculate(line, current.isValid() ? current.column() : C::ProductColumn, false);
}

void ReceiptEntryPanel::mnCleanSGInputClick()
{
    const QModelIndex current = sgAdd->currentIndex();
    if (!current.isValid())
        return;
    discardOpenEditor();
    // The line is 1-based; the total is worked out again without it.
    m_lines->clearLine(current.row() + 1);
    recalculate(current.row() + 1, current.column(), false);
}

void ReceiptEntryPanel::mnCleanSGAllInputClick()
{
    discardOpenEditor();
    m_lines->clearAll();
    const QModelIndex current = sgAdd->currentIndex();
    recalculate(current.isValid() ? current.row() + 1 : 1, current.isValid() ? current.column() : 0, false);
}

bool ReceiptEntryPanel::refuseIncompleteLine()
{
    const std::optional<IncompleteLine> incomplete = FindIncompleteLine(*m_lines);
    if (!incomplete)
        return false;
    ShowError(incomplete->message);
    // Shared by both buttons: an incomplete line stops adding and changing alike.
    goToCell(incomplete->cell); // the cursor waits where the line is to be completed
    sgAdd->setFocus();
    return true;
}

void ReceiptEntryPanel::btnAddClick()
{
    // Closed before any check, so no editor stays open over the lines being stored.
    m_delegate->closeOpenEditor();
    if (refuseIncompleteLine())
        return;
    const std::optional<ReceiptHeader> header = ReceiptEditorFlow::CheckReceipt(currentEntry());
    if (!header)
        return;
    // A loaded receipt is never copied without a word: the operator may have meant "修改收据".
    if (!m_loadedReceiptNO.isEmpty() && !AskConfirm(AddLoadedReceiptQuestion(m_loadedReceiptNO)))
        return;
    const std::optional<QString> stored =
        ReceiptEditorFlow::AddReceipt(*header, *m_lines, ReceiptNumberSource::NextRunning);
    if (!stored)
        return; // reported; nothing was stored and the receipt stays in the entry area
    edtReceiptNO->setText(*stored);
    // The loaded number and the snapshot are reset before receiptStored is emitted, so anything
    // reacting to it sees the area as saved.
    setLoadedReceiptNO(QString()); // the entry area now holds the new receipt, not the loaded one
    m_cleanCells = m_lines->cellTexts();
    Q_EMIT receiptStored();
    keepHeaderChoices(*header);
    // The next number is set before ClearReceipt, which leaves the number field alone.
    edtReceiptNO->setText(ReceiptEditorFlow::NextNumberAfterAdd());
    ClearReceipt();
    startAtFirstLine(); // the next receipt starts by typing its first product
}

void ReceiptEntryPanel::keepHeaderChoices(const ReceiptHeader& header)
{
    // The receipt is stored either way; only the choices for the next start could not be kept.
    if (!KeepHeaderChoices({header.payUnit, header.payType, header.accountant, header.payee}))
        ShowError(LastIniWriteError());
}

void ReceiptEntryPanel::btnEditClick()
{
    m_delegate->closeOpenEditor();
    // Copied once; ClearReceipt at the end empties the member.
    const QString loadedNO = m_loadedReceiptNO;
    if (loadedNO.isEmpty())
        return; // no receipt was loaded: there is nothing to change
    if (refuseIncompleteLine())
        return;
    const std::optional<ReceiptHeader> header = ReceiptEditorFlow::CheckReceipt(currentEntry());
    if (!header)
        return;
    // The loaded receipt is replaced, found by the number it was loaded under. A number the
    // field holds now is taken only when no other receipt carries it, and only when confirmed.
    const EditNumber number =
        ClassifyEditNumber(loadedNO, header->receiptNO, ReceiptExists(header->receiptNO));
    if (number == EditNumber::TakenNumber) {
        ShowError(NumberTakenMessage(header->receiptNO));
        return;
    }
    if (number == EditNumber::FreeNumber && !AskConfirm(RenumberQuestion(loadedNO, header->receiptNO)))
        return;
    // Decided before the replace and passed to NextNumberAfterReplace, which picks the number to
    // offer next.
    const bool tookOfferedNumber = ReceiptEditorFlow::TakesOfferedNumber(number, header->receiptNO);
    if (!ReceiptEditorFlow::ReplaceReceipt(loadedNO, *header, *m_lines))
        return;
    Q_EMIT receiptStored();
    edtReceiptNO->setText(ReceiptEditorFlow::NextNumberAfterReplace(tookOfferedNumber));
    ClearReceipt();
    startAtFirstLine();
}

void ReceiptEntryPanel::showStoredReceipt(const StoredReceipt& receipt)
{
    ClearReceipt();
    const ReceiptHeader& h = receipt.header;
    edtReceiptNO->setText(h.receiptNO);
    if (receipt.receiptDate.isValid()) {
        // With an invalid stored date, the fields stay on the clock after ClearReceipt and keep
        // following it.
        deReceiptDate->setDate(receipt.receiptDate.date());
        tpReceiptTime->setTime(receipt.receiptDate.time());
    }
    SetComboBoxItemIndex(cbPayUnit, h.payUnit);
    // The figure comes from the stored header, not from adding up the lines.
    edtTotalMoney->setText(h.totalMoneyText());
    SetComboBoxItemIndex(cbPayType, h.payType);
    SetComboBoxItemIndex(cbAccountant, h.accountant);
    SetComboBoxItemIndex(cbPayee, h.payee);
    SetComboBoxItemIndex(cbRemarkMain, h.remark);
    m_lines->showLines(receipt.lines);
    // The snapshot is taken after the stored lines are shown, so an unchanged loaded receipt
    // counts as saved.
    m_cleanCells = m_lines->cellTexts();
    // The stored date and time are the receipt's own: they no longer follow the clock.
    m_dateByHand = m_timeByHand = receipt.receiptDate.isValid();
    // Set last; it enables 修改收据 for this receipt's number.
    setLoadedReceiptNO(h.receiptNO);
}
