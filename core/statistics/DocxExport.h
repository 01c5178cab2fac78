#pragma once

#include "core/statistics/StatSheet.h"

/// Writes the sheet as a word-processor document: one table, each cell with its column's
/// alignment, the bold heading row repeated on every page, landscape when the grid is wider than
/// a portrait page, a font that carries Chinese. False when cancelled (nothing written); throws
/// ExportError naming the file on failure.
bool ExportDocx(const StatSheet& sheet, const QString& path, const ExportProgress& progress = {});
