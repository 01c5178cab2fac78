/*
 * Builds the list area of the receipt window: a filter box, a template box with preview and print,
 * a sortable table of stored receipts backed by ReceiptListModel, and a context menu. prepare
 * selects the remembered template and filter without running any handler, and refillList fills the
 * table under the current filter text. Voiding, deleting one receipt and deleting all call
 * refillList afterwards (voiding only on success). Editing is not done here: it is requested
 * through editRequested after the administrator and void checks. All handlers run through
 * connectGuarded or RunGuarded.
 */
#include "ui/receipts/ReceiptListPanel.h"

#include "core/common/Dialogs.h"
#include "core/receipts/ReceiptEditRules.h"
#include "core/receipts/ReceiptListModel.h"
#include "core/receipts/ReceiptStore.h"
#include "core/receipts/ReceiptVoid.h"
#include "core/settings/IniHelper.h"
#include "core/users/Session.h"
#include "ui/common/GuardedHandler.h"
#include "ui/common/LineQuestion.h"
#include "ui/receipts/DropDownComboBox.h"
#include "ui/receipts/ReceiptFormParts.h"
#include "ui/receipts/ReceiptPrinting.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ReceiptFormParts;

namespace {

// The settings section and key under which the filter's index is kept between runs.
const QString kSection = QStringLiteral("Main");
const QString kKeyListFilter = QStringLiteral("ReceiptListFilter");
// refillList appends the receipt count to this caption; the constructor starts it at "0".
const QString kListCaption = QStringLiteral("【收据列表】 总数: ");

} // namespace

ReceiptListPanel::ReceiptListPanel(QWidget* parent)
    : QGroupBox(kListCaption + QStringLiteral("0"), parent), m_list(new ReceiptListModel(this))
{
    setObjectName(QStringLiteral("gbList"));

    cbListFilter = new QComboBox;
    cbListFilter->setObjectName(QStringLiteral("cbListFilter"));
    // The current text of this box is what FillReceiptList filters by.
    cbListFilter->addItems(ReceiptListFilters());
    cbListFilter->setCurrentIndex(0);
    // activated fires only on the operator's choice, not on setCurrentIndex, so prepare can set
    // the stored index without a refill or a settings write.
    connectGuarded(cbListFilter, &QComboBox::activated, this,
                   [this](int index) { cbListFilterChange(index); });

    cbTemplate = new DropDownComboBox;
    cbTemplate->setObjectName(QStringLiteral("cbTemplate"));
    cbTemplate->setMinimumWidth(200);
    connectGuarded(cbTemplate, &QComboBox::activated, this, [this](int index) { cbTemplateChange(index); });
    // The templates are read again each time the box drops down, so files added to the folder show
    // up without reopening the window.
    connectGuarded(cbTemplate, &DropDownComboBox::dropDown, this, [this] { cbTemplateDropDown(); });
    imgPreviewReceipt = pictureButton(QStringLiteral("imgPreviewReceipt"), QStringLiteral("预览收据"),
                                      QStyle::SP_FileDialogContentsView, this);
    btnPrintReceipt = new QPushButton(QStringLiteral("打印收据"));
    btnPrintReceipt->setObjectName(QStringLiteral("btnPrintReceipt"));
    connectGuarded(imgPreviewReceipt, &QToolButton::clicked, this, [this] { printSelected(true); });
    connectGuarded(btnPrintReceipt, &QPushButton::clicked, this, [this] { printSelected(false); });

    auto* top = new QHBoxLayout;
    top->addWidget(label(QStringLiteral("显示范围："), cbListFilter));
    top->addWidget(cbListFilter);
    top->addStretch(1);
    top->addWidget(label(QStringLiteral("收据模板："), cbTemplate));
    top->addWidget(cbTemplate);
    top->addWidget(imgPreviewReceipt);
    top->addWidget(btnPrintReceipt);

    sgList = new QTableView;
    sgList->setObjectName(QStringLiteral("sgList"));
    sgList->setAccessibleName(QStringLiteral("收据列表"));
    sgList->setToolTip(QStringLiteral("双击修改收据"));
    sgList->setModel(m_list); // sorts in the database
    sgList->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgList->setSelectionMode(QAbstractItemView::ExtendedSelection); // several receipts print as one job
    sgList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With tab navigation off, Tab leaves the table instead of stepping through its cells.
    sgList->setTabKeyNavigation(false);
    sgList->verticalHeader()->hide();
    sgList->verticalHeader()->setDefaultSectionSize(24);
    sgList->setSortingEnabled(true);
    // Starts with the indicator that refillList also keeps, so the first fill needs no indicator
    // change.
    sgList->sortByColumn(ReceiptListModel::NumberColumn, Qt::AscendingOrder);
    sgList->setContextMenuPolicy(Qt::CustomContextMenu);
    // The panel filters the table's keys so that Enter opens a row the same way a double click
    // does.
    sgList->installEventFilter(this);
    connectGuarded(sgList, &QTableView::doubleClicked, this, [this] { sgListDblClick(); });

    // The layout goes on the inner widget that groupInside provides, beneath the styled title.
    auto* area = new QVBoxLayout(groupInside(this));
    area->setContentsMargins(4, 4, 4, 4);
    area->addLayout(top);
    area->addWidget(sgList, 1);

    buildMenu();
    initColumns();
    setTabOrder(cbListFilter, cbTemplate);
    setTabOrder(cbTemplate, btnPrintReceipt);
    setTabOrder(btnPrintReceipt, sgList);
}

