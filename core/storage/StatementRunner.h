#pragma once

#include "core/storage/StatementSavepoint.h"

#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <optional>
#include <utility>

class QSqlError;

/// The one way a statement runs on the program's connection: prepared once, then run for one row
/// of values or for many, its rows read forward only. Every value is bound to a '?' marker; a text
/// holding NUL is refused. Made with Guard::Savepoint, a failed run inside a server transaction
/// leaves the transaction usable until keep() says the statement worked. Every failure ends in
/// Database::fail, the one place that lets a lost server connection go.
class StatementRunner
{
public:
    enum class Guard
    {
        Savepoint,
        None
    };

    /// Prepares `sql`; throws DatabaseError.
    explicit StatementRunner(const QString& sql, Guard guard = Guard::Savepoint);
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
    StatementRunner(const QString& sql, Guard guard, const QSqlDatabase& db);
    void bind(const QVariantList& values);

    QSqlQuery m_query;
    std::optional<StatementSavepoint> m_savepoint; ///< after the query: returns before it is freed
};
