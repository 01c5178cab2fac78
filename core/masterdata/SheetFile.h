#pragma once

#include "core/masterdata/CsvReader.h"
#include "core/masterdata/SheetRow.h"
#include "core/masterdata/XlsxReader.h"

#include <QString>
#include <optional>

/// What was read of a file to import: its rows, and how they were read.
struct SheetContent
{
    SheetRows rows;
    QString sheet;                       ///< a workbook: the sheet read
    QList<XlsxSheet> sheets;             ///< a workbook: every sheet, in the workbook's order
    std::optional<CsvEncoding> encoding; ///< a CSV file: its encoding
    QChar separator;                     ///< a CSV file: the separator of its fields

    /// How the file was read, as the import says it: "工作表“产品”" or "编码 UTF-8，分隔符 逗号".
    QString description() const;
};

/// Reads a file to import: an .xlsx workbook (recognised by its content; the sheet named `sheet`,
/// without a name the sheet the user sees on opening it) or a CSV file (its encoding and separator
/// detected). An .xls workbook of the old format is refused with a hint to save it as .xlsx or
/// .csv. Throws ImportError with a message naming the file when it cannot be read or holds no
/// data at all.
SheetContent ReadSheetContent(const QString& path, const QString& sheet = {});

/// The rows of ReadSheetContent.
SheetRows ReadSheetFile(const QString& path);
