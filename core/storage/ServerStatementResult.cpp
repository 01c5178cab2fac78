/*
 * Runs statements through libpq directly on the connection that Qt's PostgreSQL driver opened, as
 * a QSqlResult whose values match what the driver would give. When that connection is not open or
 * is still in the middle of a command, the statement goes through the driver instead as a
 * QSqlQuery. prepare only stores the SQL with numbered markers; the first exec sends it
 * unprepared. A second exec prepares it on the server under a generated name in the same round
 * trip, and later runs reuse that name while the same backend holds it. Rows stay in m_result or
 * m_driverQuery, and every fetch and data call reads from whichever one is set.
 */
#include "core/storage/ServerStatementResult.h"

#include "core/storage/ServerParameters.h"

#include <QAtomicInt>
#include <QDate>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>
#include <cstdlib>
#include <libpq-fe.h>

namespace {

// The server's type numbers (pg_type.oid) the driver reads as other than text.
constexpr Oid kBoolOid = 16;
constexpr Oid kByteaOid = 17;
constexpr Oid kInt8Oid = 20;
constexpr Oid kInt2Oid = 21;
constexpr Oid kInt4Oid = 23;
constexpr Oid kRegprocOid = 24;
constexpr Oid kXidOid = 28;
constexpr Oid kCidOid = 29;
constexpr Oid kFloat4Oid = 700;
constexpr Oid kFloat8Oid = 701;
constexpr Oid kAbstimeOid = 702;
constexpr Oid kReltimeOid = 703;
constexpr Oid kDateOid = 1082;
constexpr Oid kTimeOid = 1083;
constexpr Oid kTimestampOid = 1114;
constexpr Oid kTimestamptzOid = 1184;
constexpr Oid kTimetzOid = 1266;
constexpr Oid kBitOid = 1560;
constexpr Oid kVarbitOid = 1562;
constexpr Oid kNumericOid = 1700;
constexpr Oid kVoidOid = 2278; // the driver reads it as a whole number
// This is the header size that the server counts into a variable-length type's modifier. record()
// subtracts it, so a varchar(20) column, whose modifier is 24, reports a length of 20.
constexpr int kVarHeader = 4;

/// The Qt type the driver gives a value of the server's type.
QMetaType typeOf(Oid oid)
{
    // Both data() and record() use this type. Any type not listed here, such as text, varchar,
    // uuid or json, comes as QString, and numeric may still turn into text or a whole number in
    // data().
    switch (oid) {
    case kBoolOid:
        return QMetaType::fromType<bool>();
    case kInt8Oid:
        return QMetaType::fromType<qlonglong>();
    case kInt2Oid:
    case kInt4Oid:
    case kVoidOid:
    case kRegprocOid:
    case kXidOid:
    case kCidOid:
        return QMetaType::fromType<int>();
    case kNumericOid:
    case kFloat4Oid:
    case kFloat8Oid:
        return QMetaType::fromType<double>();
    case kAbstimeOid:
    case kReltimeOid:
    case kDateOid:
        return QMetaType::fromType<QDate>();
    case kTimeOid:
    case kTimetzOid:
        return QMetaType::fromType<QTime>();
    case kTimestampOid:
    case kTimestamptzOid:
        return QMetaType::fromType<QDateTime>();
    case kByteaOid:
        return QMetaType::fromType<QByteArray>();
    default:
        return QMetaType::fromType<QString>();
    }
}

/// A name of its own for each statement prepared on the server.
QByteArray nextStatementName()
{
    // One counter serves every instance and thread, and the atomic step keeps names distinct
    // within the process: the first is receipts_statement_1.
    Q_CONSTINIT static QBasicAtomicInt count = Q_BASIC_ATOMIC_INITIALIZER(0);
    return QByteArrayLiteral("receipts_statement_") + QByteArray::number(count.fetchAndAddRelaxed(1) + 1);
}

/// The result of the next statement sent; what else it answered is read away.
PGresult* pipelineResult(PGconn* pg)
{
    // In pipeline mode, each query's results end with a null. Reading up to that null leaves the
    // next PQgetResult at the following query; results beyond the first are cleared. When the
    // first result is already null, nothing more is read.
    PGresult* result = PQgetResult(pg);
    if (result) {
        while (PGresult* extra = PQgetResult(pg))
            PQclear(extra);
    }
    return result;
}

} // namespace

// m_db is kept so that the driver path and lastInsertId can run a QSqlQuery on the same
// connection.
ServerStatementResult::ServerStatementResult(const QSqlDatabase& db) : QSqlResult(db.driver()), m_db(db) {}

