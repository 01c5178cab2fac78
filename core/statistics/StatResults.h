#pragma once

#include "core/common/Decimal.h"
#include "core/statistics/StatConditions.h"
#include "core/statistics/StatSheet.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

/// The texts of a list run: one row of cell texts per result row, numbered from 1, and the
/// totals line. The total is the sum of the two-decimal amounts as shown.
struct StatList
{
    QList<QStringList> rows;
    Decimal total;
    QString caption;
};

/// One point of a chart run: its label, its value, and the value's text as the grid shows it
/// (two decimals; the value is that shown amount).
struct StatPoint
{
    QString label;
    double value = 0.0;
    QString valueText;
};

/// The most points a chart draws legibly; a larger result is offered as the list instead.
inline constexpr qsizetype kChartPointLimit = 10000;

/// A chart run: one point per row of the list, in the list's order. When the result holds more
/// rows than the limit, no point is read and `rows` tells how many there are.
struct StatChart
{
    QList<StatPoint> points;
    qsizetype rows = 0;
    bool cancelled = false; ///< the progress report asked to stop; nothing is shown then

    bool tooMany() const { return rows > points.size(); }
};

/// What the statistics windows run, callable without a window. The list runs throw AppError when
/// the statement failed (after the data-access report); the chart runs give no points then.
namespace Statistics {

/// Receipt statistics: 序号, 收据编号, 开单日期, 交款单位, 付款方式, 会计, 收款人, 总金额, 收据备注.
StatList ReceiptList(const StatConditions& conditions);
/// One point per receipt in the list's running order: ReceiptDate and TotalMoney. A failed
/// statement is reported and gives no points. `progress` may cancel the reading.
StatChart ReceiptChart(const StatConditions& conditions, const ExportProgress& progress = {},
                       qsizetype limit = kChartPointLimit);
/// The lines of one receipt: 序号, 收据编号, 产品名称, 单位, 数量, 单价, 金额, 明细备注.
QList<QStringList> ReceiptDetailRows(const QString& receiptNO);

/// Sales statistics: 序号, 产品名称, 产品单位, 数量, 单价, 金额.
StatList SaleList(const StatConditions& conditions);
/// One point per product, unit and price, in the list's order: Product and SubTotal.
StatChart SaleChart(const StatConditions& conditions, const ExportProgress& progress = {},
                    qsizetype limit = kChartPointLimit);

/// "统计结果 - 记录总数: N    销售总额: T" with T in two decimals.
QString TotalsCaption(qsizetype count, const Decimal& total);
/// The sum of the amounts as they are shown rounded to two decimals (two of 1.004 give 2.00).
Decimal ShownTotal(const QList<QStringList>& rows, int amountColumn);
/// A stored number written with exactly two decimals; an empty field counts as 0.
QString TwoDecimals(const QVariant& value);
/// The proposed export name: caption + "(统计时间yyyy年MM月dd日)".
QString ExportFileName(const QString& caption, const QDate& today);

} // namespace Statistics
