#include "ui/receipts/TfrmPrint.h"

#include "ui/common/GuardedHandler.h"

#include "core/common/AppError.h"
#include "core/common/Clock.h"
#include "core/common/Decimal.h"
#include "core/common/Dialogs.h"
#include "core/common/IniHelper.h"
#include "core/common/InputNames.h"
#include "core/common/Money.h"
#include "core/common/Session.h"
#include "core/receipts/CalcTotalMoney.h"
#include "core/receipts/ReceiptEditorFlow.h"
#include "core/receipts/ReceiptLinesModel.h"
#include "core/receipts/ReceiptListModel.h"
#include "core/receipts/ReceiptNumberEvents.h"
#include "core/receipts/ReceiptNumbering.h"
#include "core/receipts/ReceiptStore.h"
#include "ui/common/ComboHelpers.h"
#include "ui/masterdata/NameCombo.h"
#include "ui/receipts/DropDownComboBox.h"
#include "ui/receipts/ProductPicker.h"
#include "ui/receipts/ReceiptLineDelegate.h"
#include "ui/receipts/ReceiptPrinting.h"
#include "ui/receipts/TfrmReceiptNO.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using C = ReceiptLinesModel;

const QString kSection = QStringLiteral("Main");
const QString kKeyListFilter = QStringLiteral("ReceiptListFilter");
const QString kListCaption = QStringLiteral("【收据列表】 总数: ");

QLabel* label(const QString& text, QWidget* buddy)
{
    auto* l = new QLabel(text);
    l->setBuddy(buddy);
    buddy->setAccessibleName(AccessibleNameOf(text));
    return l;
}

QComboBox* nameBox(const QString& objectName, bool editable)
{
    auto* box = new QComboBox;
    box->setObjectName(objectName);
    box->setEditable(editable);
    if (editable)
        box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumWidth(110);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return box;
}

QToolButton* pictureButton(const QString& objectName, const QString& hint, QStyle::StandardPixmap icon,
                           QWidget* owner)
{
    auto* b = new QToolButton;
    b->setObjectName(objectName);
    b->setToolTip(hint);
    b->setAccessibleName(hint);
    b->setIcon(owner->style()->standardIcon(icon));
    b->setAutoRaise(true);
    return b;
}

/// The inside of a group box. The style's own title cuts off a closing full-width bracket, so the
/// title is laid out by a style sheet; the inside keeps the window's own font.
QWidget* groupInside(QGroupBox* box)
{
    const QFont plain = box->font();
    box->setStyleSheet(
        QStringLiteral("QGroupBox { font-weight: bold; margin-top: 1.2em; border: 1px solid palette(mid); "
                       "border-radius: 3px; } "
                       "QGroupBox::title { subcontrol-origin: margin; left: 6px; padding: 0 4px; }"));
    auto* inside = new QWidget;
    inside->setFont(plain);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(inside);
    return inside;
}

/// A text a number being typed passes through: not yet a number, not yet wrong.
bool stillBeingTyped(const QString& text)
{
    const QString t = text.trimmed();
    return t == QLatin1String("-") || t == QLatin1String(".") || t == QLatin1String("-.");
}

} // namespace