ServerStatementResult::~ServerStatementResult()
{
    // Rows are let go first, then the server-side name is released where the server still accepts
    // a statement.
    clearResult();
    freePrepared();
}

bool ServerStatementResult::runsOn(const QSqlDatabase& db)
{
    if (!db.driver())
        return false;
    // This must agree with connection(), which reads the handle's data as a PGconn*.
    const QVariant handle = db.driver()->handle();
    // The driver names its handle's type after the struct or after libpq's alias, as it was built.
    return qstrcmp(handle.typeName(), "pg_conn*") == 0 || qstrcmp(handle.typeName(), "PGconn*") == 0;
}

PGconn* ServerStatementResult::connection() const
{
    // Asked each time: a connection the program let go is closed, and opened anew.
    if (!driver())
        return nullptr;
    const QVariant handle = driver()->handle();
    return handle.isValid() ? *static_cast<PGconn* const*>(handle.constData()) : nullptr;
}

void ServerStatementResult::clearResult()
{
    // Resetting m_driverQuery ends the driver's query. The position moves before the first row and
    // the result goes inactive, so fetch fails until the next exec.
    if (m_result)
        PQclear(m_result);
    m_result = nullptr;
    m_driverQuery.reset();
    setAt(QSql::BeforeFirstRow);
    setActive(false);
}

bool ServerStatementResult::preparedOn(PGconn* pg) const
{
    // The name counts only on the same PGconn and the same backend process. After a reconnect the
    // pointer may be reused, but the new backend has another pid and has never seen the name, so
    // exec prepares again.
    return !m_name.isEmpty() && pg == m_preparedConnection && PQstatus(pg) == CONNECTION_OK &&
           PQbackendPID(pg) == m_preparedBackend;
}

void ServerStatementResult::freePrepared()
{
    PGconn* pg = connection();
    // Only where the server takes a statement: in a failed transaction it refuses all but its end,
    // and while the driver reads another result a statement now would throw that away. There the
    // name stays until the connection ends, as the driver leaves its own.
    if (pg && preparedOn(pg)) {
        const PGTransactionStatusType state = PQtransactionStatus(pg);
        if (state == PQTRANS_IDLE || state == PQTRANS_INTRANS)
            PQclear(PQexec(pg, QByteArray("deallocate " + m_name).constData()));
    }
    m_name.clear();
    m_preparedConnection = nullptr;
}

bool ServerStatementResult::prepare(const QString& sql)
{
    // Nothing reaches the server here. The SQL is stored with "?" turned into $1, $2 and so on,
    // and m_runs restarts at zero so the next exec sends the statement unprepared. This always
    // answers true; an error in the SQL shows only at exec.
    clearResult();
    freePrepared();
    m_sql = sql;
    m_numbered = ServerParameters::numberedMarkers(sql);
    m_runs = 0;
    return true;
}

void ServerStatementResult::setStatement(const QString& sql)
{
    // Sets the text that QSqlResult reports for the query and drops an earlier error before
    // preparing.
    setQuery(sql);
    setLastError(QSqlError());
    prepare(sql);
}

bool ServerStatementResult::reset(const QString& sql)
{
    // QSqlQuery::exec with a query text comes here: prepare, then run with no bound values.
    return prepare(sql) && exec();
}

bool ServerStatementResult::exec()
{
    clearResult();
    m_firstRan = false;
    PGconn* pg = connection();
    // PQTRANS_ACTIVE means a command is still in progress on the connection, for example while the
    // driver streams the rows of a forward-only query. Such a statement, like one on a closed
    // connection, takes the driver's path.
    const bool ran = pg && PQstatus(pg) == CONNECTION_OK && PQtransactionStatus(pg) != PQTRANS_ACTIVE
                         ? execOnServer(pg)
                         : execByDriver();
    // m_first is cleared whichever path ran, so it goes at most once. m_firstRan tells whether it
    // succeeded.
    m_first.clear();
    return ran;
}

bool ServerStatementResult::execByDriver()
{
    // The driver is still reading another result on the connection (or has none): the statement
    // goes through it, which ends that result first, as every statement of the driver does.
    if (!m_first.isEmpty()) {
        // m_first runs on its own QSqlQuery first; if it fails, the statement itself is not run.
        QSqlQuery first(m_db);
        if (!first.exec(QString::fromUtf8(m_first))) {
            setLastError(first.lastError());
            return false;
        }
        m_firstRan = true;
    }
    // A new driver query is made for each run. It keeps m_sql's "?" markers and binds values by
    // position, from the values bound on this result or else from m_values.
    m_driverQuery = std::make_unique<QSqlQuery>(m_db);
    m_driverQuery->setForwardOnly(isForwardOnly());
    if (!m_driverQuery->prepare(m_sql)) {
        setLastError(m_driverQuery->lastError());
        return false;
    }
    const QVariantList values = boundValueCount() > 0 ? boundValues() : m_values;
    for (int i = 0; i < values.size(); ++i)
        m_driverQuery->bindValue(i, values.at(i));
    if (!m_driverQuery->exec()) {
        setLastError(m_driverQuery->lastError());
        return false;
    }
    setSelect(m_driverQuery->isSelect());
    setActive(true);
    return true;
}

