#include "core/storage/StatementRunner.h"

#include "core/common/AppError.h"
#include "core/storage/BoundTexts.h"
#include "core/storage/Database.h"

#include <QSqlError>

StatementRunner::StatementRunner(const QString& sql) : StatementRunner(sql, Database::connection()) {}

StatementRunner::StatementRunner(const QString& sql, const QSqlDatabase& db) : m_query(db), m_savepoint(db)
{
    m_query.setForwardOnly(true);
    if (!m_query.prepare(sql))
        Database::fail(m_query.lastError());
}

void StatementRunner::bind(const QVariantList& values)
{
    RefuseNulTexts(values);
    for (int i = 0; i < values.size(); ++i)
        m_query.bindValue(i, values.at(i));
}

void StatementRunner::run(const QVariantList& values)
{
    bind(values);
    if (!m_query.exec())
        Database::fail(m_query.lastError());
}

QSqlError StatementRunner::tryRun(const QVariantList& values)
{
    bind(values);
    if (m_query.exec())
        return {};
    const QSqlError error = m_query.lastError();
    m_savepoint.undo();
    return error;
}

void StatementRunner::keep()
{
    m_savepoint.keep();
}
