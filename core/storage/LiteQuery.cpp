#include "core/storage/LiteQuery.h"

#include "core/common/AppError.h"
#include "core/storage/BoundTexts.h"
#include "core/storage/Database.h"

#include <QLocale>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <sqlite3.h>

LiteQuery::LiteQuery(const QString& sql)
{
    const QSqlDatabase db = Database::connection();
    const QVariant handle = db.driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        m_query = std::make_unique<QSqlQuery>(db);
        m_query->setForwardOnly(true);
        if (!m_query->prepare(sql))
            failQuery();
        return;
    }
    if (!(m_db = *static_cast<sqlite3* const*>(handle.data())))
        throw DatabaseError(QStringLiteral("数据库连接不可用。"));
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_stmt, nullptr) != SQLITE_OK)
        fail();
}

LiteQuery::~LiteQuery()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

void LiteQuery::failQuery() const
{
    Database::fail(m_query->lastError());
}

void LiteQuery::execute() const
{
    if (m_started)
        return;
    m_started = true;
    if (!m_query->exec())
        failQuery();
}

QVariant LiteQuery::cell(int column) const
{
    return m_query->value(column);
}

void LiteQuery::fail() const
{
    throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(m_db)));
}

void LiteQuery::bind(const QVariantList& values)
{
    for (const QVariant& v : values)
        bind(v);
}

void LiteQuery::bind(const QVariant& v)
{
    RefuseNulTexts({v});
    ++m_bound;
    if (m_query) {
        const bool nullText = v.typeId() == QMetaType::QString && v.toString().isNull();
        m_query->addBindValue(nullText ? QVariant(QMetaType::fromType<QString>()) : v);
        return;
    }
    int rc = SQLITE_OK;
    const bool nullText = v.typeId() == QMetaType::QString && v.toString().isNull();
    if (v.isNull() || nullText) {
        rc = sqlite3_bind_null(m_stmt, m_bound);
    } else {
        switch (v.typeId()) {
        case QMetaType::QByteArray: {
            const QByteArray bytes = v.toByteArray();
            rc = sqlite3_bind_blob(m_stmt, m_bound, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            rc = sqlite3_bind_int64(m_stmt, m_bound, v.toLongLong());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(m_stmt, m_bound, v.toDouble());
            break;
        default: {
            const QByteArray utf8 = v.toString().toUtf8();
            rc = sqlite3_bind_text(m_stmt, m_bound, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        fail();
}

bool LiteQuery::next()
{
    if (m_query) {
        execute();
        if (m_query->next())
            return true;
        if (m_query->lastError().isValid())
            failQuery();
        return false;
    }
    if (!m_started) {
        m_started = true;
        if (m_bound != sqlite3_bind_parameter_count(m_stmt))
            throw DatabaseError(QStringLiteral("语句的参数个数不符。"));
    }
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        fail();
    return false;
}

int LiteQuery::columnCount() const
{
    if (m_query) {
        execute();
        return m_query->record().count();
    }
    return sqlite3_column_count(m_stmt);
}

QString LiteQuery::columnName(int column) const
{
    if (m_query) {
        execute();
        return m_query->record().fieldName(column);
    }
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column)).remove(QLatin1Char('"'));
}

int LiteQuery::type(int column) const
{
    if (m_query) {
        const QVariant v = cell(column);
        if (v.isNull())
            return SQLITE_NULL;
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Bool:
            return SQLITE_INTEGER;
        case QMetaType::Double:
            return SQLITE_FLOAT;
        case QMetaType::QByteArray:
            return SQLITE_BLOB;
        default:
            return SQLITE_TEXT;
        }
    }
    return sqlite3_column_type(m_stmt, column);
}

qint64 LiteQuery::integer(int column) const
{
    if (m_query)
        return cell(column).toLongLong();
    return sqlite3_column_int64(m_stmt, column);
}

double LiteQuery::real(int column) const
{
    if (m_query)
        return cell(column).toDouble();
    return sqlite3_column_double(m_stmt, column);
}

const char* LiteQuery::utf8(int column, qsizetype* size) const
{
    if (m_query)
        return nullptr;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    *size = sqlite3_column_bytes(m_stmt, column);
    return text;
}

QString LiteQuery::text(int column) const
{
    if (m_query) {
        const QVariant v = cell(column);
        switch (type(column)) {
        case SQLITE_NULL:
            return {};
        case SQLITE_INTEGER:
            return QString::number(v.toLongLong());
        case SQLITE_FLOAT:
            return QString::number(v.toDouble(), 'f', QLocale::FloatingPointShortest);
        default:
            return v.toString();
        }
    }
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return QString::number(sqlite3_column_int64(m_stmt, column));
    case SQLITE_FLOAT:
        return QString::number(sqlite3_column_double(m_stmt, column), 'f', QLocale::FloatingPointShortest);
    default:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column)),
                                 sqlite3_column_bytes(m_stmt, column));
    }
}

QVariant LiteQuery::value(int column) const
{
    if (m_query) {
        switch (type(column)) {
        case SQLITE_NULL:
            return QVariant(QMetaType::fromType<QString>());
        case SQLITE_INTEGER:
            return QVariant(qlonglong(integer(column)));
        case SQLITE_FLOAT:
            return QVariant(real(column));
        case SQLITE_BLOB:
            return cell(column).toByteArray();
        default:
            return text(column);
        }
    }
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_BLOB: {
        const char* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(m_stmt, column)));
    }
    default:
        return text(column);
    }
}