bool ServerStatementResult::execOnServer(PGconn* pg)
{
    // ServerParameters writes each value as the driver would, so a row stores the same text
    // whichever path wrote it.
    const ServerParameters values(boundValueCount() > 0 ? boundValues() : m_values);
    // One round trip: what goes first and the statement's preparing (on its second run) go ahead
    // of the statement in one pipeline. A statement alone goes without one: the first statement
    // of a pipeline would be read row by row when the driver's last statement was.
    const bool preparing = m_runs > 0 && !preparedOn(pg);
    const bool pipeline = !m_first.isEmpty() || preparing;
    if (pipeline && PQenterPipelineMode(pg) != 1)
        return failed(pg, nullptr, "Unable to send query");
    bool sent = true;
    if (!m_first.isEmpty())
        sent = PQsendQueryParams(pg, m_first.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
    if (preparing && sent) {
        // The name and backend are recorded before sending, so preparedOn is already true below
        // and the execution refers to the name ahead of the server's answer. The pipeline keeps
        // them in order.
        m_name = nextStatementName();
        m_preparedConnection = pg;
        m_preparedBackend = PQbackendPID(pg);
        sent = PQsendPrepare(pg, m_name.constData(), m_numbered.constData(), 0, nullptr) == 1;
    }
    if (sent) {
        sent = preparedOn(pg)
                   ? PQsendQueryPrepared(pg, m_name.constData(), values.count(), values.values(),
                                         values.lengths(), values.formats(), 0) == 1
                   : PQsendQueryParams(pg, m_numbered.constData(), values.count(), nullptr, values.values(),
                                       values.lengths(), values.formats(), 0) == 1;
    }
    if (sent && pipeline)
        sent = PQpipelineSync(pg) == 1;
    if (!sent) {
        // Nothing reached the server: the connection is gone.
        m_name.clear();
        // Whatever libpq holds is drained so that the connection can leave pipeline mode.
        while (PGresult* r = PQgetResult(pg))
            PQclear(r);
        if (pipeline)
            PQexitPipelineMode(pg);
        return failed(pg, nullptr, "Unable to send query");
    }

    // Results are read in the order they were sent. Once a query in a pipeline fails, the ones
    // after it come back aborted, which is why only the first failure is told below.
    PGresult* first = m_first.isEmpty() ? nullptr : pipelineResult(pg);
    PGresult* prepared = preparing ? pipelineResult(pg) : nullptr;
    PGresult* result = pipelineResult(pg);
    if (pipeline) {
        // After the last query, only the sync result should follow. Anything else is drained
        // first, because libpq leaves pipeline mode only once every result has been read.
        PGresult* sync = PQgetResult(pg);
        if (sync && PQresultStatus(sync) != PGRES_PIPELINE_SYNC) {
            while (PGresult* r = PQgetResult(pg))
                PQclear(r);
        }
        PQclear(sync);
        PQexitPipelineMode(pg);
    }

    // The first failure is the one to tell: what followed it did not run.
    if (first) {
        // Only PGRES_COMMAND_OK counts as success here, so an m_first that returns rows is
        // reported as a failure.
        m_firstRan = PQresultStatus(first) == PGRES_COMMAND_OK;
        if (!m_firstRan) {
            PQclear(prepared);
            PQclear(result);
            if (preparing)
                m_name.clear();
            return failed(pg, first, "Unable to create query");
        }
        PQclear(first);
    }
    // If the prepare failed, the name is dropped. m_runs is still above zero, so the next run
    // tries to prepare again.
    if (preparing && PQresultStatus(prepared) != PGRES_COMMAND_OK) {
        m_name.clear();
        PQclear(result);
        return failed(pg, prepared, "Unable to prepare statement");
    }
    PQclear(prepared);
    // Any status other than rows or a finished command is a failure, including an aborted pipeline
    // step. m_runs grows only on success, so a statement whose first run fails is sent unprepared
    // again.
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        return failed(pg, result, "Unable to create query");
    m_result = result;
    ++m_runs;
    setSelect(status == PGRES_TUPLES_OK);
    setActive(true);
    return true;
}

bool ServerStatementResult::failed(PGconn* pg, PGresult* result, const char* what)
{
    // Worded as the driver words it, so that a lost connection is told and let go alike.
    const char* message = result ? PQresultErrorMessage(result) : nullptr;
    // The result's message comes first, then the connection's. The SQLSTATE is appended in
    // parentheses, as in "...(23505)". Only a bad connection gives ConnectionError.
    QString text = QString::fromUtf8(message && *message ? message : PQerrorMessage(pg));
    QString code;
    if (result) {
        code = QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE));
        text += QStringLiteral("(%1)").arg(code);
    }
    const QSqlError::ErrorType type =
        PQstatus(pg) == CONNECTION_BAD ? QSqlError::ConnectionError : QSqlError::StatementError;
    setLastError(QSqlError(QStringLiteral("QPSQL: ") + QString::fromLatin1(what), text, type, code));
    // failed takes ownership of `result` and clears it; no caller uses that result afterwards.
    PQclear(result);
    setSelect(false);
    setActive(false);
    return false;
}

