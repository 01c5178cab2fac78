#pragma once

#include "core/storage/ResultSet.h"
#include "core/storage/Statement.h"

#include <QString>
#include <QStringList>

class QSqlQuery;

/// The only road between the screens and the database. Every statement arrives complete,
/// with its values bound. Helpers catch the errors of their own steps, show the error report
/// naming themselves and return their failure value; GetQueryList lets failures pass.
/// The helpers' PascalCase names (GetQuery, ExecSql, ...) are kept on purpose: the error report
/// shows them as the failed function's name, and people who read those reports know them.

inline const QString kAccess = QStringLiteral("access");

/// The connection text of a database kind ("access", "mssql", "sybase_oledb", "sybase_odbc").
/// Server kinds read their section of Data/Config.ini; any other kind gives an empty text.
QString GetConnString(const QString& kind);

/// Opens `rs` on the statement's rows; on failure shows the report and leaves `rs` closed.
void GetQuery(ResultSet& rs, const Statement& sql, const QString& kind = kAccess);
/// Reads every row of a query that has run into `rs`; throws DatabaseError when the read fails.
void ReadAllRows(ResultSet& rs, QSqlQuery& query);
/// The first field of every row, as text. Throws when the query fails (after its report).
QStringList GetQueryList(const Statement& sql, const QString& kind = kAccess);
/// True when a row of `table` has `field` equal to `value` (letter case ignored when asked).
bool Exists(const QString& table, const QString& field, const QString& value, bool ignoreCase);

/// Runs one statement on the program's connection and answers its rows, read forward only. Throws
/// DatabaseError; inside a server transaction a failed statement leaves the transaction usable.
QSqlQuery RunQuery(const Statement& sql);

/// Runs a statement; true when it changed at least one row. Failures are reported and give false.
bool ExecSql(const Statement& sql, const QString& kind = kAccess);
inline bool ExecInsert(const Statement& sql, const QString& kind = kAccess)
{
    return ExecSql(sql, kind);
}
inline bool ExecUpdate(const Statement& sql, const QString& kind = kAccess)
{
    return ExecSql(sql, kind);
}
inline bool ExecDelete(const Statement& sql, const QString& kind = kAccess)
{
    return ExecSql(sql, kind);
}

/// Lower-cases ASCII letters only, as the database's lower() does.
QString AsciiLower(const QString& text);
