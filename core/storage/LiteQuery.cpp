#include "core/storage/LiteQuery.h"

#include "core/common/AppError.h"
#include "core/storage/BoundTexts.h"
#include "core/storage/Database.h"
#include "core/storage/ServerParameters.h"
#include "core/storage/SqliteFile.h"

#include <QLocale>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <charconv>
#include <cstdlib>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <vector>

namespace {

// The server's type numbers (pg_type.oid) of the values read as numbers or bytes.
constexpr unsigned kBoolOid = 16;
constexpr unsigned kByteaOid = 17;
constexpr unsigned kInt8Oid = 20;
constexpr unsigned kInt2Oid = 21;
constexpr unsigned kInt4Oid = 23;
constexpr unsigned kOidOid = 26;
constexpr unsigned kFloat4Oid = 700;
constexpr unsigned kFloat8Oid = 701;
constexpr unsigned kNumericOid = 1700;

/// The SQLite kind of the server's values of type `oid`.
int kindOf(unsigned oid)
{
    switch (oid) {
    case kBoolOid:
    case kInt8Oid:
    case kInt2Oid:
    case kInt4Oid:
    case kOidOid:
        return SQLITE_INTEGER;
    case kFloat4Oid:
    case kFloat8Oid:
    case kNumericOid:
        return SQLITE_FLOAT;
    case kByteaOid:
        return SQLITE_BLOB;
    default:
        return SQLITE_TEXT;
    }
}

} // namespace

QByteArray LiteQuery::numberedMarkers(const QString& sql)
{
    return ServerParameters::numberedMarkers(sql);
}

LiteQuery::LiteQuery(const QString& sql)
{
    bool identityDue = false;
    const QSqlDatabase db = Database::connectionForRead(&identityDue);
    const QVariant handle = db.driver()->handle();
    // The driver names its handle's type after the struct or after libpq's alias, as it was built.
    if (qstrcmp(handle.typeName(), "pg_conn*") == 0 || qstrcmp(handle.typeName(), "PGconn*") == 0) {
        m_pg = *static_cast<PGconn* const*>(handle.data());
        if (!m_pg)
            throw DatabaseError(QStringLiteral("数据库连接不可用。"));
        m_server = db;
        m_sql = sql;
        m_identityDue = identityDue;
        return;
    }
    if (!SqliteFile::isEngineConnection(db)) {
        m_query = std::make_unique<QSqlQuery>(db);
        m_query->setForwardOnly(true);
        if (!m_query->prepare(sql))
            failQuery();
        return;
    }
    if (!(m_db = SqliteFile::engineOf(db)))
        throw DatabaseError(QStringLiteral("数据库连接不可用。"));
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_stmt, nullptr) != SQLITE_OK)
        fail();
}

LiteQuery::~LiteQuery()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
    if (m_result)
        PQclear(m_result);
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
    if (m_pg && m_identityDue && PQtransactionStatus(m_pg) == PQTRANS_ACTIVE) {
        // The driver is still reading another result on the connection: which copy of the tables
        // is open is asked through the driver, which reads that result to its end first.
        Database::connection();
        m_identityDue = false;
    }
    if (m_pg && PQtransactionStatus(m_pg) != PQTRANS_ACTIVE) {
        executeOnServer();
        return;
    }
    if (m_pg) {
        // The driver is still reading another result on the connection: the statement goes
        // through the driver, which reads that result to its end first.
        m_query = std::make_unique<QSqlQuery>(m_server);
        m_query->setForwardOnly(true);
        if (!m_query->prepare(m_sql))
            failQuery();
        for (const QVariant& v : m_values) {
            const bool nullText = v.typeId() == QMetaType::QString && v.toString().isNull();
            m_query->addBindValue(nullText ? QVariant(QMetaType::fromType<QString>()) : v);
        }
        m_pg = nullptr;
    }
    if (!m_query->exec())
        failQuery();
}

