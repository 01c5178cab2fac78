/*
 * Prepares one statement on Database::connection() and runs it for each row, with values bound by
 * position. A failed prepare or exec goes to fail, which drops a broken connection and throws
 * DatabaseError.
 */
#include "core/masterdata/BatchStatement.h"

#include "core/common/AppError.h"
#include "core/storage/Database.h"

#include <QSqlError>

BatchStatement::BatchStatement(const QString& sql) : m_query(Database::connection())
{
    if (!m_query.prepare(sql))
        fail();
}

void BatchStatement::run(const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i)
        m_query.bindValue(i, values.at(i));
    if (!m_query.exec())
        fail();
}

void BatchStatement::fail()
{
    const QSqlError error = m_query.lastError();
    Database::forgetBrokenConnection(error);
    throw DatabaseError(Database::describe(error));
}
