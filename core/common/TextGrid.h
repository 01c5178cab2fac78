#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

/// Rows of cell texts kept compactly: every text in one buffer, each cell its end in it, each
/// row its first cell. A million rows of nine cells are two allocations that grow, not nine
/// million texts. Rows may differ in length; a cell beyond a row's end reads as empty. Rows are
/// added whole (append) or cell by cell (add..., then endRow).
class TextGrid
{
public:
    TextGrid() = default;
    /// The rows of a list of cell lists, in their order.
    TextGrid(const QList<QStringList>& rows); // NOLINT: a list of rows is a grid
    TextGrid(std::initializer_list<QStringList> rows);

    qsizetype size() const { return m_rowStarts.size() - 1; }
    bool isEmpty() const { return size() == 0; }
    /// Room for `rows` rows of `cells` cells of `chars` characters in all, made at once.
    void reserve(qsizetype rows, qsizetype cells = 0, qsizetype chars = 0);

    qsizetype cellCount(qsizetype row) const { return m_rowStarts.at(row + 1) - m_rowStarts.at(row); }
    /// The text of a cell; empty beyond the row's end. Valid until the grid changes.
    QStringView cell(qsizetype row, qsizetype column) const;
    /// A row's cells as texts of their own.
    QStringList at(qsizetype row) const;
    QList<QStringList> toList() const;

    void append(const QStringList& row);

    /// The next cell of the row being added.
    void add(QStringView text);
    void addLatin1(const char* text, qsizetype size);
    /// UTF-8 as stored by the engine, decoded into the buffer; a broken sequence becomes U+FFFD.
    void addUtf8(const char* text, qsizetype size);
    /// Cuts the cell added last to its first `size` characters.
    void truncateLast(qsizetype size);
    /// The cell added last, as it stands.
    QStringView last() const;
    /// Decodes UTF-8 into `out`, which has room for `size` characters (a UTF-8 text never has
    /// more UTF-16 units than bytes); a broken sequence becomes U+FFFD. Answers the end written.
    static QChar* decodeUtf8(const char* text, qsizetype size, QChar* out);
    /// Ends the row being added.
    void endRow() { m_rowStarts.append(m_ends.size()); }

    friend bool operator==(const TextGrid& a, const TextGrid& b);
    friend bool operator!=(const TextGrid& a, const TextGrid& b) { return !(a == b); }

private:
    /// Makes room for `more` characters after the last cell; answers where they go.
    QChar* room(qsizetype more);
    void endCell(qsizetype end) { m_ends.append(end); }
    qsizetype startOf(qsizetype cellIndex) const { return cellIndex == 0 ? 0 : m_ends.at(cellIndex - 1); }

    QString m_chars;
    qsizetype m_used = 0;            ///< the characters of m_chars in use; the rest is room
    QList<qsizetype> m_ends;         ///< per cell, the end of its text in m_chars
    QList<qsizetype> m_rowStarts{0}; ///< per row its first cell, and the end of the last row
};