bool ServerStatementResult::fetch(int row)
{
    // The driver path moves the driver's query and copies its position, so at() matches. On the
    // libpq path all rows are already in memory, and forward-only only forbids going back.
    if (m_driverQuery) {
        if (!m_driverQuery->seek(row))
            return false;
        setAt(m_driverQuery->at());
        return true;
    }
    if (!isActive() || !m_result || row < 0 || row >= PQntuples(m_result))
        return false;
    if (isForwardOnly() && row < at())
        return false;
    setAt(row);
    return true;
}

bool ServerStatementResult::fetchFirst()
{
    if (m_driverQuery) {
        if (!m_driverQuery->first())
            return false;
        setAt(m_driverQuery->at());
        return true;
    }
    // In forward-only mode, going back to row 0 from a later row is refused.
    if (isForwardOnly() && at() > 0)
        return false;
    return fetch(0);
}

bool ServerStatementResult::fetchLast()
{
    if (m_driverQuery) {
        if (!m_driverQuery->last())
            return false;
        setAt(m_driverQuery->at());
        return true;
    }
    // An empty result asks for row -1, which fetch refuses.
    return m_result && fetch(PQntuples(m_result) - 1);
}

bool ServerStatementResult::fetchNext()
{
    if (m_driverQuery) {
        if (!m_driverQuery->next()) {
            // The error is copied only when the driver set one, so running past the last row is
            // not taken as an error.
            if (m_driverQuery->lastError().isValid())
                setLastError(m_driverQuery->lastError());
            return false;
        }
        setAt(m_driverQuery->at());
        return true;
    }
    // Before the first row, at() is negative, so reading starts at row 0.
    return fetch(at() < 0 ? 0 : at() + 1);
}

bool ServerStatementResult::isNull(int column)
{
    if (m_driverQuery)
        return m_driverQuery->isNull(column);
    // This reads at the current row, so the caller must have fetched one first.
    return PQgetisnull(m_result, at(), column) != 0;
}

