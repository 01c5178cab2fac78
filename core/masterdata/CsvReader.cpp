/*
 * Turns the bytes of a CSV file into rows. DecodeCsvBytes picks an encoding, DetectCsvSeparator
 * picks the separator from the decoded text, and ParseCsv splits that text into numbered records,
 * dropping blank ones. Decoding tries a byte-order mark first, then UTF-16 told by zero bytes,
 * then strict UTF-8, then GB18030. Each try fails on any decoding error rather than replacing
 * bytes.
 */
#include "core/masterdata/CsvReader.h"

#include "core/common/CsvExport.h"
#include "core/masterdata/ImportError.h"

#include <QStringDecoder>

namespace {

// Gives nothing when the decoder cannot be made, as for an unknown codec name, or when any byte
// fails to decode. The decoder is taken by value, so each call starts fresh.
std::optional<QString> decodedStrictly(QStringDecoder decoder, QByteArrayView bytes)
{
    if (!decoder.isValid())
        return std::nullopt;
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

/// UTF-16 without a byte-order mark: the separators, line ends and digits of a CSV file are ASCII,
/// whose high byte is zero, so zero bytes gather on one side of the pairs (the odd bytes for
/// little-endian). Chinese characters rarely have a zero byte.
std::optional<QStringConverter::Encoding> utf16WithoutMark(const QByteArray& bytes)
{
    // Fewer than two bytes or an odd count cannot be UTF-16; only the first 64 KiB are counted.
    if (bytes.size() < 2 || bytes.size() % 2 != 0)
        return std::nullopt;
    qsizetype even = 0;
    qsizetype odd = 0;
    const qsizetype end = std::min<qsizetype>(bytes.size(), 1 << 16);
    for (qsizetype i = 0; i < end; ++i)
        if (bytes.at(i) == '\0')
            ++(i % 2 == 0 ? even : odd);
    // A line end or a separator at least every sixteen characters, and a few of them.
    const qsizetype enough = std::max<qsizetype>(2, end / 32);
    if (odd >= enough && odd >= 4 * even)
        return QStringConverter::Utf16LE;
    if (even >= enough && even >= 4 * odd)
        return QStringConverter::Utf16BE;
    return std::nullopt;
}

constexpr QChar kSeparators[] = {u',', u'\t', u';'};

// Drops a record whose cells are all blank after trimming; the row is reset either way, since it
// may have been moved from.
void appendRow(SheetRows& rows, SheetRow& row)
{
    bool blank = true;
    for (const QString& cell : std::as_const(row.cells))
        blank = blank && cell.trimmed().isEmpty();
    if (!blank)
        rows.append(std::move(row));
    row = SheetRow{};
}

} // namespace

QString DecodeCsvBytes(const QByteArray& bytes, CsvEncoding* found)
{
    const auto report = [found](CsvEncoding encoding) {
        if (found)
            *found = encoding;
    };
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        report(CsvEncoding::Utf8Bom);
        if (auto text =
                decodedStrictly(QStringDecoder(QStringConverter::Utf8), QByteArrayView(bytes).sliced(3)))
            return *text;
        throw ImportError(QStringLiteral("文件以 UTF-8 标记开头，但其中有不是 UTF-8 的字节。"));
    }
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        report(CsvEncoding::Utf16);
        const auto encoding =
            bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE;
        if (auto text = decodedStrictly(QStringDecoder(encoding), QByteArrayView(bytes).sliced(2)))
            return *text;
        throw ImportError(QStringLiteral("文件以 UTF-16 标记开头，但内容不是有效的 UTF-16。"));
    }
    // A guess that does not decode cleanly falls through to UTF-8; unlike the marked cases, the
    // encoding is reported only on success.
    if (const auto utf16 = utf16WithoutMark(bytes)) {
        if (auto text = decodedStrictly(QStringDecoder(*utf16), bytes)) {
            report(CsvEncoding::Utf16NoBom);
            return *text;
        }
    }
    if (auto text = decodedStrictly(QStringDecoder(QStringConverter::Utf8), bytes)) {
        report(CsvEncoding::Utf8);
        return *text;
    }
    if (auto text = decodedStrictly(QStringDecoder("GB18030"), bytes)) {
        report(CsvEncoding::Gb18030);
        return *text;
    }
    throw ImportError(QStringLiteral("无法识别文件的文字编码：既不是 UTF-8，也不是 GB18030。"));
}

