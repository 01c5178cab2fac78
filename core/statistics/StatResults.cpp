#include "core/statistics/StatResults.h"

#include "core/common/AdoHelper.h"
#include "core/common/Money.h"
#include "core/statistics/StatStatements.h"

#include <QLocale>

namespace {

/// The field positions of the result set, looked up once per run rather than once per cell.
QList<int> positions(const ResultSet& rs, const QStringList& fields)
{
    QList<int> at;
    at.reserve(fields.size());
    for (const QString& f : fields)
        at.append(rs.fieldIndex(f));
    return at;
}

/// A field as text; a summed quantity is written as people add it (0.1 + 0.2 gives 0.3, not the
/// binary sum's 0.30000000000000004).
QString fieldText(const QVariant& value, const QString& field)
{
    if (value.typeId() == QMetaType::Double) {
        const QString shortest = QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest);
        if (const std::optional<Decimal> number = Decimal::tryParse(shortest))
            return number->toString();
    }
    return ResultSet::textOf(value, field);
}

QVariant cellAt(const QVariantList& row, int position)
{
    return position >= 0 && position < row.size() ? row.at(position) : QVariant();
}

/// Writes the rows of a list run in one pass: the running number, then each field as text or
/// with two decimals as `twoDecimals` says. Throws when the query failed.
QList<QStringList> listRows(const ResultSet& rs, const QStringList& fields, const QList<bool>& twoDecimals)
{
    const QList<QVariantList>& source = rs.rows();
    const QList<int> at = positions(rs, fields);
    QList<QStringList> rows;
    rows.reserve(source.size());
    int n = 0;
    for (const QVariantList& record : source) {
        QStringList cells;
        cells.reserve(fields.size() + 1);
        cells.append(QString::number(++n));
        for (qsizetype i = 0; i < fields.size(); ++i) {
            const QVariant value = cellAt(record, at.at(i));
            cells.append(twoDecimals.at(i) ? Statistics::TwoDecimals(value) : fieldText(value, fields.at(i)));
        }
        rows.append(std::move(cells));
    }
    return rows;
}

StatList listRun(const Statement& sql, const QStringList& fields, const QList<bool>& twoDecimals,
                 int amountColumn)
{
    ResultSet rs;
    GetQuery(rs, sql);
    StatList list;
    list.rows = listRows(rs, fields, twoDecimals);
    list.total = Statistics::ShownTotal(list.rows, amountColumn);
    list.caption = Statistics::TotalsCaption(list.rows.size(), list.total);
    return list;
}

QList<StatPoint> points(const Statement& sql, const QString& labelField, const QString& valueField)
{
    ResultSet rs;
    GetQuery(rs, sql);
    QList<StatPoint> out;
    if (!rs.isOpen())
        return out; // the chart shows no points
    const int label = rs.fieldIndex(labelField);
    const int value = rs.fieldIndex(valueField);
    out.reserve(rs.rows().size());
    for (const QVariantList& record : rs.rows())
        out.append({ResultSet::textOf(cellAt(record, label), labelField), cellAt(record, value).toDouble()});
    return out;
}

} // namespace

namespace Statistics {

StatList ReceiptList(const StatConditions& conditions)
{
    static const QStringList fields{QStringLiteral("ReceiptNO"),  QStringLiteral("ReceiptDate"),
                                    QStringLiteral("PayUnit"),    QStringLiteral("PayType"),
                                    QStringLiteral("Accountant"), QStringLiteral("Payee"),
                                    QStringLiteral("TotalMoney"), QStringLiteral("Remark")};
    static const QList<bool> twoDecimals{false, false, false, false, false, false, true, false};
    return listRun(ReceiptStatStatement(conditions), fields, twoDecimals, 7);
}

QList<StatPoint> ReceiptPoints(const StatConditions& conditions)
{
    return points(ReceiptStatStatement(conditions), QStringLiteral("ReceiptDate"),
                  QStringLiteral("TotalMoney"));
}

QList<QStringList> ReceiptDetailRows(const QString& receiptNO)
{
    static const QStringList fields{QStringLiteral("ReceiptNO"), QStringLiteral("Product"),
                                    QStringLiteral("ProUnit"),   QStringLiteral("Num"),
                                    QStringLiteral("Price"),     QStringLiteral("SubTotal"),
                                    QStringLiteral("Remark")};
    static const QList<bool> twoDecimals{false, false, false, false, true, true, false};
    ResultSet rs;
    GetQuery(rs, ReceiptDetailStatement(receiptNO));
    return listRows(rs, fields, twoDecimals);
}

StatList SaleList(const StatConditions& conditions)
{
    static const QStringList fields{QStringLiteral("Product"), QStringLiteral("ProUnit"),
                                    QStringLiteral("TotalNum"), QStringLiteral("Price"),
                                    QStringLiteral("SubTotal")};
    static const QList<bool> twoDecimals{false, false, false, true, true};
    return listRun(SaleStatStatement(conditions), fields, twoDecimals, 5);
}

QList<StatPoint> SalePoints(const StatConditions& conditions)
{
    return points(SaleStatStatement(conditions), QStringLiteral("Product"), QStringLiteral("SubTotal"));
}

QString TotalsCaption(qsizetype count, const Decimal& total)
{
    return QStringLiteral("统计结果 - 记录总数: ") + QString::number(count) +
           QStringLiteral("    销售总额: ") + total.toFixed(2);
}

Decimal ShownTotal(const QList<QStringList>& rows, int amountColumn)
{
    Decimal total;
    for (const QStringList& row : rows)
        total = total + Decimal::parse(row.value(amountColumn));
    return total;
}

QString TwoDecimals(const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral("0.00");
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok)
        return AmountText(value.toString()); // throws ConvertError naming the text
    return AmountText(Decimal::fromDouble(d));
}

QString ExportFileName(const QString& caption, const QDate& today)
{
    return caption + QStringLiteral("(统计时间") + today.toString(QStringLiteral("yyyy年MM月dd日")) +
           QStringLiteral(")");
}

} // namespace Statistics
