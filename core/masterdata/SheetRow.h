#pragma once

#include <QList>
#include <QStringList>

/// One row of a spreadsheet or CSV file that holds any text: its number as the file counts rows
/// (from 1) and its cells' texts, column A first. Rows without any text are left out.
struct SheetRow
{
    int number = 0;
    QStringList cells;

    QString cell(qsizetype column) const { return column < 0 ? QString() : cells.value(column); }
    bool operator==(const SheetRow&) const = default;
};

using SheetRows = QList<SheetRow>;
