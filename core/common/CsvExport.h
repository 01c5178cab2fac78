#pragma once

#include "core/common/ExportSheet.h"

/// Writes the sheet as comma-separated text in UTF-8 with a byte-order mark (spreadsheet programs
/// then read the Chinese texts right), rows ended by CR LF, the heading row first. A cell holding a
/// comma, a quote or a line break is quoted, its quotes doubled; numbers are written as shown.
/// False when cancelled (nothing written); throws ExportError naming the file on failure.
bool ExportCsv(const ExportSheet& sheet, const QString& path, const ExportProgress& progress = {});

/// One line of the file without its line end.
QByteArray CsvLine(const QStringList& cells);