QVariant ServerStatementResult::data(int column)
{
    if (m_driverQuery)
        return m_driverQuery->value(column);
    // A column out of range gives an invalid QVariant. A null gives a QVariant of the column's
    // type with no value, so the type stays known.
    if (column < 0 || column >= PQnfields(m_result))
        return {};
    const Oid oid = PQftype(m_result, column);
    const QMetaType type = typeOf(oid);
    if (PQgetisnull(m_result, at(), column))
        return QVariant(type, nullptr);
    const char* text = PQgetvalue(m_result, at(), column);
    const auto bytes = QByteArray::fromRawData(text, PQgetlength(m_result, at(), column));
    switch (type.id()) {
    case QMetaType::Bool:
        // The server writes booleans as "t" or "f".
        return QVariant(text[0] == 't');
    case QMetaType::QString:
        return QString::fromUtf8(bytes);
    case QMetaType::LongLong:
        // As the driver reads it: a number that is not negative comes as unsigned.
        if (text[0] == '-')
            return bytes.toLongLong();
        return bytes.toULongLong();
    case QMetaType::Int:
        // Empty text, such as a void value, gives 0.
        return std::atoi(text);
    case QMetaType::Double: {
        // Under HighPrecision, numeric keeps the server's text, so no digits are lost to a double.
        if (oid == kNumericOid && numericalPrecisionPolicy() == QSql::HighPrecision)
            return QString::fromLatin1(bytes);
        bool ok = false;
        double number = bytes.toDouble(&ok);
        if (!ok) {
            if (qstricmp(text, "NaN") == 0)
                number = qQNaN();
            else if (qstricmp(text, "Infinity") == 0)
                number = qInf();
            else if (qstricmp(text, "-Infinity") == 0)
                number = -qInf();
            else
                return {};
        }
        // The casts cut toward zero: numeric 12.9 gives 12 under either low-precision policy.
        if (oid == kNumericOid) {
            if (numericalPrecisionPolicy() == QSql::LowPrecisionInt64)
                return QVariant(qlonglong(number));
            if (numericalPrecisionPolicy() == QSql::LowPrecisionInt32)
                return QVariant(int(number));
        }
        return number;
    }
    case QMetaType::QDate:
        return QDate::fromString(QString::fromLatin1(bytes), Qt::ISODate);
    case QMetaType::QTime:
        return QTime::fromString(QString::fromLatin1(bytes), Qt::ISODate);
    case QMetaType::QDateTime: {
        // Shown in local time; the server writes an offset of whole hours without its minutes.
        QString moment = QString::fromLatin1(bytes);
        // Text shorter than 10 characters cannot hold a date.
        if (moment.size() < 10)
            return QDateTime();
        // A time ending in "+08" has its sign three places from the end and becomes "+08:00" for
        // the ISO parser. A "+05:30" offset has a colon there and is left as it is.
        const QChar sign = moment.at(moment.size() - 3);
        if (sign == QLatin1Char('+') || sign == QLatin1Char('-'))
            moment += QStringLiteral(":00");
        return QDateTime::fromString(moment, Qt::ISODate).toLocalTime();
    }
    case QMetaType::QByteArray: {
        size_t length = 0;
        // PQunescapeBytea decodes the server's text form into a new buffer, which is copied and
        // then freed with PQfreemem.
        unsigned char* unescaped = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
        const QByteArray data(reinterpret_cast<const char*>(unescaped), qsizetype(length));
        PQfreemem(unescaped);
        return data;
    }
    default:
        return {};
    }
}

int ServerStatementResult::size()
{
    if (m_driverQuery)
        return m_driverQuery->size();
    // Read forward only, the driver does not know the count of rows ahead.
    return m_result && !isForwardOnly() ? PQntuples(m_result) : -1;
}

int ServerStatementResult::numRowsAffected()
{
    if (m_driverQuery)
        return m_driverQuery->numRowsAffected();
    // PQcmdTuples gives the count as text for inserts, updates, deletes and selects, and empty
    // text otherwise, which toInt reads as 0.
    return m_result ? QByteArray(PQcmdTuples(m_result)).toInt() : 0;
}

QSqlRecord ServerStatementResult::record() const
{
    if (m_driverQuery)
        return m_driverQuery->record();
    QSqlRecord record;
    // On the libpq path, only a result with rows has columns to describe.
    if (!isActive() || !isSelect() || !m_result)
        return record;
    const int count = PQnfields(m_result);
    for (int i = 0; i < count; ++i) {
        QSqlField field;
        field.setName(QString::fromUtf8(PQfname(m_result, i)));
        const Oid oid = PQftype(m_result, i);
        field.setMetaType(typeOf(oid));
        field.setValue(QVariant(field.metaType()));
        int length = PQfsize(m_result, i);
        int precision = PQfmod(m_result, i);
        switch (oid) {
        case kTimestampOid:
        case kTimestamptzOid:
            // Timestamps report a precision of 3, for milliseconds.
            precision = 3;
            break;
        case kNumericOid:
            if (precision != -1) {
                // A numeric(10,2) column has the modifier (10<<16)+2+4 = 655366, which gives
                // length 10 and precision (655366-4)&0xffff = 2.
                length = precision >> 16;
                precision = (precision - kVarHeader) & 0xffff;
            }
            break;
        case kBitOid:
        case kVarbitOid:
            // A bit or varbit modifier is the bit count itself.
            length = precision;
            precision = -1;
            break;
        default:
            // Other variable-length types carry their length plus the header, as varchar(20)
            // carries 24.
            if (length == -1 && precision >= kVarHeader) {
                length = precision - kVarHeader;
                precision = -1;
            }
        }
        field.setLength(length);
        field.setPrecision(precision);
        record.append(field);
    }
    return record;
}

QVariant ServerStatementResult::lastInsertId() const
{
    QSqlQuery q(m_db);
    // lastval() answers the last value any sequence gave in this session. When none has been used
    // yet, the server reports an error and an invalid QVariant results.
    if (q.exec(QStringLiteral("select lastval()")) && q.next())
        return q.value(0);
    return {};
}
