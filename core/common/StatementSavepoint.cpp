/*
 * Guards one statement inside a transaction on engines where a failure aborts the transaction. The
 * constructor sets a named savepoint, keep releases it, and undo or the destructor rolls back to
 * it.
 */
#include "core/common/StatementSavepoint.h"

#include "core/common/AppError.h"
#include "core/common/Database.h"
#include "core/common/SqlDialect.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
const QString kName = QStringLiteral("statement_guard");
}

StatementSavepoint::StatementSavepoint(const QSqlDatabase& db) : m_db(db)
{
    if (!Transaction::active() || !SqlDialect::failureAbortsTransaction(Database::kind()))
        return;
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("savepoint ") + kName)) {
        Database::forgetBrokenConnection(q.lastError());
        throw DatabaseError(Database::describe(q.lastError()));
    }
    m_set = true;
}

StatementSavepoint::~StatementSavepoint()
{
    undo();
}

void StatementSavepoint::undo()
{
    if (m_set)
        QSqlQuery(m_db).exec(QStringLiteral("rollback to savepoint ") + kName);
    // Cleared after either outcome, so a later keep or the destructor does nothing more.
    m_set = false;
}

void StatementSavepoint::keep()
{
    if (m_set)
        QSqlQuery(m_db).exec(QStringLiteral("release savepoint ") + kName);
    m_set = false;
}