void LiteQuery::executeOnServer() const
{
    const QByteArray sql = numberedMarkers(m_sql);
    const ServerParameters values(m_values);
    if (m_identityDue)
        executeAfterIdentity(sql, values.count(), values.values(), values.lengths(), values.formats());
    else
        m_result = PQexecParams(m_pg, sql.constData(), values.count(), nullptr, values.values(),
                                values.lengths(), values.formats(), 0);
    const ExecStatusType status = PQresultStatus(m_result);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        failOnServer();
    m_rows = PQntuples(m_result);
    // Each column's kind, looked up once: a list asks for it at every cell.
    m_kinds.resize(size_t(PQnfields(m_result)));
    for (size_t column = 0; column < m_kinds.size(); ++column)
        m_kinds[column] = kindOf(PQftype(m_result, int(column)));
}

void LiteQuery::executeAfterIdentity(const QByteArray& sql, int count, const char* const* values,
                                     const int* lengths, const int* formats) const
{
    // Which copy of the tables the server has open, and the statement, in one round trip. Their
    // results come in order, each ended by a null result, then the end of the pipeline.
    const bool sent =
        PQenterPipelineMode(m_pg) == 1 &&
        PQsendQueryParams(m_pg, Database::serverIdentityStatement(), 0, nullptr, nullptr, nullptr, nullptr,
                          0) == 1 &&
        PQsendQueryParams(m_pg, sql.constData(), count, nullptr, values, lengths, formats, 0) == 1 &&
        PQpipelineSync(m_pg) == 1;
    PGresult* identity = nullptr;
    int statement = 0;  // 0 the identity, 1 the statement, 2 the end
    bool ended = false; // a null result came last
    while (sent) {
        PGresult* result = PQgetResult(m_pg);
        if (!result) {
            // Two in a row: nothing more comes (the connection is gone).
            if (ended || PQstatus(m_pg) == CONNECTION_BAD)
                break;
            ended = true;
            ++statement;
            continue;
        }
        ended = false;
        if (PQresultStatus(result) == PGRES_PIPELINE_SYNC) {
            PQclear(result);
            break;
        }
        PGresult*& kept = statement == 0 ? identity : m_result;
        if (statement < 2 && !kept)
            kept = result;
        else
            PQclear(result);
    }
    if (PQpipelineStatus(m_pg) != PQ_PIPELINE_OFF && PQexitPipelineMode(m_pg) != 1 &&
        PQstatus(m_pg) != CONNECTION_BAD) {
        // A connection left inside a pipeline serves no other statement: it is let go.
        PQclear(identity);
        Database::fail(QSqlError(QStringLiteral("Unable to create query"),
                                 QString::fromUtf8(PQerrorMessage(m_pg)), QSqlError::ConnectionError));
    }
    if (!identity || PQresultStatus(identity) != PGRES_TUPLES_OK || PQntuples(identity) != 1) {
        // The statement did not run either: the identity's failure tells why.
        if (identity) {
            PQclear(m_result);
            m_result = identity;
        }
        failOnServer();
    }
    const QString opened = QString::fromUtf8(PQgetvalue(identity, 0, 0));
    PQclear(identity);
    Database::checkServerIdentity(opened); // a restore is told before any row of the statement
}

void LiteQuery::failOnServer() const
{
    // The error as the Qt driver words it, so that a lost connection is told and let go alike.
    const char* message = m_result ? PQresultErrorMessage(m_result) : "";
    const QString text = QString::fromUtf8(message && *message ? message : PQerrorMessage(m_pg));
    const char* state = m_result ? PQresultErrorField(m_result, PG_DIAG_SQLSTATE) : nullptr;
    const QSqlError::ErrorType type =
        PQstatus(m_pg) == CONNECTION_BAD ? QSqlError::ConnectionError : QSqlError::StatementError;
    Database::fail(QSqlError(QStringLiteral("Unable to create query"), text, type,
                             state ? QString::fromLatin1(state) : QString()));
}

const char* LiteQuery::serverText(int column) const
{
    return PQgetvalue(m_result, m_row, column);
}

bool LiteQuery::serverNull(int column) const
{
    return PQgetisnull(m_result, m_row, column) != 0;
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
    if (m_pg) {
        m_values.append(v);
        return;
    }
    if (m_query) {
        const bool nullText = v.typeId() == QMetaType::QString && v.toString().isNull();
        m_query->addBindValue(nullText ? QVariant(QMetaType::fromType<QString>()) : v);
        return;
    }
    const int rc = SqliteFile::bindValue(m_stmt, m_bound, v);
    if (rc != SQLITE_OK)
        fail();
}

