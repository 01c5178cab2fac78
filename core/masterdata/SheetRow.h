#pragma once

#include <QList>
#include <QStringList>

/// One row of a spreadsheet or CSV file that holds any text: its number as the file counts rows
/// (from 1) and its cells' texts, column A first. Rows without any text are left out. A workbook's
/// error values (#NAME?, #DIV/0! …) keep their text and their columns are listed, so an import
/// can refuse them instead of taking them as values.
struct SheetRow
{
    SheetRow() = default;
    SheetRow(int rowNumber, QStringList rowCells, QList<int> errors = {})
        : number(rowNumber), cells(std::move(rowCells)), errorColumns(std::move(errors))
    {
    }

    int number = 0;
    QStringList cells;
    QList<int> errorColumns;

    QString cell(qsizetype column) const { return column < 0 ? QString() : cells.value(column); }
    bool operator==(const SheetRow&) const = default;
};

using SheetRows = QList<SheetRow>;

/// The spreadsheet's name of a column (from 0): A, B, …, Z, AA, …
inline QString SheetColumnName(int column)
{
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters;
}
