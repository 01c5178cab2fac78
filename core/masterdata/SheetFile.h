#pragma once

#include "core/masterdata/SheetRow.h"

#include <QString>

/// Reads a file to import: an .xlsx workbook (recognised by its content) or a CSV file. An .xls
/// workbook of the old format is refused with a hint to save it as .xlsx or .csv. Throws
/// ImportError with a message naming the file when it cannot be read.
SheetRows ReadSheetFile(const QString& path);