TfrmPrint::TfrmPrint(QWidget* parent)
    : QWidget(parent), m_lines(new ReceiptLinesModel(this)), m_list(new ReceiptListModel(this)),
      m_listProxy(new QSortFilterProxyModel(this)), m_delegate(new ReceiptLineDelegate(this))
{
    setObjectName(QStringLiteral("TfrmPrint"));
    setWindowTitle(QStringLiteral("打印收据"));

    buildEntryArea();
    buildListArea();
    buildMenus();

    m_splitter = new QSplitter(Qt::Vertical);
    m_splitter->setObjectName(QStringLiteral("splitter"));
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(gbAdd);
    m_splitter->addWidget(gbList);
    m_splitter->setStretchFactor(0, 3);
    m_splitter->setStretchFactor(1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_splitter);

    sgSelectProduct = new ProductPicker(this);
    connect(sgSelectProduct, &ProductPicker::productClicked, this,
            [this] { RunGuarded([this] { takeProduct(true); }); });

    InitReceiptGrids();
    connect(ReceiptNumberEvents::instance(), &ReceiptNumberEvents::saved, this,
            [this] { RunGuarded([this] { edtReceiptNO->setText(GetNewReceiptNO()); }); });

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
    setTabOrder(btnEdit, cbListFilter);
    setTabOrder(cbListFilter, cbTemplate);
    setTabOrder(cbTemplate, btnPrintReceipt);
    setTabOrder(btnPrintReceipt, sgList);
}

TfrmPrint::~TfrmPrint()
{
    // An editor still open is closed while the child widgets go; by then this window is gone.
    disconnect(m_delegate, nullptr, this, nullptr);
    m_delegate->movePicker = nullptr;
}

void TfrmPrint::buildEntryArea()
{
    gbAdd = new QGroupBox(QStringLiteral("【编辑收据】"));
    gbAdd->setObjectName(QStringLiteral("gbAdd"));

    edtReceiptNO = new QLineEdit(QStringLiteral("000001"));
    edtReceiptNO->setObjectName(QStringLiteral("edtReceiptNO"));
    edtReceiptNO->setReadOnly(true);
    edtReceiptNO->setToolTip(QStringLiteral("单击: 获取最新收据编号\n双击: 重新设置收据编号"));
    edtReceiptNO->setMinimumWidth(150);
    edtReceiptNO->installEventFilter(this);

    deReceiptDate = new QDateEdit;
    deReceiptDate->setObjectName(QStringLiteral("deReceiptDate"));
    deReceiptDate->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    deReceiptDate->setCalendarPopup(true);
    tpReceiptTime = new QTimeEdit;
    tpReceiptTime->setObjectName(QStringLiteral("tpReceiptTime"));
    tpReceiptTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    tpReceiptTime->setAccessibleName(QStringLiteral("开单时间"));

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
    connect(sgAdd, &QTableView::clicked, this,
            [this](const QModelIndex& index) { RunGuarded([this, index] { sgAddClickCell(index); }); });
    connect(m_delegate, &ReceiptLineDelegate::cellEdited, this,
            [this](const QModelIndex& index) { RunGuarded([this, index] { sgAddCellEdited(index); }); });
    connect(m_delegate, &ReceiptLineDelegate::cellEditorClosed, this,
            [this](const QModelIndex& index) { RunGuarded([this, index] { sgAddEditorClosed(index); }); });
    connect(m_delegate, &ReceiptLineDelegate::productEnterPressed, this,
            [this] { RunGuarded([this] { takeProduct(false); }); });
    connect(m_delegate, &ReceiptLineDelegate::productEscapePressed, this, [this] { hidePicker(); });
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
    connect(edtTotalMoney, &QLineEdit::textChanged, this,
            [this] { RunGuarded([this] { edtTotalMoneyChange(); }); });
    auto* totals = new QHBoxLayout;
    totals->addWidget(label(QStringLiteral("收款总额:"), edtTotalMoneyBig));
    totals->addWidget(edtTotalMoneyBig, 1);
    totals->addSpacing(12);
    totals->addWidget(label(QStringLiteral("收款小写:"), edtTotalMoney));
    totals->addWidget(edtTotalMoney);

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
    const Refresh refreshes[] = {
        {imgRefreshPayUnit, "tb_PayUnit", cbPayUnit},          {imgRefreshPayType, "tb_PayType", cbPayType},
        {imgRefreshAccountant, "tb_Accountant", cbAccountant}, {imgRefreshPayee, "tb_Payee", cbPayee},
        {imgRefreshRemarkMain, "tb_Remark", cbRemarkMain},
    };
    for (const Refresh& r : refreshes) {
        const QString table = QString::fromLatin1(r.table);
        QComboBox* box = r.box;
        connect(r.button, &QToolButton::clicked, this,
                [table, box] { RunGuarded([&] { FillNameCombo(table, box); }); });
    }
    connect(imgClean, &QToolButton::clicked, this, [this] { RunGuarded([this] { ClearReceipt(); }); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnAddClick(); }); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnEditClick(); }); });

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
    bottom->addSpacing(8);
    bottom->addWidget(imgClean);
    bottom->addWidget(btnAdd);
    bottom->addWidget(btnEdit);

    auto* area = new QVBoxLayout(groupInside(gbAdd));
    area->setContentsMargins(4, 4, 4, 4);
    area->addWidget(m_strip);
    area->addWidget(sgAdd, 1);
    area->addLayout(totals);
    area->addLayout(bottom);
}

