#pragma once

#include "core/common/AppError.h"

#include <QHash>
#include <QList>
#include <algorithm>

/// The pages of a long list a grid shows, read as the grid asks for their rows. The first page is
/// small, so the first screen costs only its own rows; the pages after it are larger, each twice
/// the one before up to the largest, as someone scrolling on asks for many rows and a reader of
/// the whole list for all of them. The pages read last are kept, the oldest forgotten first. A
/// grid asks for the cells of one row after another, so the page in hand is looked up once, not
/// per cell.
template <typename Page> class PageCache
{
public:
    PageCache(int firstPageRows, int rowsPerPage, int largestPageRows, int keptPages)
        : m_firstPageRows(firstPageRows), m_rowsPerPage(rowsPerPage),
          m_largestPageRows(std::max(largestPageRows, rowsPerPage)), m_keptPages(keptPages)
    {
        // The first rows of the first page, of the growing pages and of the first largest one.
        int first = m_firstPageRows;
        int rows = m_rowsPerPage;
        m_firstRows = {0, first};
        while (rows < m_largestPageRows) {
            first += rows;
            rows = std::min(rows * 2, m_largestPageRows);
            m_firstRows.append(first);
        }
    }

    int firstPageRows() const { return m_firstPageRows; }
    int rowsPerPage() const { return m_rowsPerPage; }
    int largestPageRows() const { return m_largestPageRows; }

    /// The number of the page holding row `row`.
    int pageNumberOf(int row) const
    {
        const int growing = int(m_firstRows.size()) - 1; // the number of the first largest page
        if (row >= m_firstRows.at(growing))
            return growing + (row - m_firstRows.at(growing)) / m_largestPageRows;
        int number = 0;
        while (row >= m_firstRows.at(number + 1))
            ++number;
        return number;
    }
    /// The first row of page `number`.
    int firstRowOf(int number) const
    {
        const int growing = int(m_firstRows.size()) - 1;
        return number < growing ? m_firstRows.at(number)
                                : m_firstRows.at(growing) + (number - growing) * m_largestPageRows;
    }
    /// The rows page `number` holds when the list goes on beyond it.
    int rowsOf(int number) const
    {
        if (number == 0)
            return m_firstPageRows;
        int rows = m_rowsPerPage;
        for (int n = 1; n < number && rows < m_largestPageRows; ++n)
            rows = std::min(rows * 2, m_largestPageRows);
        return rows;
    }

    /// The page holding row `row`, read with `read(pageNumber)` when it is not kept; `offset` is
    /// the row's place in it. Pages are read while a grid paints, where there is no one to tell of
    /// a failure: when `read` throws AppError, nothing is kept and the answer is nullptr, so the
    /// rows stay empty until the list is read again.
    template <typename Read> const Page* pageOf(int row, Read read, int* offset)
    {
        if (m_last && row >= m_lastFirst && row - m_lastFirst < m_lastRows) {
            *offset = row - m_lastFirst; // the page in hand
            return m_last;
        }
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
            m_lastFirst = firstRowOf(number);
            m_lastRows = rowsOf(number);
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
    int m_largestPageRows;
    int m_keptPages;
    QList<int> m_firstRows; // of page 0, the growing pages and the first largest one
    QHash<int, Page> m_pages;
    QList<int> m_age; // page numbers in the order they were read, oldest first
    int m_lastNumber = -1;
    const Page* m_last = nullptr;
    int m_lastFirst = 0; // the rows of page m_lastNumber
    int m_lastRows = 0;
};
