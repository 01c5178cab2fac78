/*
 * Packs a table of texts into three flat arrays. All characters sit back to back in m_chars, each
 * cell's end offset is in m_ends, and each row's first cell index is in m_rowStarts, which holds
 * one entry more than there are rows. Writers fill a cell with add, addLatin1 or addUtf8; each
 * asks room() for space, fills it, advances m_used and records the cell's end, and endRow then
 * closes the row. Readers map a row and column to a cell index and slice between the previous
 * cell's end and this one's.
 */
#include "core/common/TextGrid.h"

#include <QStringDecoder>
#include <algorithm>
#include <cstring>

TextGrid::TextGrid(const QList<QStringList>& rows)
{
    // Only the row count is known up front; cells and characters grow as the rows are appended.
    reserve(rows.size());
    for (const QStringList& row : rows)
        append(row);
}

TextGrid::TextGrid(std::initializer_list<QStringList> rows)
{
    reserve(qsizetype(rows.size()));
    for (const QStringList& row : rows)
        append(row);
}

void TextGrid::reserve(qsizetype rows, qsizetype cells, qsizetype chars)
{
    m_rowStarts.reserve(m_rowStarts.size() + rows);
    if (cells > 0)
        m_ends.reserve(m_ends.size() + cells);
    // The buffer is resized, not only reserved, because room() treats m_chars.size() as capacity
    // and m_used as the filled part.
    if (chars > 0 && m_used + chars > m_chars.size())
        m_chars.resize(m_used + chars);
}

QStringView TextGrid::cell(qsizetype row, qsizetype column) const
{
    if (row < 0 || row >= size() || column < 0 || column >= cellCount(row))
        return {};
    // Example: rows {"ab","c"} and {"xyz"} give m_chars "abcxyz", m_ends {2,3,6} and m_rowStarts
    // {0,2,3}; cell(1,0) is index 2, starting at 3 with length 3.
    const qsizetype index = m_rowStarts.at(row) + column;
    const qsizetype start = startOf(index);
    return QStringView(m_chars).sliced(start, m_ends.at(index) - start);
}

QStringList TextGrid::at(qsizetype row) const
{
    QStringList cells;
    const qsizetype count = cellCount(row);
    cells.reserve(count);
    for (qsizetype column = 0; column < count; ++column)
        cells.append(cell(row, column).toString());
    return cells;
}

QList<QStringList> TextGrid::toList() const
{
    QList<QStringList> rows;
    rows.reserve(size());
    for (qsizetype row = 0; row < size(); ++row)
        rows.append(at(row));
    return rows;
}

void TextGrid::append(const QStringList& row)
{
    for (const QString& text : row)
        add(text);
    endRow();
}

QChar* TextGrid::room(qsizetype more)
{
    // Grows to at least twice the size plus 64 so that a run of small cells doesn't resize each
    // time: needing 5 characters in an empty buffer gives 64.
    if (m_used + more > m_chars.size())
        m_chars.resize(std::max(m_used + more, m_chars.size() * 2 + 64));
    return m_chars.data() + m_used;
}

void TextGrid::add(QStringView text)
{
    std::copy(text.begin(), text.end(), room(text.size()));
    m_used += text.size();
    endCell(m_used);
}

void TextGrid::addLatin1(const char* text, qsizetype size)
{
    QChar* out = room(size);
    for (qsizetype i = 0; i < size; ++i)
        out[i] = QLatin1Char(text[i]);
    m_used += size;
    endCell(m_used);
}

QChar* TextGrid::decodeUtf8(const char* text, qsizetype size, QChar* start)
{
    // Texts of the basic plane are decoded here, a byte or a three-byte character at a time;
    // anything else (a broken sequence, a character beyond the basic plane) goes through Qt's
    // decoder, which writes the same texts.
    QChar* out = start;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto* const end = p + size;
    while (p < end) {
        // Eight plain ASCII bytes at a time.
        while (end - p >= 8) {
            quint64 eight;
            std::memcpy(&eight, p, 8);
            // Any byte with its top bit set ends the fast run, and the checks below go on from
            // that byte.
            if (eight & 0x8080808080808080ULL)
                break;
            for (int i = 0; i < 8; ++i)
                out[i] = QChar(char16_t(p[i]));
            out += 8;
            p += 8;
        }
        if (p == end)
            break;
        const unsigned c = *p;
        if (c < 0x80) {
            *out++ = QChar(char16_t(c));
            ++p;
            continue;
        }
        // A three-byte sequence is taken here only when the lead is E0 to EF and both followers
        // are continuation bytes; e.g. E2 82 AC gives (2<<12)|(2<<6)|0x2C = 0x20AC.
        if (c >= 0xE0 && c < 0xF0 && end - p >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
            const unsigned u = ((c & 0x0F) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
            // Values under 0x800 (overlong forms) and the surrogates D800 to DFFF fall through to
            // Qt's decoder.
            if (u >= 0x800 && (u < 0xD800 || u > 0xDFFF)) {
                *out++ = QChar(char16_t(u));
                p += 3;
                continue;
            }
        } else if (c >= 0xC2 && c < 0xE0 && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
            *out++ = QChar(char16_t(((c & 0x1F) << 6) | (p[1] & 0x3Fu)));
            p += 2;
            continue;
        }
        // The decoder starts over from the first byte and writes from start, overwriting the units
        // already written, so the result is a decode of the whole text.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        return decoder.appendToBuffer(start, QByteArrayView(text, size));
    }
    return out;
}

void TextGrid::addUtf8(const char* text, qsizetype size)
{
    QChar* const start = room(size); // a UTF-8 text never has more UTF-16 units than bytes
    m_used += decodeUtf8(text, size, start) - start;
    endCell(m_used);
}

void TextGrid::truncateLast(qsizetype size)
{
    // Needs at least one added cell. Because the last cell ends the used characters, lowering
    // m_used frees its tail for the next cell.
    const qsizetype start = startOf(m_ends.size() - 1);
    if (size >= m_ends.last() - start)
        return;
    m_used = start + size;
    m_ends.last() = m_used;
}

QStringView TextGrid::last() const
{
    if (m_ends.isEmpty())
        return {};
    const qsizetype start = startOf(m_ends.size() - 1);
    return QStringView(m_chars).sliced(start, m_ends.last() - start);
}

bool operator==(const TextGrid& a, const TextGrid& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype row = 0; row < a.size(); ++row) {
        // Comparing over the longer row treats missing cells as empty, so a row {"a"} equals
        // {"a",""}.
        const qsizetype count = std::max(a.cellCount(row), b.cellCount(row));
        for (qsizetype column = 0; column < count; ++column)
            if (a.cell(row, column) != b.cell(row, column))
                return false;
    }
    return true;
}
