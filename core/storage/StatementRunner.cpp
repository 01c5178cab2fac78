#include "core/storage/StatementRunner.h"

#include "core/common/AppError.h"
#include "core/storage/BoundTexts.h"
#include "core/storage/Database.h"
#include "core/storage/ServerStatementResult.h"

#include <QSqlError>

namespace {

/// On a server connection the statement runs straight through libpq, one round trip a run.
QSqlQuery queryOn(const QSqlDatabase& db, ServerStatementResult** server)
{
    *server = nullptr;
    if (!ServerStatementResult::runsOn(db))
        return QSqlQuery(db);
    *server = new ServerStatementResult(db);
    return QSqlQuery(*server); // the query owns it
}

} // namespace

StatementRunner::StatementRunner(const QString& sql) : StatementRunner(sql, Database::connection()) {}

StatementRunner::StatementRunner(const QString& sql, const QSqlDatabase& db)
    : m_query(queryOn(db, &m_server)), m_savepoint(db, m_server ? StatementSavepoint::Setting::WithStatement
                                                                : StatementSavepoint::Setting::Now)
{
    m_query.setForwardOnly(true);
    if (m_server)
        m_server->setStatement(sql);
    else if (!m_query.prepare(sql))
        Database::fail(m_query.lastError());
}

void StatementRunner::bind(const QVariantList& values)
{
    RefuseNulTexts(values);
    if (m_server) {
        m_server->setValues(values);
        return;
    }
    for (int i = 0; i < values.size(); ++i)
        m_query.bindValue(i, values.at(i));
}

bool StatementRunner::execute()
{
    if (!m_server)
        return m_query.exec();
    // The savepoint, while still to be set, goes in the same round trip ahead of the statement.
    m_server->sendFirst(m_savepoint.pending());
    const bool ran = m_query.exec();
    if (m_server->sentFirst())
        m_savepoint.setByStatement();
    else if (!m_savepoint.pending().isEmpty())
        Database::fail(m_query.lastError()); // the savepoint itself failed, as when set on its own
    return ran;
}

void StatementRunner::run(const QVariantList& values)
{
    bind(values);
    if (!execute())
        Database::fail(m_query.lastError());
}

QSqlError StatementRunner::tryRun(const QVariantList& values)
{
    bind(values);
    if (execute())
        return {};
    const QSqlError error = m_query.lastError();
    m_savepoint.undo();
    return error;
}

void StatementRunner::keep()
{
    m_savepoint.keep();
}
