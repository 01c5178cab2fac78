/*
 * Runs one prepared insert or update row after row. When the connection is not SQLite's engine,
 * the constructor hands the statement to a StatementRunner; otherwise it prepares the statement
 * once on the raw sqlite3 handle. run binds one row's values by position, steps once and resets,
 * so the same statement serves the next row. keep only passes through to the server runner.
 */
#include "core/storage/RowWriter.h"

#include "core/common/AppError.h"
#include "core/storage/BoundTexts.h"
#include "core/storage/Database.h"
#include "core/storage/SqliteFile.h"

#include <QSqlError>
#include <sqlite3.h>

RowWriter::RowWriter(const QString& sql)
{
    const QSqlDatabase db = Database::connection();
    if (!SqliteFile::isEngineConnection(db)) {
        m_server.emplace(sql);
        return;
    }
    if (!(m_db = SqliteFile::engineOf(db)))
        throw DatabaseError(QStringLiteral("数据库连接不可用。"));
    const QByteArray text = sql.toUtf8();
    if (const int rc = sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_stmt, nullptr);
        rc != SQLITE_OK)
        fail(rc);
}

RowWriter::~RowWriter()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

void RowWriter::fail(int code) const
{
    // As the Qt driver reports an engine failure, so that it reads the same as every other one.
    Database::fail(QSqlError(QStringLiteral("Unable to fetch row"), QString::fromUtf8(sqlite3_errmsg(m_db)),
                             QSqlError::ConnectionError, QString::number(code)));
}

void RowWriter::run(const QVariantList& values)
{
    if (m_server) {
        m_server->run(values);
        return;
    }
    RefuseNulTexts(values);
    // The count must match exactly, so a missing or extra value throws before anything is bound.
    if (values.size() != sqlite3_bind_parameter_count(m_stmt))
        throw DatabaseError(QStringLiteral("语句的参数个数不符。"));
    for (int i = 0; i < values.size(); ++i)
        if (const int rc = SqliteFile::bindValue(m_stmt, i + 1, values.at(i)); rc != SQLITE_OK)
            fail(rc);
    const int rc = sqlite3_step(m_stmt);
    // The reset gives the statement's own result code when the step failed.
    const int reset = sqlite3_reset(m_stmt);
    // SQLITE_ROW counts as success, so a statement that yields rows is run but its rows are not
    // read.
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        fail(reset != SQLITE_OK ? reset : rc);
}

void RowWriter::keep()
{
    // Under SQLite there is nothing to do here.
    if (m_server)
        m_server->keep();
}