void TfrmPrint::buildListArea()
{
    gbList = new QGroupBox(kListCaption + QStringLiteral("0"));
    gbList->setObjectName(QStringLiteral("gbList"));

    cbListFilter = new QComboBox;
    cbListFilter->setObjectName(QStringLiteral("cbListFilter"));
    cbListFilter->addItems(ReceiptListFilters());
    cbListFilter->setCurrentIndex(0);
    connect(cbListFilter, &QComboBox::activated, this,
            [this](int index) { RunGuarded([this, index] { cbListFilterChange(index); }); });

    cbTemplate = new DropDownComboBox;
    cbTemplate->setObjectName(QStringLiteral("cbTemplate"));
    cbTemplate->setMinimumWidth(200);
    connect(cbTemplate, &QComboBox::activated, this,
            [this](int index) { RunGuarded([this, index] { cbTemplateChange(index); }); });
    connect(cbTemplate, &DropDownComboBox::dropDown, this,
            [this] { RunGuarded([this] { cbTemplateDropDown(); }); });
    imgPreviewReceipt = pictureButton(QStringLiteral("imgPreviewReceipt"), QStringLiteral("预览收据"),
                                      QStyle::SP_FileDialogContentsView, this);
    btnPrintReceipt = new QPushButton(QStringLiteral("打印收据"));
    btnPrintReceipt->setObjectName(QStringLiteral("btnPrintReceipt"));
    connect(imgPreviewReceipt, &QToolButton::clicked, this,
            [this] { RunGuarded([this] { printSelected(true); }); });
    connect(btnPrintReceipt, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { printSelected(false); }); });

    auto* top = new QHBoxLayout;
    top->addWidget(label(QStringLiteral("显示范围："), cbListFilter));
    top->addWidget(cbListFilter);
    top->addStretch(1);
    top->addWidget(label(QStringLiteral("收据模板："), cbTemplate));
    top->addWidget(cbTemplate);
    top->addWidget(imgPreviewReceipt);
    top->addWidget(btnPrintReceipt);

    m_listProxy->setSourceModel(m_list);
    m_listProxy->setSortRole(ReceiptListModel::SortRole);
    sgList = new QTableView;
    sgList->setObjectName(QStringLiteral("sgList"));
    sgList->setAccessibleName(QStringLiteral("收据列表"));
    sgList->setToolTip(QStringLiteral("双击修改收据"));
    sgList->setModel(m_listProxy);
    sgList->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    sgList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgList->setTabKeyNavigation(false);
    sgList->verticalHeader()->hide();
    sgList->verticalHeader()->setDefaultSectionSize(24);
    sgList->setSortingEnabled(true);
    sgList->sortByColumn(ReceiptListModel::NumberColumn, Qt::AscendingOrder);
    sgList->setContextMenuPolicy(Qt::CustomContextMenu);
    sgList->installEventFilter(this);
    connect(sgList, &QTableView::doubleClicked, this, [this] { RunGuarded([this] { sgListDblClick(); }); });

    auto* area = new QVBoxLayout(groupInside(gbList));
    area->setContentsMargins(4, 4, 4, 4);
    area->addLayout(top);
    area->addWidget(sgList, 1);
}