bool LiteQuery::next()
{
    if (onServer())
        execute();
    if (m_result)
        return ++m_row < m_rows;
    if (m_query) {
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

void LiteQuery::rerun()
{
    if (m_stmt) {
        sqlite3_reset(m_stmt); // what it answers is the last run's failure, told already
        sqlite3_clear_bindings(m_stmt);
    }
    if (m_result) {
        PQclear(m_result);
        m_result = nullptr;
    }
    m_values.clear();
    m_row = -1;
    m_rows = 0;
    m_bound = 0;
    m_started = false;
}

int LiteQuery::columnCount() const
{
    if (onServer()) {
        execute();
        return m_result ? PQnfields(m_result) : m_query->record().count();
    }
    return sqlite3_column_count(m_stmt);
}

QString LiteQuery::columnName(int column) const
{
    if (onServer()) {
        execute();
        return m_result ? QString::fromUtf8(PQfname(m_result, column)) : m_query->record().fieldName(column);
    }
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column)).remove(QLatin1Char('"'));
}

int LiteQuery::type(int column) const
{
    if (m_result) // a column beyond the last reads as null
        return serverNull(column) ? SQLITE_NULL : m_kinds[size_t(column)];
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
    if (m_result) {
        const int kind = type(column);
        if (kind == SQLITE_NULL)
            return 0;
        const char* text = serverText(column);
        if (PQftype(m_result, column) == kBoolOid)
            return text[0] == 't' ? 1 : 0;
        if (kind == SQLITE_FLOAT)
            return qRound64(std::strtod(text, nullptr));
        return std::strtoll(text, nullptr, 10);
    }
    if (m_query)
        return cell(column).toLongLong();
    return sqlite3_column_int64(m_stmt, column);
}

double LiteQuery::real(int column) const
{
    if (m_result) {
        const int kind = type(column);
        if (kind == SQLITE_NULL)
            return 0;
        if (kind == SQLITE_INTEGER)
            return double(integer(column));
        // from_chars reads the server's digits to the same nearest double as strtod, in a third
        // of the time (a list reads an amount a row); the words for the special values take strtod.
        const char* text = serverText(column);
        const char* const end = text + PQgetlength(m_result, m_row, column);
        double value = 0;
        const std::from_chars_result read = std::from_chars(text, end, value);
        if (read.ec == std::errc() && read.ptr == end)
            return value;
        return std::strtod(text, nullptr);
    }
    if (m_query)
        return cell(column).toDouble();
    return sqlite3_column_double(m_stmt, column);
}

const char* LiteQuery::utf8(int column, qsizetype* size) const
{
    if (m_result) { // the server sends its texts in UTF-8
        *size = PQgetlength(m_result, m_row, column);
        return serverText(column);
    }
    if (m_query)
        return nullptr;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    *size = sqlite3_column_bytes(m_stmt, column);
    return text;
}

QString LiteQuery::text(int column) const
{
    if (m_result) {
        switch (type(column)) {
        case SQLITE_NULL:
            return {};
        case SQLITE_INTEGER:
            return QString::number(integer(column));
        case SQLITE_FLOAT:
            return QString::number(real(column), 'f', QLocale::FloatingPointShortest);
        case SQLITE_BLOB:
            return QString::fromUtf8(value(column).toByteArray());
        default:
            return QString::fromUtf8(serverText(column), PQgetlength(m_result, m_row, column));
        }
    }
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

QByteArray LiteQuery::bytes(int column) const
{
    if (m_result) {
        size_t length = 0;
        unsigned char* unescaped =
            PQunescapeBytea(reinterpret_cast<const unsigned char*>(serverText(column)), &length);
        const QByteArray data(reinterpret_cast<const char*>(unescaped), qsizetype(length));
        PQfreemem(unescaped);
        return data;
    }
    if (m_query)
        return cell(column).toByteArray();
    const char* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
    return QByteArray(data, sqlite3_column_bytes(m_stmt, column));
}

QVariant LiteQuery::value(int column) const
{
    switch (type(column)) {
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_INTEGER:
        return QVariant(qlonglong(integer(column)));
    case SQLITE_FLOAT:
        return QVariant(real(column));
    case SQLITE_BLOB:
        return bytes(column);
    default:
        return text(column);
    }
}
