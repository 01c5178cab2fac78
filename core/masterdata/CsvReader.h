#pragma once

#include "core/masterdata/SheetRow.h"

#include <QByteArray>
#include <QString>

/// The encodings a CSV file may come in.
enum class CsvEncoding
{
    Utf8,       ///< UTF-8 without byte-order mark
    Utf8Bom,    ///< UTF-8 with byte-order mark
    Utf16,      ///< UTF-16 with byte-order mark
    Utf16NoBom, ///< UTF-16 without byte-order mark, told by the zero bytes of its ASCII characters
    Gb18030     ///< what spreadsheet programs write on Chinese Windows
};

/// The encoding's name as the import preview shows it.
QString CsvEncodingName(CsvEncoding encoding);

/// The file's text: a byte-order mark decides; otherwise UTF-16 is told by zero bytes falling on
/// one side of the character pairs, valid UTF-8 is UTF-8 and anything else is read as GB18030.
/// Throws ImportError when the bytes are none of these.
QString DecodeCsvBytes(const QByteArray& bytes, CsvEncoding* found = nullptr);

/// The character that separates the fields: comma, semicolon or tab, whichever stands outside
/// quotes on the most of the first lines (then the most often); a comma when none does.
QChar DetectCsvSeparator(const QString& text);

/// The separator's name as the import preview shows it: 逗号, 分号, 制表符.
QString CsvSeparatorName(QChar separator);

/// The rows of separated text: a field in double quotes may hold separators, line breaks and
/// doubled quotes; rows end with CR LF, LF or CR. Row numbers count records, so a quoted line
/// break does not start a new row. The tab that the export puts before a cell a spreadsheet would
/// read as a formula is taken off. A quote left open to the end of the text throws ImportError
/// naming the line where it opened.
SheetRows ParseCsv(const QString& text, QChar separator = u',');
