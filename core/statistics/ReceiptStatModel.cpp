#include "core/statistics/ReceiptStatModel.h"

#include "core/common/AppError.h"
#include "core/common/Money.h"
#include "core/statistics/StatCellTexts.h"
#include "core/statistics/StatResults.h"
#include "core/statistics/StatStatements.h"
#include "core/storage/AdoHelper.h"
#include "core/storage/LiteQuery.h"
#include "core/storage/SqlDialect.h"

#include <QHash>
#include <algorithm>
#include <charconv>

namespace {

constexpr int kFirstPageRows = 64; // a screen of the tallest grid, so the first screen reads just that
constexpr int kPageRows = 256;
constexpr int kKeptPages = 24; // some 6 000 rows: several screens either way of the one shown
constexpr int kTexts = ReceiptStatModel::kColumnCount - 1; // columns 1 to 8; 序号 is the running number

/// ID, then the fields of columns 1 to 8.
const QString kSelect = QStringLiteral("select ID, ReceiptNO, ReceiptDate, PayUnit, PayType, Accountant, "
                                       "Payee, TotalMoney, Remark from tb_ReceiptMain ");
const QString kFields[ReceiptStatModel::kColumnCount] = {
    QString(),
    QStringLiteral("ReceiptNO"),
    QStringLiteral("ReceiptDate"),
    QStringLiteral("PayUnit"),
    QStringLiteral("PayType"),
    QStringLiteral("Accountant"),
    QStringLiteral("Payee"),
    QStringLiteral("TotalMoney"),
    QStringLiteral("Remark"),
};
constexpr int kAmountColumn = 7;
constexpr int kDateColumn = 2;

StatCells::CellForm formOf(int column)
{
    using StatCells::CellForm;
    return column == kAmountColumn ? CellForm::TwoDecimals
           : column == kDateColumn ? CellForm::Date
                                   : CellForm::Text;
}

/// The text of column `column` (1 to 8) of the query's current row, as the grid shows it.
QString cellOf(const LiteQuery& query, int column)
{
    return StatCells::cellText(query, column, formOf(column), kFields[column]);
}

/// An amount as the whole cents it shows: the two-decimal text the grid writes.
QString shownCents()
{
    return SqlDialect::shownCents(QStringLiteral("TotalMoney"));
}

/// The order keys of a text column, in the order the grids sort a cell by itself: its kind
/// (a plain decimal number, a date 'yyyy-MM-dd' with or without its time, or a text), then the
/// number, the date, or the text without and with letter case.
QStringList textKeys(const QString& field)
{
    const QString t = SqlDialect::trimmedText(field);
    const QString kind = QStringLiteral("(case when %1 then 0 when %2 then 1 else 2 end)")
                             .arg(SqlDialect::isPlainNumber(field, t), SqlDialect::isDateTimeText(t));
    const QString text = QStringLiteral("(case when %1 = 2 then coalesce(%2, '') end)").arg(kind, field);
    return {kind, QStringLiteral("(case when %1 = 0 then %2 end)").arg(kind, SqlDialect::toReal(t)),
            // A date alone is the same moment as its midnight.
            QStringLiteral("(case when %1 = 1 then (case when length(%2) = 10 then %2 || ' 00:00:00' "
                           "else %2 end) end)")
                .arg(kind, t),
            SqlDialect::caseFoldedOrder(text), SqlDialect::binaryOrder(text)};
}

} // namespace

ReceiptStatModel::ReceiptStatModel(QObject* parent)
    : PagedRowsModel(kColumnCount, kTexts, kFirstPageRows, kPageRows, kPageRows, kKeptPages, parent)
{
}

void ReceiptStatModel::setHeadings(const QStringList& headings)
{
    m_headings = headings;
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
}

void ReceiptStatModel::open(const StatConditions& conditions)
{
    const Statement where = ReceiptStatWhere(conditions);
    const QString whereText = where.lines().join(QLatin1Char(' '));
    int count = 0;
    qint64 cents = 0;
    try {
        LiteQuery aggregate(QStringLiteral("select count(*), sum(") + shownCents() +
                            QStringLiteral(") from tb_ReceiptMain ") + whereText);
        aggregate.bind(where.values());
        if (aggregate.next()) {
            count = int(aggregate.integer(0));
            cents = aggregate.integer(1);
        }
    } catch (const DatabaseError&) {
        // The usual road reports the failure as every other read does, and ends the run.
        ResultSet rs;
        GetQuery(rs, ReceiptStatStatement(conditions));
        rs.rows();
        throw;
    }
    beginResetModel();
    m_run = true;
    m_where = whereText;
    m_values = where.values();
    m_total = Decimal::parse(CentsText(cents));
    m_sortedIds.clear();
    m_ascendingIds.clear();
    restart(count);
    endResetModel();
}

QString ReceiptStatModel::caption() const
{
    return Statistics::TotalsCaption(listed(), m_total);
}

void ReceiptStatModel::readRow(const LiteQuery& query, Page& page)
{
    page.addRow(query.integer(0));
    for (int column = 1; column < kColumnCount; ++column)
        page.addText(cellOf(query, column));
}

QString ReceiptStatModel::sortKey(int column, Qt::SortOrder order)
{
    const QString direction = order == Qt::AscendingOrder ? QStringLiteral(" asc") : QStringLiteral(" desc");
    if (column <= 0)
        return QStringLiteral(" order by ID") + (column < 0 ? QString() : direction);
    const QStringList keys = column == kAmountColumn ? QStringList{shownCents()} : textKeys(kFields[column]);
    // Equal values keep their running order in both directions, as a stable sort leaves them.
    return QStringLiteral(" order by ") + keys.join(direction + QStringLiteral(", ")) + direction +
           QStringLiteral(", ID");
}