void TfrmPrint::buildMenus()
{
    auto action = [this](QMenu* menu, const char* name, const QString& text, auto handler) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [handler] { RunGuarded(handler); });
        return a;
    };

    pmAdd = new QMenu(this);
    pmAdd->setObjectName(QStringLiteral("pmAdd"));
    action(pmAdd, "mnCleanSGInput", QStringLiteral("清空选中行数据(&D)"), [this] { mnCleanSGInputClick(); });
    action(pmAdd, "mnCleanSGAllInput", QStringLiteral("清空所有行数据(&C)"),
           [this] { mnCleanSGAllInputClick(); });
    connect(sgAdd, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmAdd->popup(sgAdd->viewport()->mapToGlobal(pos)); });

    pmList = new QMenu(this);
    pmList->setObjectName(QStringLiteral("pmList"));
    action(pmList, "mnPrintReceipt", QStringLiteral("打印选中收据(&P)"), [this] { printSelected(false); });
    action(pmList, "mnPreviewReceipt", QStringLiteral("预览选中收据(&V)"), [this] { printSelected(true); });
    pmList->addSeparator();
    action(pmList, "mnEditReceipt", QStringLiteral("修改选中收据(&E)"), [this] { sgListDblClick(); });
    action(pmList, "mnDeleteReceipt", QStringLiteral("删除选中收据(&D)"), [this] { mnDeleteReceiptClick(); });
    pmList->addSeparator();
    action(pmList, "mnDeleteAllReceipt", QStringLiteral("删除所有收据(&C)"),
           [this] { mnDeleteAllReceiptClick(); });
    connect(sgList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmList->popup(sgList->viewport()->mapToGlobal(pos)); });
    m_strip->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_strip, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmList->popup(m_strip->mapToGlobal(pos)); });
}

void TfrmPrint::InitReceiptGrids()
{
    for (int column = 0; column < C::kColumnCount; ++column) {
        static const int widths[C::kColumnCount] = {45, 350, 130, 130, 130, 130, 200};
        sgAdd->setColumnWidth(column, widths[column]);
    }
    for (int column = 0; column < ReceiptListModel::kColumnCount; ++column)
        sgList->setColumnWidth(column, ReceiptListModel::width(column));
}

void TfrmPrint::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window lives for the whole run and keeps unsaved input between visits, so it is
    // prepared once, when it is first shown.
    if (m_shown)
        return;
    m_shown = true;
    RunGuarded([this] { FormShow(); });
}

void TfrmPrint::FormShow()
{
    edtReceiptNO->setText(GetNewReceiptNO());
    const QDateTime now = Clock::now();
    deReceiptDate->setDate(now.date());
    tpReceiptTime->setTime(now.time());
    FillNameCombo(QStringLiteral("tb_PayUnit"), cbPayUnit);
    FillNameCombo(QStringLiteral("tb_PayType"), cbPayType);
    FillNameCombo(QStringLiteral("tb_Accountant"), cbAccountant);
    FillNameCombo(QStringLiteral("tb_Payee"), cbPayee);
    FillNameCombo(QStringLiteral("tb_Remark"), cbRemarkMain);
    // Selecting the stored entries runs no change handler: those react to the operator only.
    FillTemplateCombo(cbTemplate);
    RestoreTemplateChoice(cbTemplate);
    cbListFilter->setCurrentIndex(ReadIniInteger(kSection, kKeyListFilter, 0));
    InitReceiptGrids();
    sgAdd->setCurrentIndex(m_lines->index(0, C::ProductColumn));
    refillList();
}

