#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

/// How the program opens a database file: by a URI that never creates a missing file, read and
/// write or read only, and by default waiting up to ten seconds for a lock another program holds.
namespace SqliteFile {

enum class Access
{
    ReadWrite,
    ReadOnly
};
enum class Locks
{
    Wait,
    Fail ///< a held lock fails at once
};

/// The file's URI as the connection is named (a restore compares it to know the file).
QString uri(const QString& path, Access access);
/// Names the file and sets the connect options of `db`, a QSQLITE connection not yet open.
void configure(QSqlDatabase& db, const QString& path, Access access, Locks locks = Locks::Wait);

/// Whether `db` runs on the SQLite driver, whose engine the program may use directly.
bool isEngineConnection(const QSqlDatabase& db);
/// The engine under an open SQLite connection; nullptr for a closed one or another driver.
sqlite3* engineOf(const QSqlDatabase& db);
/// Binds `value` to marker `marker` (from 1) of `stmt` as the Qt driver binds it: NULL or a null
/// text binds NULL, bytes a blob, whole numbers and yes/no an integer, any other value its text.
/// Answers the engine's result code.
int bindValue(sqlite3_stmt* stmt, int marker, const QVariant& value);

} // namespace SqliteFile
