#pragma once

#include "core/common/ExportSheet.h"

/// Writes the sheet as comma-separated text in UTF-8 with a byte-order mark (spreadsheet programs
/// then read the Chinese texts right), rows ended by CR LF, the heading row first. A cell holding a
/// comma, a quote or a line break is quoted, its quotes doubled; numbers are written as shown. A
/// cell a spreadsheet would read as a formula is written with a tab before it (and so quoted):
/// the spreadsheet shows it as text, and this program's import takes the tab off again.
/// False when cancelled (nothing written); throws ExportError naming the file on failure.
bool ExportCsv(const ExportSheet& sheet, const QString& path, const ExportProgress& progress = {});

/// Whether a spreadsheet opening a CSV file would read the cell as a formula: it begins with =, +,
/// - or @ and is no plain number ("-5" and "-0.5" stay numbers).
bool CsvCellReadAsFormula(QStringView cell);

/// What is written before such a cell.
constexpr QChar kCsvFormulaGuard = u'\t';

/// One line of the file without its line end.
QByteArray CsvLine(const QStringList& cells);
