/*
 * The sales statistics window. Its single grid sg1 holds all the rows of each list run itself,
 * with vertical lines, and the chart sits below it in the same plain widget. Each list run
 * replaces the rows with those from Statistics::SaleList and returns that list's caption. Chart
 * runs come from Statistics::SaleChart.
 */
#include "ui/statistics/TfrmStatSale.h"

#include "ui/common/ScreenNames.h"
#include "ui/statistics/StatChartView.h"
#include "ui/statistics/StatGridView.h"

#include <QVBoxLayout>

TfrmStatSale::TfrmStatSale(QWidget* parent)
    : TfrmStatBase(ScreenNames::kStatSale, parent), sg1(new StatGridView(QStringLiteral("sg1"), true))
{
    setObjectName(QStringLiteral("TfrmStatSale"));
    sg1->setAccessibleName(QStringLiteral("销量统计结果"));
    auto* area = new QWidget;
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sg1);
    // The base class shows either sg1 or dbcht1 in this area, never both.
    layout->addWidget(dbcht1);
    setResultArea(sg1, area);
}

void TfrmStatSale::initGrids()
{
    sg1->setColumns({QStringLiteral("序号"), QStringLiteral("产品名称"), QStringLiteral("产品单位"),
                     QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("金额")},
                    {60, 250, 100, 100, 100, 120});
}

QString TfrmStatSale::listRun(const StatConditions& conditions)
{
    // The sales are grouped per product, unit and price: few rows, held by the grid at once.
    StatList list = Statistics::SaleList(conditions);
    // setRows also clears any earlier heading sort, so the new rows appear in the order SaleList
    // gives.
    sg1->setRows(std::move(list.rows));
    return list.caption;
}

StatChart TfrmStatSale::chartRun(const StatConditions& conditions, const ExportProgress& progress)
{
    return Statistics::SaleChart(conditions, progress);
}

QList<bool> TfrmStatSale::numericColumns() const
{
    // The numeric columns are 序号 (0), 数量 (3), 单价 (4) and 金额 (5).
    return {true, false, false, true, true, true};
}