ReceiptEntry TfrmPrint::currentEntry() const
{
    ReceiptEntry e;
    e.receiptNO = edtReceiptNO->text();
    e.date = deReceiptDate->date();
    e.time = tpReceiptTime->time();
    e.payUnit = cbPayUnit->currentText();
    e.payType = cbPayType->currentText();
    e.accountant = cbAccountant->currentText();
    e.payee = cbPayee->currentText();
    e.remark = cbRemarkMain->currentText();
    e.totalMoney = edtTotalMoney->text();
    e.totalMoneyBig = edtTotalMoneyBig->text();
    return e;
}

void TfrmPrint::discardOpenEditor()
{
    // What is typed there is about to be emptied: a half-typed number is not reported.
    const QScopedValueRollback<bool> discarding(m_discarding, true);
    m_delegate->closeOpenEditor();
}

void TfrmPrint::ClearReceipt()
{
    discardOpenEditor();
    const QDateTime now = Clock::now();
    deReceiptDate->setDate(now.date());
    tpReceiptTime->setTime(now.time());
    edtTotalMoney->setText(QStringLiteral("0.00"));
    cbRemarkMain->setCurrentIndex(-1);
    cbRemarkMain->setEditText(QString());
    m_lines->clearAll();
    sgAdd->setCurrentIndex(m_lines->index(0, C::QuantityColumn));
}

