#pragma once

#include "core/common/ExportSheet.h"

/// Writes the sheet as a spreadsheet workbook: the heading row bold, column widths like the
/// grid, number columns as numbers whose format shows exactly the grid's text, the rest as text.
/// False when cancelled (nothing written); throws ExportError naming the file on failure.
bool ExportXlsx(const ExportSheet& sheet, const QString& path, const ExportProgress& progress = {});