void ReceiptListPanel::buildMenu()
{
    // The helper adds an entry with an object name and a guarded handler. It reads pmList only
    // when called, which happens after the menu is created below.
    auto action = [this](const char* name, const QString& text, auto handler) {
        QAction* a = pmList->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connectGuarded(a, &QAction::triggered, this, handler);
    };
    pmList = new QMenu(this);
    pmList->setObjectName(QStringLiteral("pmList"));
    action("mnPrintReceipt", QStringLiteral("打印选中收据(&P)"), [this] { printSelected(false); });
    action("mnPreviewReceipt", QStringLiteral("预览选中收据(&V)"), [this] { printSelected(true); });
    pmList->addSeparator();
    action("mnEditReceipt", QStringLiteral("修改选中收据(&E)"), [this] { sgListDblClick(); });
    action("mnDeleteReceipt", QStringLiteral("删除选中收据(&D)"), [this] { mnDeleteReceiptClick(); });
    action("mnVoidReceipt", QStringLiteral("作废选中收据"), [this] { mnVoidReceiptClick(); });
    pmList->addSeparator();
    action("mnDeleteAllReceipt", QStringLiteral("删除所有收据(&C)"), [this] { mnDeleteAllReceiptClick(); });
    // The request's position is in viewport coordinates, so it is mapped through the viewport to
    // the screen.
    connectGuarded(sgList, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& pos) { popupMenu(sgList->viewport()->mapToGlobal(pos)); });
}

void ReceiptListPanel::popupMenu(const QPoint& globalPos)
{
    pmList->popup(globalPos);
}

QWidget* ReceiptListPanel::firstInTabOrder() const
{
    return cbListFilter;
}

void ReceiptListPanel::initColumns()
{
    // Every one of the model's kColumnCount columns takes its width from ReceiptListModel::width.
    for (int column = 0; column < ReceiptListModel::kColumnCount; ++column)
        sgList->setColumnWidth(column, ReceiptListModel::width(column));
}

void ReceiptListPanel::prepare()
{
    // Selecting the stored entries runs no change handler: those react to the operator only.
    FillTemplateCombo(cbTemplate);
    // The restore has to follow the fill because it looks the remembered name up among the box's
    // items.
    RestoreTemplateChoice(cbTemplate);
    // The stored index defaults to 0. Because activated is not emitted, this neither refills the
    // list nor writes the setting back.
    cbListFilter->setCurrentIndex(ReadIniInteger(kSection, kKeyListFilter, 0));
}

bool ReceiptListPanel::eventFilter(QObject* object, QEvent* event)
{
    // Return and Enter on the table run the double-click path and are consumed, so the view does
    // not handle them as well.
    if (object == sgList && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            RunGuarded([this] { sgListDblClick(); });
            return true;
        }
    }
    return QGroupBox::eventFilter(object, event);
}

void ReceiptListPanel::refillList()
{
    // Every refill lists the receipts newest first, whatever heading was clicked before, so a
    // receipt just added or stored again is the first row and the selected one. The refill
    // itself lists in the order of 序号; the heading only has to show it.
    QHeaderView* header = sgList->horizontalHeader();
    // The indicator is reset only when it differs. The blocker holds back sortIndicatorChanged,
    // which with sorting enabled would make the view sort again.
    if (header->sortIndicatorSection() != ReceiptListModel::NumberColumn ||
        header->sortIndicatorOrder() != Qt::AscendingOrder) {
        const QSignalBlocker quiet(header);
        header->setSortIndicator(ReceiptListModel::NumberColumn, Qt::AscendingOrder);
    }
    // An empty result means the fill did not succeed; the caption and the current row then stay as
    // they were.
    const std::optional<QString> count = FillReceiptList(cbListFilter->currentText(), *m_list);
    if (!count)
        return;
    setTitle(kListCaption + *count);
    // Row 0 becomes current in the number column, which is where selectedReceiptNO reads the
    // receipt.
    if (m_list->rowCount() > 0)
        sgList->setCurrentIndex(m_list->index(0, ReceiptListModel::ReceiptNOColumn));
}