bool TfrmPrint::eventFilter(QObject* object, QEvent* event)
{
    if (object == edtReceiptNO) {
        // A click is the left button's: the right one opens the field's menu and fetches nothing.
        const bool left =
            (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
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
    } else if (event->type() == QEvent::KeyPress && (object == sgAdd || object == sgList)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (object == sgList && enter) {
            RunGuarded([this] { sgListDblClick(); });
            return true;
        }
        if (object == sgAdd && sgAdd->currentIndex().column() == C::ProductColumn) {
            if (enter) {
                RunGuarded([this] { takeProduct(false); });
                return true;
            }
            if (key == Qt::Key_Escape) {
                hidePicker();
                return true;
            }
        }
    }
    return QWidget::eventFilter(object, event);
}

// ---- Entry area -------------------------------------------------------------------------

void TfrmPrint::edtReceiptNOClick()
{
    edtReceiptNO->setText(GetNewReceiptNO());
}

void TfrmPrint::edtReceiptNODblClick()
{
    TfrmReceiptNO::showAsWindow();
}

void TfrmPrint::edtTotalMoneyChange()
{
    edtTotalMoneyBig->setText(GetMoneyBig(Decimal::parse(edtTotalMoney->text())));
}

void TfrmPrint::recalculate(int line, int column, bool whileTyping)
{
    if (whileTyping && (stillBeingTyped(m_lines->cell(line, C::QuantityColumn)) ||
                        stillBeingTyped(m_lines->cell(line, C::PriceColumn))))
        return;
    if (const std::optional<QString> total = CalcTotalMoney(*m_lines, line, column))
        edtTotalMoney->setText(*total);
}

void TfrmPrint::sgAddClickCell(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    if (index.column() == C::ProductColumn) {
        sgSelectProduct->search(m_lines->cell(index.row() + 1, C::ProductColumn));
        showPickerFor(index);
    } else {
        hidePicker();
    }
}

void TfrmPrint::sgAddCellEdited(const QModelIndex& index)
{
    const int line = index.row() + 1;
    if (index.column() == C::ProductColumn) {
        sgSelectProduct->search(m_lines->cell(line, C::ProductColumn));
        showPickerFor(index);
    } else if (index.column() == C::QuantityColumn || index.column() == C::PriceColumn) {
        recalculate(line, index.column(), true);
    }
}

void TfrmPrint::sgAddEditorClosed(const QModelIndex& index)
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

void TfrmPrint::showPickerFor(const QModelIndex& index)
{
    const QRect cell = sgAdd->visualRect(index);
    sgSelectProduct->showBeside(QRect(sgAdd->viewport()->mapTo(this, cell.topLeft()), cell.size()));
}

void TfrmPrint::hidePicker()
{
    sgSelectProduct->hide();
}

void TfrmPrint::takeProduct(bool withRemark)
{
    m_delegate->closeOpenEditor();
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
    m_lines->setCell(line, C::QuantityColumn, QStringLiteral("1"));
    m_lines->setCell(line, C::PriceColumn, price);
    m_lines->setCell(line, C::AmountColumn, price);
    if (withRemark)
        m_lines->setCell(line, C::RemarkColumn, product->remark);
    hidePicker();
    sgAdd->setFocus();
    recalculate(line, current.isValid() ? current.column() : C::ProductColumn, false);
}

void TfrmPrint::mnCleanSGInputClick()
{
    const QModelIndex current = sgAdd->currentIndex();
    if (!current.isValid())
        return;
    discardOpenEditor();
    m_lines->clearLine(current.row() + 1);
    recalculate(current.row() + 1, current.column(), false);
}

void TfrmPrint::mnCleanSGAllInputClick()
{
    discardOpenEditor();
    m_lines->clearAll();
    const QModelIndex current = sgAdd->currentIndex();
    recalculate(current.isValid() ? current.row() + 1 : 1, current.isValid() ? current.column() : 0, false);
}

void TfrmPrint::btnAddClick()
{
    m_delegate->closeOpenEditor();
    const std::optional<ReceiptHeader> header = ReceiptEditorFlow::CheckReceipt(currentEntry());
    if (!header)
        return;
    const std::optional<QString> stored = ReceiptEditorFlow::AddReceipt(*header, *m_lines);
    if (!stored)
        return; // reported; nothing was stored and the receipt stays in the entry area
    edtReceiptNO->setText(*stored);
    refillList();
    IncReceiptNOBeginNum();
    edtReceiptNO->setText(GetNewReceiptNO());
    ClearReceipt();
}

void TfrmPrint::btnEditClick()
{
    m_delegate->closeOpenEditor();
    const std::optional<ReceiptHeader> header = ReceiptEditorFlow::CheckReceipt(currentEntry());
    if (!header)
        return;
    // Storing again replaces the receipt under the number field's number. When that number was
    // fetched anew after loading and belongs to another stored receipt, that receipt stays.
    if (header->receiptNO.compare(m_loadedReceiptNO, Qt::CaseInsensitive) != 0 &&
        ReceiptExists(header->receiptNO)) {
        const QChar cr(13);
        ShowError(
            QStringLiteral("收据编号“%1”已被另一张收据使用，不能以此编号保存修改！").arg(header->receiptNO) +
            cr + cr + QStringLiteral("请重新从列表中载入要修改的收据，或选【添加收据】另存为新收据。"));
        return;
    }
    if (!ReceiptEditorFlow::EditReceipt(*header, *m_lines))
        return;
    refillList();
    edtReceiptNO->setText(GetNewReceiptNO());
    btnEdit->setEnabled(false);
    ClearReceipt();
}

// ---- List area --------------------------------------------------------------------------

void TfrmPrint::refillList()
{
    // Every refill lists the receipts newest first, whatever heading was clicked before, so a
    // receipt just added or stored again is the first row and the selected one. The query's own
    // order is the order of 序号: nothing needs sorting, whether the refill succeeds or not.
    QHeaderView* header = sgList->horizontalHeader();
    if (m_listProxy->sortColumn() >= 0 || header->sortIndicatorSection() != ReceiptListModel::NumberColumn ||
        header->sortIndicatorOrder() != Qt::AscendingOrder) {
        const QSignalBlocker quiet(header);
        header->setSortIndicator(ReceiptListModel::NumberColumn, Qt::AscendingOrder);
        m_listProxy->sort(-1);
    }
    const std::optional<QString> count = FillReceiptList(cbListFilter->currentText(), *m_list);
    if (!count)
        return;
    gbList->setTitle(kListCaption + *count);
    if (m_listProxy->rowCount() > 0)
        sgList->setCurrentIndex(m_listProxy->index(0, ReceiptListModel::ReceiptNOColumn));
}

void TfrmPrint::cbListFilterChange(int index)
{
    refillList();
    WriteIniInteger(kSection, kKeyListFilter, index);
}

QString TfrmPrint::selectedReceiptNO() const
{
    const QModelIndex current = sgList->currentIndex();
    if (!current.isValid())
        return {};
    return m_list->text(m_listProxy->mapToSource(current).row(), ReceiptListModel::ReceiptNOColumn);
}

void TfrmPrint::sgListDblClick()
{
    if (!CurrentUserIsAdministrator()) {
        ShowRightsTip();
        return;
    }
    const QModelIndex current = sgList->currentIndex();
    const QString receiptNO = selectedReceiptNO();
    if (receiptNO.isEmpty())
        return;
    const int row = m_listProxy->mapToSource(current).row();
    using L = ReceiptListModel;
    btnEdit->setEnabled(true);
    ClearReceipt();
    edtReceiptNO->setText(receiptNO);
    const QString when = m_list->text(row, L::DateColumn);
    QDateTime moment = QDateTime::fromString(when, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!moment.isValid())
        moment = QDateTime(QDate::fromString(when, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    if (moment.isValid()) {
        deReceiptDate->setDate(moment.date());
        tpReceiptTime->setTime(moment.time());
    }
    SetComboBoxItemIndex(cbPayUnit, m_list->text(row, L::PayUnitColumn));
    edtTotalMoney->setText(AmountText(m_list->text(row, L::TotalColumn)));
    SetComboBoxItemIndex(cbPayType, m_list->text(row, L::PayTypeColumn));
    SetComboBoxItemIndex(cbAccountant, m_list->text(row, L::AccountantColumn));
    SetComboBoxItemIndex(cbPayee, m_list->text(row, L::PayeeColumn));
    SetComboBoxItemIndex(cbRemarkMain, m_list->text(row, L::RemarkColumn));
    LoadReceiptLines(receiptNO, *m_lines);
    m_loadedReceiptNO = receiptNO;
}

void TfrmPrint::mnDeleteReceiptClick()
{
    if (!CurrentUserIsAdministrator()) {
        ShowRightsTip();
        return;
    }
    const QString receiptNO = selectedReceiptNO();
    if (receiptNO.isEmpty())
        return;
    DeleteReceipt(receiptNO);
    refillList();
}

void TfrmPrint::mnDeleteAllReceiptClick()
{
    if (!CurrentUserIsAdministrator()) {
        ShowRightsTip();
        return;
    }
    const QChar cr(13);
    if (!AskConfirm(QStringLiteral("将删除全部收据，删除后不能恢复！") + cr + cr +
                    QStringLiteral("选【是】继续删除，选【否】取消操作")))
        return;
    QStringList numbers;
    numbers.reserve(m_list->rowCount());
    for (int row = 0; row < m_list->rowCount(); ++row)
        numbers.append(m_list->text(row, ReceiptListModel::ReceiptNOColumn));
    DeleteReceipts(numbers);
    refillList();
}

void TfrmPrint::cbTemplateChange(int index)
{
    RememberTemplateChoice(cbTemplate, index);
}

void TfrmPrint::cbTemplateDropDown()
{
    FillTemplateCombo(cbTemplate);
}

void TfrmPrint::printSelected(bool preview)
{
    const QStringList receiptNOs = SelectedReceiptNumbers(sgList, ReceiptListModel::ReceiptNOColumn);
    if (receiptNOs.isEmpty()) {
        ShowTip(QStringLiteral("请先选择要打印的收据"));
        return;
    }
    PrintReceipts(this, cbTemplate->currentText(), receiptNOs, preview);
}
