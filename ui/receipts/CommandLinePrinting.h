#pragma once

#include <QStringList>

class QTextStream;

/// Printing without the window, for offices that script their copies:
///     receipts --pdf OUT.pdf --template NAME NUMBER…
///     receipts --print PRINTER --template NAME NUMBER…
/// writes the receipts, in the order given, through the same report engine as the window, into one
/// PDF file or one print job, and exits.

/// Whether the program was started to print from the command line.
bool IsCommandLinePrinting(int argc, char** argv);

/// Starts the application object without a window, prints and answers the exit code.
int RunCommandLinePrinting(int argc, char** argv);

/// Prints as the arguments (without the program name) say: 0 on success; 2 for arguments that
/// cannot be used (an option given twice, a template name that is a path); 1 for an unknown
/// template, receipt or printer, a template that cannot lay a receipt out, a file that cannot be
/// written whole, or a job the printer's queue refused.
/// Messages go to `err`, the result to `out`. The program folder must be set.
int PrintFromCommandLine(const QStringList& arguments, QTextStream& out, QTextStream& err);
