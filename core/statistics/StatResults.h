#pragma once

#include "core/common/Decimal.h"
#include "core/statistics/StatConditions.h"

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

/// One point of a chart run: its label and its value.
struct StatPoint
{
    QString label;
    double value = 0.0;
};

/// What the statistics windows run, callable without a window. The list runs throw AppError when
/// the statement failed (after the data-access report); the chart runs give no points then.
namespace Statistics {

/// Receipt statistics: 序号, 收据编号, 开单日期, 交款单位, 付款方式, 会计, 收款人, 总金额, 收据备注.
StatList ReceiptList(const StatConditions& conditions);
/// One point per receipt: ReceiptDate and TotalMoney.
QList<StatPoint> ReceiptPoints(const StatConditions& conditions);
/// The lines of one receipt: 序号, 收据编号, 产品名称, 单位, 数量, 单价, 金额, 明细备注.
QList<QStringList> ReceiptDetailRows(const QString& receiptNO);

/// Sales statistics: 序号, 产品名称, 产品单位, 数量, 单价, 金额.
StatList SaleList(const StatConditions& conditions);
/// One point per product, unit and price: Product and SubTotal.
QList<StatPoint> SalePoints(const StatConditions& conditions);

/// "统计结果 - 记录总数: N    销售总额: T" with T in two decimals.
QString TotalsCaption(qsizetype count, const Decimal& total);
/// The sum of the amounts as they are shown rounded to two decimals (two of 1.004 give 2.00).
Decimal ShownTotal(const QList<QStringList>& rows, int amountColumn);
/// A stored number written with exactly two decimals; an empty field counts as 0.
QString TwoDecimals(const QVariant& value);
/// The proposed export name: caption + "(统计时间yyyy年MM月dd日)".
QString ExportFileName(const QString& caption, const QDate& today);

} // namespace Statistics
