#pragma once

#include <QString>

class QSqlError;

/// Turns a failure of the database engine into a Chinese message that names the file and says
/// what the user can do, keeping the engine's own text as a detail line.
class DatabaseErrorText
{
public:
    static QString describe(const QSqlError& error, const QString& path);
    /// The same for an engine text and code known without a QSqlError.
    static QString describe(const QString& engineText, int code, const QString& path);
    /// A short Chinese sentence for the common causes of a failure (disk full, no permission,
    /// locked, damaged), empty when the engine's text says nothing the user can act on.
    static QString causeOf(const QSqlError& error);
    /// Whether a message of describe() says the file is held by another program (locked, busy):
    /// such a file is not damaged.
    static bool saysBusy(const QString& message);
    /// The message of a running copy whose database file was replaced by a restore.
    static QString restoredMeanwhile(const QString& path);
};
