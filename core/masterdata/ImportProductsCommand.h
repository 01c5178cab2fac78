#pragma once

#include <QStringList>

class QTextStream;

/// Importing products without the window, for an administrator preparing several computers:
///     receipts --import-products FILE [--update] [--skip-refused] [--add-units] [--sheet NAME]
///                                     [--heading-row N]
/// prints what it read (the sheet, or a CSV file's encoding and separator, and the heading row),
/// the columns it leaves out, the preview's summary and each refused row with its reason, then
/// imports the new products (and with --update the changed ones) in one transaction.
/// --add-units adds units missing from the unit list, as the preview's check box does.

/// Whether the program was started to import products.
bool IsImportProducts(int argc, char** argv);

/// Starts the application object without a window, imports and answers the exit code.
int RunImportProducts(int argc, char** argv);

/// Imports as the arguments (without the program name) say. 0: imported (or nothing to import);
/// 1: rows were refused and nothing was written (without --skip-refused); 2: bad arguments or a
/// file that cannot be read, has no such sheet or heading row, or has no name or price column; 3: the
/// database refused the writes, nothing was written. Messages go to `err`, the summary and refused rows to
/// `out`. The program folder must be set.
int ImportProductsFromCommandLine(const QStringList& arguments, QTextStream& out, QTextStream& err);
