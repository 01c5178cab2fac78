/*
 * Hosts the receipt window: an entry panel above a list panel in a vertical splitter. A stored
 * receipt refills the list, the entry area's strip opens the list's menu, and an edit request from
 * the list loads that receipt into the entry area. The one-time preparation waits for the first
 * show and follows the order in FormShow.
 */
#include "ui/receipts/TfrmPrint.h"

#include "core/receipts/ReceiptEditorFlow.h"
#include "core/receipts/StoredReceipt.h"
#include "ui/common/GuardedHandler.h"
#include "ui/common/ScreenNames.h"
#include "ui/receipts/ReceiptEntryPanel.h"
#include "ui/receipts/ReceiptListPanel.h"

#include <QSplitter>
#include <QVBoxLayout>

TfrmPrint::TfrmPrint(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TfrmPrint"));
    setWindowTitle(ScreenNames::kPrintReceipt);

    m_entry = new ReceiptEntryPanel(this);
    // The list panel gets no parent here; adding it to the splitter reparents it.
    m_listPanel = new ReceiptListPanel;

    m_splitter = new QSplitter(Qt::Vertical);
    m_splitter->setObjectName(QStringLiteral("splitter"));
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(m_entry);
    m_splitter->addWidget(m_listPanel);
    // Extra height is shared three to two between the entry area and the list.
    m_splitter->setStretchFactor(0, 3);
    m_splitter->setStretchFactor(1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_splitter);

    connectGuarded(m_entry, &ReceiptEntryPanel::receiptStored, this, [this] { m_listPanel->refillList(); });
    connectGuarded(m_entry, &ReceiptEntryPanel::listMenuRequested, this,
                   [this](const QPoint& globalPos) { m_listPanel->popupMenu(globalPos); });
    connectGuarded(m_listPanel, &ReceiptListPanel::editRequested, this,
                   [this](const QString& receiptNO) { loadForEditing(receiptNO); });

    // Tab moves from the entry area's last control to the list area's filter box.
    setTabOrder(m_entry->lastInTabOrder(), m_listPanel->firstInTabOrder());
    setFocusProxy(m_entry->firstInput()); // opening the window puts the cursor in line 1's product
}

TfrmPrint::~TfrmPrint() = default;

ReceiptLinesModel* TfrmPrint::lines() const
{
    return m_entry->lines();
}

ReceiptListModel* TfrmPrint::list() const
{
    return m_listPanel->model();
}

void TfrmPrint::ClearReceipt()
{
    m_entry->ClearReceipt();
}

ReceiptEntry TfrmPrint::currentEntry() const
{
    return m_entry->currentEntry();
}

bool TfrmPrint::hasUnsavedWork()
{
    return m_entry->hasUnsavedLines();
}

void TfrmPrint::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window lives for the whole run and keeps unsaved input between visits, so it is
    // prepared once, when it is first shown.
    if (m_shown)
        return;
    m_shown = true;
    // An exception during the first preparation is handled by RunGuarded instead of escaping the
    // show event.
    RunGuarded([this] { FormShow(); });
}

void TfrmPrint::FormShow()
{
    m_entry->prepare();
    m_listPanel->prepare();
    m_entry->initColumns();
    m_listPanel->initColumns();
    m_entry->startAtFirstLine();
    m_listPanel->refillList();
}

void TfrmPrint::loadForEditing(const QString& receiptNO)
{
    // The stored receipt would replace the lines typed in the entry area.
    if (m_entry->hasUnsavedLines() && !AskDropUnsavedWork())
        return;
    // A failed load leaves the entry area as it was, and the typed lines are already given up only
    // if the operator agreed above.
    if (const std::optional<StoredReceipt> receipt = LoadStoredReceipt(receiptNO))
        m_entry->showStoredReceipt(*receipt);
}
