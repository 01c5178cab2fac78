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
                cents = StoredAmountCents(query.real(column));
            if (cents) {
                cells.append(CentsText(*cents));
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
    list.total = Decimal::parse(CentsText(shownCentsTotal)) + otherTotal;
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

/// Reads the points of a chart run from `query`: the label in column `label` written as the grid
/// writes it, the amount in column `value` with two decimals. Stops storing points past `limit`
/// but goes on counting the rows.
StatChart readPoints(LiteQuery& query, int label, StatCells::CellForm labelForm, const QString& labelField,
                     int value, const QString& valueField, const ExportProgress& progress, qsizetype limit,
                     qsizetype total)
{
    StatChart chart;
    while (query.next()) {
        if (++chart.rows <= limit) {
            StatPoint p;
            p.label = StatCells::cellText(query, label, labelForm, labelField);
            p.valueText = StatCells::cellText(query, value, StatCells::CellForm::TwoDecimals, valueField);
            p.value = p.valueText.toDouble();
            chart.points.append(std::move(p));
        }
        if (progress && chart.rows % 1000 == 0 && !progress(chart.rows, qMax(total, chart.rows))) {
            chart.points.clear();
            chart.cancelled = true;
            return chart;
        }
    }
    if (chart.tooMany())
        chart.points.clear(); // a part of the rows would misstate the result
    return chart;
}

/// The failure of a chart run's statement is reported as every other read reports it.
StatChart reportedFailure(const Statement& sql)
{
    ResultSet rs;
    GetQuery(rs, sql);
    return {};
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

StatChart ReceiptChart(const StatConditions& conditions, const ExportProgress& progress, qsizetype limit)
{
    const Statement where = ReceiptStatWhere(conditions);
    const QString whereText = where.lines().join(QLatin1Char(' '));
    try {
        // Counted first: a result beyond the limit is not read at all.
        LiteQuery count(QStringLiteral("select count(*) from tb_ReceiptMain ") + whereText);
        count.bind(where.values());
        const qsizetype rows = count.next() ? count.integer(0) : 0;
        if (rows > limit)
            return StatChart{{}, rows, false};
        // The list's running order: the order the receipts were stored in.
        LiteQuery query(QStringLiteral("select ReceiptDate, TotalMoney from tb_ReceiptMain ") + whereText +
                        QStringLiteral(" order by ID"));
        query.bind(where.values());
        return readPoints(query, 0, StatCells::CellForm::Date, QStringLiteral("ReceiptDate"), 1,
                          QStringLiteral("TotalMoney"), progress, limit, rows);
    } catch (const DatabaseError&) {
        return reportedFailure(ReceiptStatStatement(conditions));
    }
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

StatChart SaleChart(const StatConditions& conditions, const ExportProgress& progress, qsizetype limit)
{
    // The same statement as the list, read the same way, so the rows come in the list's order.
    const Statement sql = SaleStatStatement(conditions);
    try {
        LiteQuery query(sql.text());
        query.bind(sql.values());
        return readPoints(query, 0, StatCells::CellForm::Text, QStringLiteral("Product"), 4,
                          QStringLiteral("SubTotal"), progress, limit, 0);
    } catch (const DatabaseError&) {
        return reportedFailure(sql);
    }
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
    return value.isNull() ? QStringLiteral("0.00") : StoredAmountText(value);
}

QString ExportFileName(const QString& caption, const QDate& today)
{
    return caption + QStringLiteral("(统计时间") + today.toString(QStringLiteral("yyyy年MM月dd日")) +
           QStringLiteral(")");
}

} // namespace Statistics
