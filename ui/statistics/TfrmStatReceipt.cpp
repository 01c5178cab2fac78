/*
 * The receipt statistics window. Its main grid sgMain shows a ReceiptStatModel that opens with the
 * conditions on each list run, and reads and sorts its rows itself. Whenever the current row of
 * sgMain changes, the receipt number in column 1 is passed to Statistics::ReceiptDetailRows, and
 * the resulting lines fill sgDetail. Chart runs come from Statistics::ReceiptChart. The receipt
 * box sits above the detail box in a splitter that gives them height 3 to 1.
 */
#include "ui/statistics/TfrmStatReceipt.h"

#include "core/statistics/ReceiptStatModel.h"
#include "ui/common/GuardedHandler.h"
#include "ui/common/ScreenNames.h"
#include "ui/statistics/StatChartView.h"
#include "ui/statistics/StatGridView.h"

#include <QGroupBox>
#include <QItemSelectionModel>
#include <QSplitter>
#include <QVBoxLayout>

TfrmStatReceipt::TfrmStatReceipt(QWidget* parent)
    : TfrmStatBase(ScreenNames::kStatReceipt, parent),
      sgMain(new StatGridView(QStringLiteral("sgMain"), false)),
      sgDetail(new StatGridView(QStringLiteral("sgDetail"), false)),
      gbReceipt(new QGroupBox(QStringLiteral("收据信息"))),
      gbDetail(new QGroupBox(QStringLiteral("收据明细"))), m_detailSplitter(new QSplitter(Qt::Vertical)),
      m_receipts(new ReceiptStatModel(this))
{
    setObjectName(QStringLiteral("TfrmStatReceipt"));
    gbReceipt->setObjectName(QStringLiteral("gbReceipt"));
    gbDetail->setObjectName(QStringLiteral("gbDetail"));
    m_detailSplitter->setObjectName(QStringLiteral("splitterDetail"));
    // Each grid's accessible name is taken from the title of its group box.
    sgMain->setAccessibleName(gbReceipt->title()); // the grids are named after their boxes
    sgDetail->setAccessibleName(gbDetail->title());
    auto* receiptLayout = new QVBoxLayout(gbReceipt);
    receiptLayout->setContentsMargins(2, 2, 2, 2);
    receiptLayout->addWidget(sgMain);
    // The chart shares the receipt box with sgMain, and the base class shows one of them and hides
    // the other.
    receiptLayout->addWidget(dbcht1);
    auto* detailLayout = new QVBoxLayout(gbDetail);
    detailLayout->setContentsMargins(2, 2, 2, 2);
    detailLayout->addWidget(sgDetail);
    m_detailSplitter->addWidget(gbReceipt);
    m_detailSplitter->addWidget(gbDetail);
    m_detailSplitter->setStretchFactor(0, 3);
    m_detailSplitter->setStretchFactor(1, 1);
    m_detailSplitter->setChildrenCollapsible(false);
    // The base class lays out the whole detail splitter and uses sgMain for its runs and exports.
    setResultArea(sgMain, m_detailSplitter);
    sgMain->setPagedModel(m_receipts); // a hundred thousand receipts are read as they are shown

    // A click, or a move of the current row by the keyboard, shows that receipt's lines.
    connectGuarded(sgMain, &QAbstractItemView::clicked, this, [this] { sgMainClick(); });
    // This connection must come after setPagedModel, because setModel gives sgMain a new selection
    // model, and a connection to the old one would never fire.
    connectGuarded(sgMain->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                   [this] { sgMainClick(); });
}

void TfrmStatReceipt::initGrids()
{
    sgMain->setColumns({QStringLiteral("序号"), QStringLiteral("收据编号"), QStringLiteral("开单日期"),
                        QStringLiteral("交款单位"), QStringLiteral("付款方式"), QStringLiteral("会计"),
                        QStringLiteral("收款人"), QStringLiteral("总金额"), QStringLiteral("收据备注")},
                       {60, 120, 150, 150, 100, 100, 100, 100, 200});
    sgDetail->setColumns({QStringLiteral("序号"), QStringLiteral("收据编号"), QStringLiteral("产品名称"),
                          QStringLiteral("单位"), QStringLiteral("数量"), QStringLiteral("单价"),
                          QStringLiteral("金额"), QStringLiteral("明细备注")},
                         {60, 150, 200, 100, 100, 100, 100, 200});
}

QString TfrmStatReceipt::listRun(const StatConditions& conditions)
{
    m_receipts->open(conditions);
    // The indicator of the last sort is cleared, because the model now brings its rows back in its
    // own order.
    sgMain->pagedModelRun();
    return m_receipts->caption();
}

StatChart TfrmStatReceipt::chartRun(const StatConditions& conditions, const ExportProgress& progress)
{
    return Statistics::ReceiptChart(conditions, progress);
}

QList<bool> TfrmStatReceipt::numericColumns() const
{
    // Column 0 (序号) and column 7 (总金额) hold numbers; the other columns are text.
    return {true, false, false, false, false, false, false, true, false};
}

void TfrmStatReceipt::sgMainClick()
{
    const QModelIndex current = sgMain->currentIndex();
    if (!current.isValid())
        return; // no receipt row: the heading is never taken for a number
    // Column 1 holds the receipt number (收据编号). A new list run does not call this, so sgDetail
    // keeps the lines it showed before.
    sgDetail->setRows(Statistics::ReceiptDetailRows(sgMain->text(current.row(), 1)));
}
