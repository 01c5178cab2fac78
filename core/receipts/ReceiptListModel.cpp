#include "core/receipts/ReceiptListModel.h"

#include "core/common/AppError.h"
#include "core/common/Decimal.h"
#include "core/common/Money.h"
#include "core/common/TextGrid.h"
#include "core/common/TextRules.h"
#include "core/storage/LiteQuery.h"
#include "core/storage/SqlDialect.h"

#include <QColor>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <optional>
#include <sqlite3.h>

namespace {

constexpr int kFirstPageRows = 64; // a screen of the tallest grid, so the first screen reads just that
// The page after the first screen: a scroll past it reads a thousand rows in a millisecond or two.
constexpr int kPageRows = 1024;
// Reading on, each page twice the one before up to this: a reader of the whole list (a copy, an
// export, a long scroll) runs a statement for every few thousand rows, not every few hundred.
constexpr int kLargestPageRows = 4096;
// Several screens either way of the one shown; at most some 32 000 rows (a few MB) once the
// pages have grown.
constexpr int kKeptPages = 8;
constexpr int kTexts = ReceiptListModel::kColumnCount - 1; // columns 1 to 9; 序号 is the row's place

/// The fields read for columns 1 to 9, after ID.
const char* const kSelect = "select ID, ReceiptNO, ReceiptDate, TotalMoney, PayUnit, PayType, Accountant, "
                            "Payee, Remark, VoidTime from tb_ReceiptMain ";

const char* const kSortFields[ReceiptListModel::kColumnCount] = {
    "ID",
    "ReceiptNO",
    "ReceiptDate",
    "TotalMoney",
    "PayUnit",
    "PayType",
    "Accountant",
    "Payee",
    "Remark",
    "coalesce(VoidTime, '')", // never NULL: on both engines normal receipts sort first
};

bool isTextColumn(int column)
{
    return column != 0 && column != 2 && column != 3 && column != ReceiptListModel::StatusColumn;
}

/// The database field each heading sorts by (column 0 sorts by storing order); texts by their
/// exact characters, as the dialect of the database spells it.
QString sortField(int column)
{
    const QString field = QLatin1String(kSortFields[column]);
    return isTextColumn(column) ? SqlDialect::binaryOrder(field) : field;
}

/// The sort keys of a heading, each in `direction`: the same order as sortField, spelled so that
/// the server's bounded sort indexes serve it.
QString sortKeys(int column, const QString& direction)
{
    const QString field = QLatin1String(kSortFields[column]);
    return isTextColumn(column) ? SqlDialect::binaryOrderKeys(field, direction) : field + direction;
}

/// A text of a row as stored, decoded straight into the page where the engine gives its bytes.
void addText(PagedRowsModel::Page& page, const LiteQuery& query, int column)
{
    qsizetype size = 0;
    if (query.type(column) == SQLITE_TEXT) {
        if (const char* bytes = query.utf8(column, &size)) {
            page.addUtf8(bytes, size);
            return;
        }
    }
    page.addText(query.text(column));
}

/// A date as the list shows it, formed on the stack where the engine gives its bytes.
void addDate(PagedRowsModel::Page& page, const LiteQuery& query, int column)
{
    qsizetype size = 0;
    const char* bytes = query.type(column) == SQLITE_TEXT ? query.utf8(column, &size) : nullptr;
    QChar text[32];
    if (bytes && size <= qsizetype(std::size(text))) {
        const QChar* end = TextGrid::decodeUtf8(bytes, size, text);
        page.addText(StoredDateShown(QStringView(text, end - text)));
        return;
    }
    page.addText(StoredDateShown(query.text(column)));
}

/// An amount as the list shows it: two decimals, empty when the receipt has none.
void addAmount(PagedRowsModel::Page& page, const LiteQuery& query, int column)
{
    if (query.type(column) == SQLITE_NULL) {
        page.addText({});
        return;
    }
    const double stored = query.real(column);
    if (const std::optional<qint64> cents = StoredAmountCents(stored)) {
        char digits[48];
        char* const end = digits + sizeof digits;
        const char* start = WriteCents(*cents, end);
        char16_t text[sizeof digits];
        std::copy(start, static_cast<const char*>(end), text);
        page.addText(QStringView(text, end - start));
        return;
    }
    page.addText(StoredAmountText(stored));
}

} // namespace

const QString ReceiptListModel::kStatusNormal = QStringLiteral("正常");
const QString ReceiptListModel::kStatusVoid = QStringLiteral("作废");

ReceiptListModel::ReceiptListModel(QObject* parent)
    : PagedRowsModel(kColumnCount, kTexts, kFirstPageRows, kPageRows, kLargestPageRows, kKeptPages, parent)
{
}

QString ReceiptListModel::heading(int column)
{
    static const QString headings[kColumnCount] = {
        QStringLiteral("序号"),   QStringLiteral("收据单号"), QStringLiteral("收据日期"),
        QStringLiteral("总金额"), QStringLiteral("交款单位"), QStringLiteral("付款方式"),
        QStringLiteral("会计"),   QStringLiteral("收款人"),   QStringLiteral("收据备注"),
        QStringLiteral("状态"),
    };
    return column >= 0 && column < kColumnCount ? headings[column] : QString();
}

int ReceiptListModel::width(int column)
{
    static const int widths[kColumnCount] = {45, 110, 150, 90, 260, 90, 85, 85, 200, 60};
    return column >= 0 && column < kColumnCount ? widths[column] : 0;
}

void ReceiptListModel::open(const QString& condition, const QVariantList& values)
{
    LiteQuery count(QStringLiteral("select count(*) from tb_ReceiptMain ") + condition);
    count.bind(values);
    const int n = count.next() ? int(count.integer(0)) : 0;
    beginResetModel();
    m_condition = condition;
    m_values = values;
    restart(n);
    endResetModel();
}

