#pragma once

#include "core/masterdata/SheetRow.h"

#include <QByteArray>
#include <QString>

/// The encodings a CSV file may come in.
enum class CsvEncoding
{
    Utf8,    ///< UTF-8 without byte-order mark
    Utf8Bom, ///< UTF-8 with byte-order mark
    Utf16,   ///< UTF-16 with byte-order mark
    Gb18030  ///< what spreadsheet programs write on Chinese Windows
};

/// The file's text: a byte-order mark decides; otherwise valid UTF-8 is UTF-8 and anything else is
/// read as GB18030. Throws ImportError when the bytes are neither.
QString DecodeCsvBytes(const QByteArray& bytes, CsvEncoding* found = nullptr);

/// The rows of comma-separated text: a field in double quotes may hold commas, line breaks and
/// doubled quotes; rows end with CR LF, LF or CR. Row numbers count records, so a quoted line
/// break does not start a new row.
SheetRows ParseCsv(const QString& text);
