#pragma once

#include "core/common/TextGrid.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

/// A grid as the exports write it: the heading row, then every row with its cells' texts as
/// shown, and per column its width in pixels, its alignment and whether its cells are numbers
/// (written as numbers that display exactly the shown text).
struct ExportSheet
{
    QString title; ///< the window's caption
    QStringList headings;
    QList<int> widths;
    QList<bool> centred;
    QList<bool> numeric;
    TextGrid rows;

    QString cell(qsizetype row, qsizetype column) const { return rows.cell(row, column).toString(); }
};

/// Told how many rows are written of how many; answers false to cancel the export.
using ExportProgress = std::function<bool(qsizetype done, qsizetype total)>;
