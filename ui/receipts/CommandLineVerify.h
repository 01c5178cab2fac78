#pragma once

#include <QStringList>

class QTextStream;

/// Checking a receipt's code, or a signed PDF of receipts, from a script:
///     receipts --verify TEXT        (TEXT "-": the first line of standard input)
///     receipts --verify-pdf FILE
/// prints the answer and its details and exits with a code per answer: 0 genuine and matching the
/// stored receipt, 3 genuine but the stored receipt differs, 4 genuine but deleted, 5 signature
/// wrong (a PDF changed after signing), 6 unknown key (a PDF signed with another certificate),
/// 7 not a receipt code (a PDF without signature), 8 genuine but voided; 1 when the database or
/// the file could not be read, 2 for arguments that cannot be used.

/// Whether the program was started to check a code.
bool IsCommandLineVerify(int argc, char** argv);

/// Starts the application object without a window, checks and answers the exit code.
int RunCommandLineVerify(int argc, char** argv);

/// Checks as the arguments (without the program name) say; `input` serves TEXT "-". The answer
/// goes to `out`, messages to `err`. The program folder must be set.
int VerifyFromCommandLine(const QStringList& arguments, QTextStream& input, QTextStream& out,
                          QTextStream& err);
