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

namespace {

constexpr int kPageRows = 128;
constexpr int kKeptPages = 48; // some 6 000 rows: several screens either way of the one shown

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
    : QAbstractTableModel(parent), m_pages(kPageRows, kKeptPages)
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
    m_count = count;
    m_total = Decimal::parse(CentsText(cents));
    m_sortColumn = -1;
    m_sortOrder = Qt::AscendingOrder;
    m_sortedIds.clear();
    m_ascendingIds.clear();
    forgetPages();
    endResetModel();
}

QString ReceiptStatModel::caption() const
{
    return Statistics::TotalsCaption(m_count, m_total);
}

void ReceiptStatModel::forgetPages()
{
    m_pages.clear();
}

ReceiptStatModel::Row ReceiptStatModel::readRow(const LiteQuery& query)
{
    using StatCells::CellForm;
    Row r;
    r.id = query.integer(0);
    for (int column = 1; column < kColumnCount; ++column) {
        const CellForm form = column == kAmountColumn ? CellForm::TwoDecimals
                              : column == kDateColumn ? CellForm::Date
                                                      : CellForm::Text;
        r.texts[column - 1] = StatCells::cellText(query, column, form, kFields[column]);
    }
    return r;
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

ReceiptStatModel::Page ReceiptStatModel::readPage(int page) const
{
    const int first = page * kPageRows;
    Page rows;
    rows.reserve(kPageRows);
    if (m_sortColumn > 0) {
        // Sorted: the page's receipts are known by their IDs; they are read by the key and put
        // in the sorted order.
        const int last = std::min<int>(first + kPageRows, int(m_sortedIds.size()));
        if (first >= last)
            return rows;
        QString markers;
        QVariantList ids;
        for (int i = first; i < last; ++i) {
            markers += i == first ? QStringLiteral("?") : QStringLiteral(",?");
            ids.append(m_sortedIds.at(i));
        }
        LiteQuery query(kSelect + QStringLiteral(" where ID in (") + markers + QStringLiteral(")"));
        query.bind(ids);
        QHash<qint64, Row> byId;
        while (query.next()) {
            Row r = readRow(query);
            byId.insert(r.id, std::move(r));
        }
        for (int i = first; i < last; ++i)
            rows.append(byId.value(m_sortedIds.at(i)));
        return rows;
    }
    const QString more = m_where.isEmpty() ? QStringLiteral(" where ") : m_where + QStringLiteral(" and ");
    QVariantList values = m_values;
    QString sql;
    const Page* previous = m_pages.find(page - 1);
    if (m_sortColumn < 0 && previous && !previous->isEmpty()) {
        // Scrolling on in running order continues after the last receipt read: nothing is skipped over.
        sql = kSelect + more + QStringLiteral("ID > ? order by ID limit ?");
        values << previous->last().id << kPageRows;
    } else {
        sql = kSelect + m_where + sortKey(m_sortColumn, m_sortOrder) + QStringLiteral(" limit ? offset ?");
        values << kPageRows << first;
    }
    LiteQuery query(sql);
    query.bind(values);
    while (query.next())
        rows.append(readRow(query));
    return rows;
}

const ReceiptStatModel::Row* ReceiptStatModel::row(int index) const
{
    if (!m_run || index < 0 || index >= m_count)
        return nullptr;
    int offset = 0;
    const Page* found = m_pages.pageOf(
        index, [this](int number) { return readPage(number); }, &offset);
    if (!found)
        return nullptr; // the cells stay empty until the next run
    return offset < found->size() ? &found->at(offset) : nullptr;
}

int ReceiptStatModel::numberOf(int index, qint64 id) const
{
    if (m_sortColumn < 0)
        return index + 1;
    if (m_sortColumn == 0)
        return m_sortOrder == Qt::AscendingOrder ? index + 1 : m_count - index;
    const auto at = std::lower_bound(m_ascendingIds.cbegin(), m_ascendingIds.cend(), id);
    return int(at - m_ascendingIds.cbegin()) + 1;
}

QString ReceiptStatModel::text(int row, int column) const
{
    if (column < 0 || column >= kColumnCount)
        return {};
    const Row* r = this->row(row);
    if (!r)
        return {};
    return column == 0 ? QString::number(numberOf(row, r->id)) : r->texts[column - 1];
}

QList<QStringList> ReceiptStatModel::shownRows() const
{
    if (!m_run)
        return {QStringList(kColumnCount, QString())}; // the empty row of a grid never run
    LiteQuery query(kSelect + m_where + sortKey(m_sortColumn, m_sortOrder));
    query.bind(m_values);
    QList<QStringList> rows;
    rows.reserve(m_count);
    int index = 0;
    while (query.next()) {
        const Row r = readRow(query);
        QStringList cells;
        cells.reserve(kColumnCount);
        cells.append(QString::number(numberOf(index++, r.id)));
        for (const QString& t : r.texts)
            cells.append(t);
        rows.append(std::move(cells));
    }
    return rows;
}

void ReceiptStatModel::sort(int column, Qt::SortOrder order)
{
    if (!m_run || column >= kColumnCount || (column == m_sortColumn && order == m_sortOrder))
        return;
    QList<qint64> sorted;
    if (column > 0) {
        LiteQuery query(QStringLiteral("select ID from tb_ReceiptMain ") + m_where + sortKey(column, order));
        query.bind(m_values);
        sorted.reserve(m_count);
        while (query.next())
            sorted.append(query.integer(0));
    }
    // The selection follows its receipt to the receipt's new place.
    const QModelIndexList kept = persistentIndexList();
    QList<std::pair<qint64, int>> keptRows; // ID and running number
    for (const QModelIndex& index : kept) {
        const Row* r = row(index.row());
        keptRows.append(r ? std::pair{r->id, numberOf(index.row(), r->id)} : std::pair{qint64(-1), 0});
    }
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    m_sortColumn = column;
    m_sortOrder = order;
    m_sortedIds = std::move(sorted);
    m_ascendingIds = m_sortedIds;
    std::sort(m_ascendingIds.begin(), m_ascendingIds.end());
    forgetPages();
    QModelIndexList moved;
    for (int i = 0; i < kept.size(); ++i) {
        const auto [id, number] = keptRows.at(i);
        int position = -1;
        if (id >= 0 && column > 0)
            position = int(m_sortedIds.indexOf(id));
        else if (id >= 0)
            position = column == 0 && order == Qt::DescendingOrder ? m_count - number : number - 1;
        moved.append(position < 0 ? QModelIndex() : index(position, kept.at(i).column()));
    }
    changePersistentIndexList(kept, moved);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int ReceiptStatModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return m_run ? m_count : 1;
}

int ReceiptStatModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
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
