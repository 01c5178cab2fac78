#pragma once

#include "core/masterdata/SheetRow.h"

#include <QString>

/// Reads the first sheet of an .xlsx workbook (Office Open XML) through the zip library and the XML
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
