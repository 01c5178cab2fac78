/*
 * Serves a table model's rows from a PageCache of pages. Each page stores its row texts back to
 * back in one character buffer, with an end offset for each text. pageOf reads a missing page
 * through the derived readPage, clamped to the rows left in the list. sort records the IDs of the
 * persistent indexes, switches the order and drops every page, then moves each index to its ID's
 * new position.
 */
#include "core/common/PagedRowsModel.h"

#include "core/common/AppError.h"
#include "core/common/TextGrid.h"

#include <algorithm>

QStringView PagedRowsModel::Page::text(int row, int slot) const
{
    const qsizetype at = qsizetype(row) * m_texts + slot;
    // Text `at` runs from the end of the text before it to its own end. For example, row 1, slot 2
    // with 3 texts a row gives at = 5, so the text begins at m_ends[4].
    const quint32 begin = at == 0 ? 0 : m_ends.at(at - 1);
    return QStringView(m_characters.constData() + begin, m_ends.at(at) - begin);
}

void PagedRowsModel::Page::reserve(int rows)
{
    m_ids.reserve(rows);
    m_ends.reserve(qsizetype(rows) * m_texts);
    // Guesses eight characters a text; room grows the buffer later when the texts are longer.
    room(qsizetype(rows) * m_texts * 8);
}

QChar* PagedRowsModel::Page::room(qsizetype more)
{
    if (m_used + more > m_characters.size())
        m_characters.resize(std::max(m_used + more, m_characters.size() * 2 + 64));
    return m_characters.data() + m_used;
}

void PagedRowsModel::Page::addText(QStringView text)
{
    std::copy(text.begin(), text.end(), room(text.size()));
    m_used += text.size();
    m_ends.append(quint32(m_used));
}

void PagedRowsModel::Page::addUtf8(const char* text, qsizetype size)
{
    QChar* const start = room(size); // a UTF-8 text never has more UTF-16 units than bytes
    m_used += TextGrid::decodeUtf8(text, size, start) - start;
    m_ends.append(quint32(m_used));
}

void PagedRowsModel::Page::squeeze()
{
    m_characters.resize(m_used);
    m_characters.squeeze();
}

void PagedRowsModel::Page::addRowOf(const Page& other, int row)
{
    addRow(other.id(row));
    for (int slot = 0; slot < m_texts; ++slot)
        addText(other.text(row, slot));
}

PagedRowsModel::PagedRowsModel(int columns, int texts, int firstPageRows, int rowsPerPage,
                               int largestPageRows, int keptPages, QObject* parent)
    : QAbstractTableModel(parent), m_columns(columns), m_texts(texts),
      m_pages(firstPageRows, rowsPerPage, largestPageRows, keptPages)
{
}

void PagedRowsModel::restart(int rows)
{
    m_rows = rows;
    m_sortColumn = -1;
    m_sortOrder = Qt::AscendingOrder;
    m_pages.clear();
}

const PagedRowsModel::Page* PagedRowsModel::pageOf(int row, int* offset) const
{
    if (row < 0 || row >= m_rows)
        return nullptr;
    const Page* page = m_pages.pageOf(
        row,
        [this](int number) {
            const int first = m_pages.firstRowOf(number);
            // The last page is cut short to the rows the list still has: with 1000 rows and a page
            // starting at 960 that holds 100, only 40 are asked for.
            const int rows = std::min(m_pages.rowsOf(number), m_rows - first);
            Page read = readPage(first, rows, m_pages.find(number - 1));
            // A page longer than asked for would shift the place of every later row. It is thrown
            // as an AppError, so PageCache keeps nothing and the rows stay empty.
            if (read.size() > rows)
                throw DatabaseError(QStringLiteral("a page of the list holds more rows than asked for"));
            read.squeeze();
            return read;
        },
        offset);
    // When a page came back shorter than asked for, its later rows stay empty rather than reading
    // past the page's end.
    return page && *offset < page->size() ? page : nullptr;
}

qint64 PagedRowsModel::rowId(int row) const
{
    int offset = 0;
    const Page* page = pageOf(row, &offset);
    return page ? page->id(offset) : -1;
}

QString PagedRowsModel::rowText(int row, int slot) const
{
    int offset = 0;
    const Page* page = pageOf(row, &offset);
    return page && slot >= 0 && slot < m_texts ? page->text(offset, slot).toString() : QString();
}

void PagedRowsModel::prepareSort(int, Qt::SortOrder) {}

void PagedRowsModel::sortChanged() {}

void PagedRowsModel::sort(int column, Qt::SortOrder order)
{
    if (column >= m_columns || (column == m_sortColumn && order == m_sortOrder))
        return;
    prepareSort(column, order);
    // The selection follows its receipt to the receipt's new place.
    const QModelIndexList kept = persistentIndexList();
    QList<qint64> ids;
    ids.reserve(kept.size());
    // The IDs are read in the old order, before the pages are dropped.
    for (const QModelIndex& index : kept)
        ids.append(rowId(index.row()));
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    m_sortColumn = column;
    m_sortOrder = order;
    m_pages.clear();
    sortChanged();
    QModelIndexList moved;
    moved.reserve(kept.size());
    for (int i = 0; i < kept.size(); ++i) {
        int position = -1;
        try {
            // An index loses its place when its ID could not be read, when the receipt is no
            // longer listed, or when its new position cannot be read.
            position = ids.at(i) < 0 ? -1 : positionOf(ids.at(i));
        } catch (const AppError&) {
            position = -1;
        }
        moved.append(position < 0 ? QModelIndex() : index(position, kept.at(i).column()));
    }
    changePersistentIndexList(kept, moved);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int PagedRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int PagedRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns;
}