void ReceiptListPanel::cbListFilterChange(int index)
{
    refillList();
    // The index is stored so that prepare selects the same filter on the next run.
    WriteIniInteger(kSection, kKeyListFilter, index);
}

QString ReceiptListPanel::selectedReceiptNO() const
{
    const QModelIndex current = sgList->currentIndex();
    // With no current row the result is empty, and every caller treats empty as nothing to do.
    if (!current.isValid())
        return {};
    return m_list->text(current.row(), ReceiptListModel::ReceiptNOColumn);
}

QStringList ReceiptListPanel::listedReceiptNOs() const
{
    return m_list->receiptNumbers();
}

void ReceiptListPanel::sgListDblClick()
{
    // Each action checks for an administrator first, each with its own AdminOnly reason.
    if (!RequireAdministrator(AdminOnly::kEditReceipts))
        return;
    const QString receiptNO = selectedReceiptNO();
    if (receiptNO.isEmpty())
        return;
    // A voided receipt is refused with a message naming it, and no edit is requested.
    if (ReceiptVoid::isVoid(receiptNO)) {
        ShowError(QStringLiteral("收据“%1”已作废，不能修改。").arg(receiptNO));
        return;
    }
    Q_EMIT editRequested(receiptNO);
}

void ReceiptListPanel::mnVoidReceiptClick()
{
    if (!RequireAdministrator(AdminOnly::kVoidReceipts))
        return;
    const QString receiptNO = selectedReceiptNO();
    if (receiptNO.isEmpty())
        return;
    const std::optional<QString> reason = LineQuestion::ask(
        QStringLiteral("作废收据"), QStringLiteral("收据“%1”的作废原因（必填，一行）：").arg(receiptNO));
    // No reason means the question was cancelled, and nothing is voided.
    if (!reason)
        return;
    // The list is refilled only when voiding reports success.
    if (ReceiptVoid::voidReceipt(receiptNO, *reason))
        refillList();
}

void ReceiptListPanel::mnDeleteReceiptClick()
{
    if (!RequireAdministrator(AdminOnly::kDeleteReceipts))
        return;
    const QString receiptNO = selectedReceiptNO();
    if (receiptNO.isEmpty())
        return;
    // Only the current row's receipt is deleted, even when several rows are selected; the list is
    // refilled afterwards either way.
    DeleteReceipt(receiptNO);
    refillList();
}

void ReceiptListPanel::mnDeleteAllReceiptClick()
{
    if (!RequireAdministrator(AdminOnly::kDeleteReceipts))
        return;
    // Character 13 breaks the message into lines: two of them separate the warning from the choice
    // text.
    const QChar cr(13);
    if (!AskConfirmDefaultNo(QStringLiteral("将删除全部收据，删除后不能恢复！") + cr + cr +
                             QStringLiteral("选【是】继续删除，选【否】取消操作")))
        return;
    // The numbers deleted are those listed under the current filter, taken from the model.
    DeleteReceipts(listedReceiptNOs());
    refillList();
}

void ReceiptListPanel::cbTemplateChange(int index)
{
    // Stores both the chosen name and its index; RestoreTemplateChoice prefers the name.
    RememberTemplateChoice(cbTemplate, index);
}

void ReceiptListPanel::cbTemplateDropDown()
{
    FillTemplateCombo(cbTemplate);
}

void ReceiptListPanel::printSelected(bool preview)
{
    // The selected rows in list order, or the current row alone, so several receipts become one
    // job.
    const QStringList receiptNOs = SelectedReceiptNumbers(sgList, ReceiptListModel::ReceiptNOColumn);
    if (receiptNOs.isEmpty()) {
        ShowTip(QStringLiteral("请先选择要打印的收据"));
        return;
    }
    // The box's current text names the template; preview chooses between the preview window and
    // printing.
    PrintReceipts(this, cbTemplate->currentText(), receiptNOs, preview);
}
