#pragma once

#include "core/common/AppError.h"

#include <QHash>
#include <QList>

/// The pages of a long list a grid shows, read as the grid asks for their rows. The first page is
/// small, so the first screen costs only its own rows; the pages after it are larger, as someone
/// scrolling asks for many rows. The pages read last are kept, the oldest forgotten first. A grid
/// asks for the cells of one row after another, so the page in hand is looked up once, not per cell.
template <typename Page> class PageCache
{
public:
    PageCache(int firstPageRows, int rowsPerPage, int keptPages)
        : m_firstPageRows(firstPageRows), m_rowsPerPage(rowsPerPage), m_keptPages(keptPages)
    {
    }

    int firstPageRows() const { return m_firstPageRows; }
    int rowsPerPage() const { return m_rowsPerPage; }

    /// The number of the page holding row `row`.
    int pageNumberOf(int row) const
    {
        return row < m_firstPageRows ? 0 : 1 + (row - m_firstPageRows) / m_rowsPerPage;
    }
    /// The first row of page `number`.
    int firstRowOf(int number) const
    {
        return number == 0 ? 0 : m_firstPageRows + (number - 1) * m_rowsPerPage;
    }
    /// The rows page `number` holds when the list goes on beyond it.
    int rowsOf(int number) const { return number == 0 ? m_firstPageRows : m_rowsPerPage; }

    /// The page holding row `row`, read with `read(pageNumber)` when it is not kept; `offset` is
    /// the row's place in it. Pages are read while a grid paints, where there is no one to tell of
    /// a failure: when `read` throws AppError, nothing is kept and the answer is nullptr, so the
    /// rows stay empty until the list is read again.
    template <typename Read> const Page* pageOf(int row, Read read, int* offset)
    {
        const int number = pageNumberOf(row);
        *offset = row - firstRowOf(number);
        if (number != m_lastNumber) {
            auto found = m_pages.constFind(number);
            if (found == m_pages.constEnd()) {
                Page fresh;
                try {
                    fresh = read(number);
                } catch (const AppError&) {
                    return nullptr;
                }
                if (m_age.size() >= m_keptPages)
                    m_pages.remove(m_age.takeFirst());
                m_age.append(number);
                found = m_pages.insert(number, std::move(fresh));
            }
            m_lastNumber = number;
            m_last = &found.value(); // valid until the pages change, which resets it
        }
        return m_last;
    }

    /// A kept page, or nullptr.
    const Page* find(int number) const
    {
        const auto found = m_pages.constFind(number);
        return found == m_pages.constEnd() ? nullptr : &found.value();
    }

    /// How many pages are kept.
    int kept() const { return int(m_pages.size()); }

    void clear()
    {
        m_pages.clear();
        m_age.clear();
        m_lastNumber = -1;
        m_last = nullptr;
    }

private:
    int m_firstPageRows;
    int m_rowsPerPage;
    int m_keptPages;
    QHash<int, Page> m_pages;
    QList<int> m_age; // page numbers in the order they were read, oldest first
    int m_lastNumber = -1;
    const Page* m_last = nullptr;
};
