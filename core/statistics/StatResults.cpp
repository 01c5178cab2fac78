#include "core/statistics/StatResults.h"

#include "core/common/AppError.h"
#include "core/common/Money.h"
#include "core/statistics/StatCellTexts.h"
#include "core/statistics/StatStatements.h"
#include "core/storage/AdoHelper.h"
#include "core/storage/LiteQuery.h"

#include <QHash>
#include <optional>
#include <sqlite3.h>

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
            cells.append(twoDecimals.at(i) ? Statistics::TwoDecimals(value)
                                           : StatCells::fieldText(value, fields.at(i)));
        }
        rows.append(std::move(cells));
    }
    return rows;
}

/// A list run read straight from the engine and written exactly as listRows and ShownTotal write
/// it from a result set: texts as stored, amounts of the usual stored kinds written without a
/// detour through QVariant, anything else through the same functions as there. Throws
/// DatabaseError when the engine refuses the statement.
StatList engineList(const Statement& sql, const QStringList& fields, const QList<bool>& twoDecimals,
                    int amountColumn)
{
    LiteQuery query(sql.text());
    query.bind(sql.values());
    QHash<QString, int> named; // as the result set finds its fields: letter case ignored, the last one wins
    for (int column = 0; column < query.columnCount(); ++column)
        named.insert(query.columnName(column).toLower(), column);
    QList<int> at;
    QList<StatCells::CellForm> forms;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        at.append(named.value(fields.at(i).toLower(), -1));
        forms.append(twoDecimals.at(i) ? StatCells::CellForm::TwoDecimals
                     : fields.at(i).contains(QLatin1String("date"), Qt::CaseInsensitive)
                         ? StatCells::CellForm::Date
                         : StatCells::CellForm::Text);
    }
    StatList list;
    __int128 shownCentsTotal = 0;
    Decimal otherTotal; // amounts of other kinds, added as their texts
    int n = 0;
    while (query.next()) {
        QStringList cells;
        cells.reserve(fields.size() + 1);
        cells.append(QString::number(++n));
        for (qsizetype i = 0; i < fields.size(); ++i) {
            const int column = at.at(i);
            const int type = column < 0 ? SQLITE_NULL : query.type(column);
            if (forms.at(i) != StatCells::CellForm::TwoDecimals) {
                if (type == SQLITE_NULL)
                    cells.append(QString());
                else if (type == SQLITE_TEXT)
                    cells.append(forms.at(i) == StatCells::CellForm::Date
                                     ? StatCells::dateText(query.text(column))
                                     : query.text(column));
                else
                    cells.append(StatCells::fieldText(query.value(column), fields.at(i)));
                continue;
            }
            const bool counted = i + 1 == amountColumn;
            std::optional<qint64> cents;
            if (type == SQLITE_NULL)
                cents = 0;
            else if (type == SQLITE_FLOAT || type == SQLITE_INTEGER)
                cents = StatCells::shownCents(query.real(column));
            if (cents) {
                cells.append(StatCells::centsText(*cents));
                if (counted)
                    shownCentsTotal += *cents;
            } else {
                cells.append(Statistics::TwoDecimals(query.value(column)));
                if (counted)
                    otherTotal = otherTotal + Decimal::parse(cells.constLast());
            }
        }
        list.rows.append(std::move(cells));
    }
    list.total = Decimal::parse(StatCells::centsText(shownCentsTotal)) + otherTotal;
    return list;
}

StatList listRun(const Statement& sql, const QStringList& fields, const QList<bool>& twoDecimals,
                 int amountColumn)
{
    StatList list;
    try {
        list = engineList(sql, fields, twoDecimals, amountColumn);
    } catch (const DatabaseError&) {
        // The usual road reports the failure as every other read does, and ends the run.
        ResultSet rs;
        GetQuery(rs, sql);
        list.rows = listRows(rs, fields, twoDecimals);
        list.total = Statistics::ShownTotal(list.rows, amountColumn);
    }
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
