#pragma once

#include "core/common/ExportSheet.h"
#include "core/masterdata/NameListFamily.h"

#include <QString>

/// The master data as files: the catalogue and each name list, oldest entry first, written through
/// the program's spreadsheet and CSV writers. What they write reads back through the import
/// unchanged.

/// The catalogue's columns 助记码, 产品名称, 单位, 单价 (a number), 备注. Throws DatabaseError.
ExportSheet ProductSheet();
/// One column headed by the list's caption. Throws DatabaseError.
ExportSheet NameListSheet(const NameListFamily& family);

/// Writes the sheet as the file's suffix says: ".csv" as CSV, anything else as an .xlsx workbook.
/// False when cancelled; throws ExportError naming the file when it cannot be written.
bool ExportMasterData(const ExportSheet& sheet, const QString& path, const ExportProgress& progress = {});