void ReceiptListModel::clear()
{
    beginResetModel();
    m_condition.clear();
    m_values.clear();
    restart(0);
    endResetModel();
}

QString ReceiptListModel::orderBy() const
{
    // List order is newest first; a heading sorts ascending with ties in storing order, and
    // descending exactly the other way round, so one index serves both directions.
    if (sortColumn() < 0)
        return QStringLiteral(" order by ID desc");
    const QString direction =
        sortOrder() == Qt::AscendingOrder ? QStringLiteral(" asc") : QStringLiteral(" desc");
    if (sortColumn() == NumberColumn)
        return QStringLiteral(" order by ID") +
               (sortOrder() == Qt::AscendingOrder ? QStringLiteral(" desc") : QStringLiteral(" asc"));
    return QStringLiteral(" order by ") + sortKeys(sortColumn(), direction) + QStringLiteral(", ID") +
           direction;
}

PagedRowsModel::Page ReceiptListModel::readPage(int first, int rows, const Page* previous) const
{
    const QString where =
        m_condition.isEmpty() ? QStringLiteral(" where ") : m_condition + QStringLiteral(" and ");
    QString sql = QLatin1String(kSelect);
    QVariantList values = m_values;
    const bool newestFirst =
        sortColumn() < 0 || (sortColumn() == NumberColumn && sortOrder() == Qt::AscendingOrder);
    if (newestFirst && previous && !previous->isEmpty()) {
        // Scrolling on in list order continues below the last receipt read: no rows are skipped.
        sql += where + QStringLiteral("ID < ?") + orderBy() + QStringLiteral(" limit ?");
        values << previous->id(previous->size() - 1) << rows;
    } else if (first == 0) {
        sql += m_condition + orderBy() + QStringLiteral(" limit ?");
        values << rows;
    } else {
        // Skipping runs over the index alone; only the page's own rows are read in full.
        sql += QStringLiteral(" where ID in (select ID from tb_ReceiptMain ") + m_condition + orderBy() +
               QStringLiteral(" limit ? offset ?)") + orderBy();
        values << rows << first;
    }
    LiteQuery query(sql);
    query.bind(values);
    Page read(kTexts);
    read.reserve(rows);
    while (query.next()) {
        read.addRow(query.integer(0));
        addText(read, query, ReceiptNOColumn);
        addDate(read, query, DateColumn);
        addAmount(read, query, TotalColumn);
        for (int column = PayUnitColumn; column < StatusColumn; ++column)
            addText(read, query, column);
        read.addText(query.type(StatusColumn) == SQLITE_NULL ? kStatusNormal : kStatusVoid);
    }
    return read;
}

QString ReceiptListModel::text(int row, int column) const
{
    if (column < 0 || column >= kColumnCount || row < 0 || row >= rowCount())
        return {};
    if (column == NumberColumn)
        return rowId(row) < 0 ? QString() : QString::number(row + 1);
    return rowText(row, column - 1);
}

bool ReceiptListModel::isVoid(int row) const
{
    return text(row, StatusColumn) == kStatusVoid;
}

QStringList ReceiptListModel::receiptNumbers() const
{
    LiteQuery query(QStringLiteral("select ReceiptNO from tb_ReceiptMain ") + m_condition + orderBy());
    query.bind(m_values);
    QStringList numbers;
    numbers.reserve(rowCount());
    while (query.next())
        numbers.append(query.text(0));
    return numbers;
}

int ReceiptListModel::positionOf(qint64 id) const
{
    // The rows before it in the current order, counted through the index that order uses.
    // Empty values (NULL) come first when ascending.
    const QString where =
        m_condition.isEmpty() ? QStringLiteral(" where ") : m_condition + QStringLiteral(" and ");
    const bool ascending = sortOrder() == Qt::AscendingOrder;
    if (sortColumn() < 0 || sortColumn() == NumberColumn) {
        const bool newestFirst = sortColumn() < 0 || ascending;
        LiteQuery query(QStringLiteral("select count(*) from tb_ReceiptMain ") + where +
                        (newestFirst ? QStringLiteral("ID > ?") : QStringLiteral("ID < ?")));
        query.bind(m_values);
        query.bind(id);
        return query.next() ? int(query.integer(0)) : -1;
    }
    const QString field = sortField(sortColumn());
    LiteQuery key(QStringLiteral("select ") + field + QStringLiteral(" from tb_ReceiptMain where ID = ?"));
    key.bind(id);
    if (!key.next())
        return -1;
    const QVariant value = key.value(0);
    const QString before = ascending ? QStringLiteral(" < ") : QStringLiteral(" > ");
    QString condition;
    if (value.isNull())
        condition = ascending ? QStringLiteral("(%1 is null and ID < ?)")
                              : QStringLiteral("(%1 is not null or ID > ?)");
    else
        condition = QStringLiteral("(%1") + before + QStringLiteral("? or (%1 = ? and ID") + before +
                    QStringLiteral("?)") +
                    (ascending ? QStringLiteral(" or %1 is null)") : QStringLiteral(")"));
    LiteQuery query(QStringLiteral("select count(*) from tb_ReceiptMain ") + where + condition.arg(field));
    query.bind(m_values);
    if (!value.isNull()) {
        query.bind(value);
        query.bind(value);
    }
    query.bind(id);
    return query.next() ? int(query.integer(0)) : -1;
}

QVariant ReceiptListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return text(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::ForegroundRole:
        return isVoid(index.row()) ? QVariant(QColor(Qt::gray)) : QVariant();
    default:
        return {};
    }
}

QVariant ReceiptListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return heading(section);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}
