#include "core/masterdata/CsvReader.h"

#include "core/masterdata/ImportError.h"

#include <QStringDecoder>

namespace {

std::optional<QString> decodedStrictly(QStringDecoder decoder, QByteArrayView bytes)
{
    if (!decoder.isValid())
        return std::nullopt;
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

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

SheetRows ParseCsv(const QString& text)
{
    SheetRows rows;
    SheetRow row;
    int record = 1;
    QString field;
    bool quoted = false;    // inside a quoted field
    bool fieldStart = true; // nothing of the field read yet
    const qsizetype size = text.size();
    const auto endField = [&] {
        row.cells.append(field);
        field.clear();
        fieldStart = true;
    };
    const auto endRecord = [&] {
        endField();
        row.number = record++;
        appendRow(rows, row);
    };
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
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
        if (c == u'"' && fieldStart) {
            quoted = true;
            fieldStart = false;
        } else if (c == u',') {
            endField();
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < size && text.at(i + 1) == u'\n')
                ++i;
            endRecord();
        } else {
            // A quote inside an unquoted field, or text after a closing quote, is kept as it is.
            field += c;
            fieldStart = false;
        }
    }
    if (!field.isEmpty() || !row.cells.isEmpty() || !fieldStart)
        endRecord();
    return rows;
}
