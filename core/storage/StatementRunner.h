#pragma once

#include "core/storage/StatementSavepoint.h"

#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <utility>

class QSqlError;
class ServerStatementResult;

/// The one way a statement runs on the program's connection: prepared once, then run for one row
/// of values or for many, its rows read forward only. On the server each run is one round trip
/// (ServerStatementResult), the savepoint below included. Every value is bound to a '?' marker; a text
/// holding NUL is refused. Inside a server transaction a failed run leaves the transaction usable
/// (StatementSavepoint), and the statement can be freed; what it changed stays only once keep()
/// says it worked. Every failure ends in Database::fail, the one place that lets a lost server
/// connection go.
class StatementRunner
{
public:
    /// Prepares `sql`; throws DatabaseError.
    explicit StatementRunner(const QString& sql);
    StatementRunner(const StatementRunner&) = delete;
    StatementRunner& operator=(const StatementRunner&) = delete;

    /// Runs the statement with these values bound to its markers in order; throws DatabaseError.
    void run(const QVariantList& values = {});
    /// Runs it and answers the engine's failure instead of throwing (an invalid error when it ran),
    /// back at the savepoint, for a caller that answers some failures itself; any other failure
    /// goes on to Database::fail.
    QSqlError tryRun(const QVariantList& values);
    /// The statement worked: its changes stay part of the transaction.
    void keep();
    /// The rows of the last run.
    QSqlQuery& query() { return m_query; }
    /// The rows of the last run, handed over (after keep()) to outlive the runner.
    QSqlQuery takeQuery() { return std::move(m_query); }

private:
    StatementRunner(const QString& sql, const QSqlDatabase& db);
    void bind(const QVariantList& values);
    /// Runs the statement with its bound values; false when the engine refused it.
    bool execute();

    ServerStatementResult* m_server = nullptr; ///< owned by m_query, on a server connection
    QSqlQuery m_query;
    StatementSavepoint m_savepoint; ///< after the query: returns to it before the query is freed
};