QString CsvEncodingName(CsvEncoding encoding)
{
    switch (encoding) {
    case CsvEncoding::Utf8:
        return QStringLiteral("UTF-8");
    case CsvEncoding::Utf8Bom:
        return QStringLiteral("UTF-8（带 BOM）");
    case CsvEncoding::Utf16:
        return QStringLiteral("UTF-16（带 BOM）");
    case CsvEncoding::Utf16NoBom:
        return QStringLiteral("UTF-16（无 BOM）");
    case CsvEncoding::Gb18030:
        break;
    }
    // Gb18030, and any value outside the enum, ends here.
    return QStringLiteral("GB18030");
}

QChar DetectCsvSeparator(const QString& text)
{
    constexpr int kLinesLooked = 50;
    int lines[3] = {};
    int counts[3] = {};
    bool seen[3] = {};
    // Every quote toggles the state wherever it stands, so separators and line ends between quotes
    // are not counted.
    bool quoted = false;
    int line = 0;
    const auto endLine = [&] {
        for (int k = 0; k < 3; ++k) {
            lines[k] += seen[k] ? 1 : 0;
            seen[k] = false;
        }
        ++line;
    };
    for (qsizetype i = 0; i < text.size() && line < kLinesLooked; ++i) {
        const QChar c = text.at(i);
        if (c == u'"') {
            quoted = !quoted;
        } else if (!quoted && (c == u'\n' || c == u'\r')) {
            endLine();
        } else if (!quoted) {
            for (int k = 0; k < 3; ++k)
                if (c == kSeparators[k]) {
                    ++counts[k];
                    seen[k] = true;
                }
        }
    }
    // Counts the last line, which may have no line end.
    endLine();
    int best = 0;
    // A tie on lines goes to the higher count, and a full tie keeps the earlier separator, so text
    // without any separator gives a comma.
    for (int k = 1; k < 3; ++k)
        if (lines[k] > lines[best] || (lines[k] == lines[best] && counts[k] > counts[best]))
            best = k;
    return kSeparators[best];
}

QString CsvSeparatorName(QChar separator)
{
    if (separator == u'\t')
        return QStringLiteral("制表符");
    if (separator == u';')
        return QStringLiteral("分号");
    return QStringLiteral("逗号");
}

SheetRows ParseCsv(const QString& text, QChar separator)
{
    SheetRows rows;
    SheetRow row;
    int record = 1;
    int line = 1;          // the line of the text, as an editor counts them
    int quoteOpenedOn = 0; // the line of the quote that opened the field
    QString field;
    bool quoted = false;    // inside a quoted field
    bool fieldStart = true; // nothing of the field read yet
    const qsizetype size = text.size();
    const auto endField = [&] {
        // The guard is taken off only when something follows it and that remainder would read as a
        // formula.
        if (field.size() > 1 && field.front() == kCsvFormulaGuard &&
            CsvCellReadAsFormula(QStringView(field).mid(1)))
            field.remove(0, 1);
        row.cells.append(field);
        field.clear();
        fieldStart = true;
    };
    const auto endRecord = [&] {
        endField();
        // Numbers count every record, including the blank ones appendRow drops, so kept rows keep
        // their place in the file.
        row.number = record++;
        appendRow(rows, row);
    };
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        // A CR LF pair counts as one line: inside quotes at the LF, outside at the CR, where the
        // LF is then skipped.
        if (c == u'\n' || (c == u'\r' && (i + 1 >= size || text.at(i + 1) != u'\n')))
            ++line;
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < size && text.at(i + 1) == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        // A quote opens a quoted field only as the field's first character.
        if (c == u'"' && fieldStart) {
            quoted = true;
            quoteOpenedOn = line;
            fieldStart = false;
        } else if (c == separator) {
            endField();
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < size && text.at(i + 1) == u'\n') {
                ++i;
                ++line;
            }
            endRecord();
        } else {
            // A quote inside an unquoted field, or text after a closing quote, is kept as it is.
            field += c;
            fieldStart = false;
        }
    }
    if (quoted)
        throw ImportError(QStringLiteral("第 %1 行的引号没有结束：从这个引号起到文件末尾都成了一个单元格。"
                                         "请在这一行补上结束的引号（单元格中的引号要写成两个 \"\"）。")
                              .arg(quoteOpenedOn));
    // The end of the text closes a last record only if something was read for it. A final line
    // break adds no empty record, while a trailing separator or a lone "" still adds one.
    if (!field.isEmpty() || !row.cells.isEmpty() || !fieldStart)
        endRecord();
    return rows;
}
