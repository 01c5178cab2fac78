#pragma once

#include "core/masterdata/SheetRow.h"

#include <QString>

/// A sheet of a workbook: its name, and whether the workbook hides it.
struct XlsxSheet
{
    QString name;
    bool hidden = false;

    bool operator==(const XlsxSheet&) const = default;
};

/// One sheet's rows, its name and every sheet of the workbook in the workbook's order.
struct XlsxContent
{
    SheetRows rows;
    QString sheet;
    QList<XlsxSheet> sheets;
};

/// Reads the sheet named `sheet`, or without a name the sheet the user sees on opening the
/// workbook: its active sheet, or the first visible one when that is hidden. Cells merged into
/// one show its value in each of them; an error value (#NAME? …) keeps its text and is listed in
/// the row's errorColumns. Throws ImportError naming the file, and the sheets there are when no
/// sheet has that name.
XlsxContent ReadXlsxSheet(const QString& path, const QString& sheet);

/// Reads the sheet a user sees of an .xlsx workbook (Office Open XML) through the zip library and the XML
/// stream reader: shared and inline strings, numbers in their shortest text (12.3, not
/// 12.300000000000001), numbers in a date format as dates (yyyy-MM-dd, with the time when there
/// is one; 1900 and 1904 date systems), booleans as TRUE / FALSE, formulas by their cached value.
/// Throws ImportError naming the file when it is no readable workbook or holds no sheet.
SheetRows ReadXlsx(const QString& path);

/// A cell's number as its shortest text with at most fifteen significant digits, without exponent
/// for the numbers a price list holds.
QString XlsxNumberText(double value);

/// An Excel date serial number as a date text: "yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss" with a time of
/// day, "HH:mm:ss" for a time alone (serial below 1).
QString XlsxDateText(double serial, bool date1904);

/// Whether a number format shows a date or a time: the built-in date formats, or a format code
/// with y, m, d, h or s outside quotes and brackets.
bool IsDateFormat(int numFmtId, const QString& formatCode);
