#include "core/storage/RowWriter.h"

#include "core/common/AppError.h"
#include "core/storage/BoundTexts.h"
#include "core/storage/Database.h"

#include <QSqlDriver>
#include <QSqlError>
#include <sqlite3.h>

RowWriter::RowWriter(const QString& sql)
{
    const QSqlDatabase db = Database::connection();
    const QVariant handle = db.driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        m_server.emplace(sql);
        return;
    }
    if (!(m_db = *static_cast<sqlite3* const*>(handle.data())))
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

int RowWriter::bind(int marker, const QVariant& v)
{
    if (v.isNull())
        return sqlite3_bind_null(m_stmt, marker);
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QString& text = *static_cast<const QString*>(v.constData());
        if (text.isNull())
            return sqlite3_bind_null(m_stmt, marker);
        const QByteArray utf8 = text.toUtf8();
        return sqlite3_bind_text(m_stmt, marker, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::QByteArray: {
        const QByteArray& bytes = *static_cast<const QByteArray*>(v.constData());
        return sqlite3_bind_blob(m_stmt, marker, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return sqlite3_bind_int64(m_stmt, marker, v.toLongLong());
    case QMetaType::Double:
        return sqlite3_bind_double(m_stmt, marker, v.toDouble());
    default: {
        const QByteArray utf8 = v.toString().toUtf8();
        return sqlite3_bind_text(m_stmt, marker, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    }
}

void RowWriter::run(const QVariantList& values)
{
    if (m_server) {
        m_server->run(values);
        return;
    }
    RefuseNulTexts(values);
    if (values.size() != sqlite3_bind_parameter_count(m_stmt))
        throw DatabaseError(QStringLiteral("语句的参数个数不符。"));
    for (int i = 0; i < values.size(); ++i)
        if (const int rc = bind(i + 1, values.at(i)); rc != SQLITE_OK)
            fail(rc);
    const int rc = sqlite3_step(m_stmt);
    // The reset gives the statement's own result code when the step failed.
    const int reset = sqlite3_reset(m_stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        fail(reset != SQLITE_OK ? reset : rc);
}

void RowWriter::keep()
{
    if (m_server)
        m_server->keep();
}