PagedRowsModel::Page ReceiptStatModel::readPage(int first, int rows, const Page* previous) const
{
    Page read(kTexts);
    read.reserve(rows);
    if (sortColumn() > 0) {
        // Sorted: the page's receipts are known by their IDs; they are read by the key and put
        // in the sorted order.
        const int last = std::min<int>(first + rows, int(m_sortedIds.size()));
        if (first >= last)
            return read;
        QString markers;
        QVariantList ids;
        for (int i = first; i < last; ++i) {
            markers += i == first ? QStringLiteral("?") : QStringLiteral(",?");
            ids.append(m_sortedIds.at(i));
        }
        LiteQuery query(kSelect + QStringLiteral(" where ID in (") + markers + QStringLiteral(")"));
        query.bind(ids);
        Page found(kTexts);
        found.reserve(last - first);
        QHash<qint64, int> byId;
        while (query.next()) {
            readRow(query, found);
            byId.insert(found.id(found.size() - 1), found.size() - 1);
        }
        for (int i = first; i < last; ++i) {
            const auto at = byId.constFind(m_sortedIds.at(i));
            if (at == byId.constEnd())
                throw DatabaseError(QStringLiteral("a listed receipt is no longer stored"));
            read.addRowOf(found, at.value());
        }
        return read;
    }
    const QString more = m_where.isEmpty() ? QStringLiteral(" where ") : m_where + QStringLiteral(" and ");
    QVariantList values = m_values;
    QString sql;
    if (sortColumn() < 0 && previous && !previous->isEmpty()) {
        // Scrolling on in running order continues after the last receipt read: nothing is skipped over.
        sql = kSelect + more + QStringLiteral("ID > ? order by ID limit ?");
        values << previous->id(previous->size() - 1) << rows;
    } else {
        sql = kSelect + m_where + sortKey(sortColumn(), sortOrder()) + QStringLiteral(" limit ? offset ?");
        values << rows << first;
    }
    LiteQuery query(sql);
    query.bind(values);
    while (query.next())
        readRow(query, read);
    return read;
}

int ReceiptStatModel::numberOf(int index, qint64 id) const
{
    if (sortColumn() < 0)
        return index + 1;
    if (sortColumn() == 0)
        return sortOrder() == Qt::AscendingOrder ? index + 1 : listed() - index;
    const auto at = std::lower_bound(m_ascendingIds.cbegin(), m_ascendingIds.cend(), id);
    return int(at - m_ascendingIds.cbegin()) + 1;
}

QString ReceiptStatModel::text(int row, int column) const
{
    if (!m_run || column < 0 || column >= kColumnCount)
        return {};
    if (column > 0)
        return rowText(row, column - 1);
    const qint64 id = rowId(row);
    return id < 0 ? QString() : QString::number(numberOf(row, id));
}

TextGrid ReceiptStatModel::shownRows() const
{
    TextGrid rows;
    if (!m_run) {
        rows.append(QStringList(kColumnCount, QString())); // the empty row of a grid never run
        return rows;
    }
    LiteQuery query(kSelect + m_where + sortKey(sortColumn(), sortOrder()));
    query.bind(m_values);
    rows.reserve(listed(), qsizetype(listed()) * kColumnCount);
    int index = 0;
    while (query.next()) {
        char digits[16];
        const auto written =
            std::to_chars(digits, digits + sizeof digits, numberOf(index++, query.integer(0)));
        rows.addLatin1(digits, written.ptr - digits);
        for (int column = 1; column < kColumnCount; ++column)
            StatCells::addCellText(rows, query, column, formOf(column), kFields[column]);
        rows.endRow();
    }
    return rows;
}

void ReceiptStatModel::sort(int column, Qt::SortOrder order)
{
    if (m_run)
        PagedRowsModel::sort(column, order);
}

void ReceiptStatModel::prepareSort(int column, Qt::SortOrder order)
{
    m_preparedIds.clear();
    if (column <= 0)
        return;
    LiteQuery query(QStringLiteral("select ID from tb_ReceiptMain ") + m_where + sortKey(column, order));
    query.bind(m_values);
    QList<qint64> sorted;
    sorted.reserve(listed());
    while (query.next())
        sorted.append(query.integer(0));
    m_preparedIds = std::move(sorted);
}

void ReceiptStatModel::sortChanged()
{
    m_sortedIds = std::move(m_preparedIds);
    m_preparedIds.clear();
    m_ascendingIds = m_sortedIds;
    std::sort(m_ascendingIds.begin(), m_ascendingIds.end());
}

int ReceiptStatModel::positionOf(qint64 id) const
{
    if (sortColumn() > 0)
        return int(m_sortedIds.indexOf(id));
    // In storing order a receipt stands after the matching receipts stored before it.
    const QString more = m_where.isEmpty() ? QStringLiteral(" where ") : m_where + QStringLiteral(" and ");
    LiteQuery query(QStringLiteral("select count(*) from tb_ReceiptMain ") + more + QStringLiteral("ID < ?"));
    query.bind(m_values);
    query.bind(id);
    const int before = query.next() ? int(query.integer(0)) : -1;
    if (before < 0)
        return -1;
    return sortColumn() == 0 && sortOrder() == Qt::DescendingOrder ? listed() - 1 - before : before;
}

int ReceiptStatModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return m_run ? listed() : 1;
}

QVariant ReceiptStatModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return text(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return index.column() == 0 ? int(Qt::AlignCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant ReceiptStatModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_headings.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}
