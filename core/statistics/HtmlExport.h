#pragma once

#include "core/statistics/StatSheet.h"

/// Writes the sheet as an HTML page in UTF-8 (declared): the caption as its title, one table
/// with a heading row, every text escaped. False when cancelled (nothing written); throws
/// ExportError naming the file on failure.
bool ExportHtml(const StatSheet& sheet, const QString& path, const ExportProgress& progress = {});
