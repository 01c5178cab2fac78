#pragma once

#include "core/common/PageCache.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

/// The base of the grids over long lists in the database: it knows how many rows the list has,
/// reads them a page at a time when the grid first asks for them (the first page small, the later
/// ones larger, growing up to the largest as the reader goes on), keeps a bounded number of
/// pages, the oldest forgotten first, and sorts by a
/// heading in the database with the selected rows following their receipts. A derived grid says
/// how a page is read, where a receipt stands in an order, and what its cells show.
///
/// Each row is known by its ID and holds a fixed number of texts, kept in the page's characters
/// one after the other: a few allocations a page instead of one a cell.
class PagedRowsModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY(PagedRowsModel)

public:
    /// The rows of one page: `texts` texts a row.
    class Page
    {
    public:
        explicit Page(int texts = 0) : m_texts(texts) {}
        int size() const { return int(m_ids.size()); }
        bool isEmpty() const { return m_ids.isEmpty(); }
        qint64 id(int row) const { return m_ids.at(row); }
        QStringView text(int row, int slot) const;
        void reserve(int rows);
        /// Starts a row; its texts follow with addText, each of the row's slots in order.
        void addRow(qint64 id) { m_ids.append(id); }
        void addText(QStringView text);
        /// A text in UTF-8, decoded straight into the page.
        void addUtf8(const char* text, qsizetype size);
        /// Copies row `row` of `other` (with as many texts a row) to the end of this page.
        void addRowOf(const Page& other, int row);
        /// Gives back the room no text took, once the page is read.
        void squeeze();

    private:
        /// Makes room for `more` characters after the last text; answers where they go.
        QChar* room(qsizetype more);

        int m_texts;
        QList<qint64> m_ids;
        QString m_characters;  // the texts, then room for more
        qsizetype m_used = 0;  // the characters of the texts
        QList<quint32> m_ends; // where each text ends, row after row
    };

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    /// Sorts in the database; the selected receipts stay selected. Column -1 is the list's own
    /// order. Throws DatabaseError when the new order cannot be read; nothing changes then.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    /// The rows the first page holds, the second, and the largest a later one grows to.
    int firstPageRows() const { return m_pages.firstPageRows(); }
    int rowsPerPage() const { return m_pages.rowsPerPage(); }
    int largestPageRows() const { return m_pages.largestPageRows(); }

protected:
    PagedRowsModel(int columns, int texts, int firstPageRows, int rowsPerPage, int largestPageRows,
                   int keptPages, QObject* parent);

    /// Starts a new list of `rows` rows in the list's own order, nothing read yet. Called between
    /// beginResetModel and endResetModel.
    void restart(int rows);
    /// The rows listed.
    int listed() const { return m_rows; }

    /// The ID of a row; -1 when it could not be read.
    qint64 rowId(int row) const;
    /// A text of a row (slot 0 to texts - 1); empty when the row could not be read.
    QString rowText(int row, int slot) const;

    /// Reads `rows` rows from `first` on in the current order. `previous` is the page just before
    /// when it is kept (a read in list order can go on after its last row instead of skipping), or
    /// nullptr. Throws AppError; the rows then stay empty until the list is read again.
    virtual Page readPage(int first, int rows, const Page* previous) const = 0;
    /// Reads what sorting by `column` needs before anything changes; throws DatabaseError.
    virtual void prepareSort(int column, Qt::SortOrder order);
    /// Takes up what prepareSort read, once the new order is the current one.
    virtual void sortChanged();
    /// Where the receipt `id` stands in the current order; -1 when it is no longer listed.
    virtual int positionOf(qint64 id) const = 0;

private:
    const Page* pageOf(int row, int* offset) const;

    int m_columns;
    int m_texts;
    int m_rows = 0;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    mutable PageCache<Page> m_pages;
};
