#pragma once

#include <QSqlDatabase>
#include <QString>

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

} // namespace SqliteFile
