#include "core/storage/StatementSavepoint.h"

#include "core/common/AppError.h"
#include "core/storage/Database.h"
#include "core/storage/SqlDialect.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
const QString kName = QStringLiteral("statement_guard");
}

StatementSavepoint::StatementSavepoint(const QSqlDatabase& db, Setting setting) : m_db(db)
{
    if (!Transaction::active() || !SqlDialect::failureAbortsTransaction(Database::kind()))
        return;
    if (setting == Setting::WithStatement) {
        m_pending = true;
        return;
    }
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("savepoint ") + kName))
        Database::fail(q.lastError());
    m_set = true;
}

StatementSavepoint::~StatementSavepoint()
{
    undo();
}

QByteArray StatementSavepoint::pending() const
{
    return m_pending ? QStringLiteral("savepoint %1").arg(kName).toUtf8() : QByteArray();
}

void StatementSavepoint::setByStatement()
{
    if (m_pending)
        m_set = true;
    m_pending = false;
}

void StatementSavepoint::undo()
{
    // A connection let go after it was lost has no savepoint left to return to.
    if (m_set && m_db.isOpen())
        QSqlQuery(m_db).exec(QStringLiteral("rollback to savepoint ") + kName);
    m_set = false;
    m_pending = false;
}

void StatementSavepoint::keep()
{
    // Not released here: the statement's rows may still be on their way (the server driver reads
    // them one by one), and any further statement now would throw them away. The commit or
    // rollback of the transaction ends every savepoint.
    m_set = false;
    m_pending = false;
}
