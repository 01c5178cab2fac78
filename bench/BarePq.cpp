/*
 * Wraps one libpq connection for the benchmark's bare side. The constructor connects or throws.
 * Every statement passes through checked(), which lets results of commands and of rows through;
 * any other status clears the result and throws the connection's last error message. exec and
 * prepare clear their own results, while query and run hand theirs to the caller.
 */
#include "bench/BarePq.h"

#include <libpq-fe.h>
#include <stdexcept>
#include <string>
#include <vector>

BarePq::BarePq(const QString& socketFolder, int port, const QString& database, const QString& user)
{
    const QByteArray host = socketFolder.toUtf8();
    const QByteArray portText = QByteArray::number(port);
    const QByteArray name = database.toUtf8();
    const QByteArray login = user.toUtf8();
    // Null-terminated parallel arrays of keys and values. With expand_dbname 0, dbname is read as
    // a plain name. The QByteArrays above keep the texts alive through the call.
    const char* keys[] = {"host", "port", "dbname", "user", nullptr};
    const char* values[] = {host.constData(), portText.constData(), name.constData(), login.constData(),
                            nullptr};
    m_conn = PQconnectdbParams(keys, values, 0);
    if (PQstatus(m_conn) != CONNECTION_OK) {
        const std::string why = PQerrorMessage(m_conn);
        // A constructor that throws gets no destructor call, so the failed connection is finished
        // here.
        PQfinish(m_conn);
        throw std::runtime_error(why);
    }
}

BarePq::~BarePq()
{
    PQfinish(m_conn);
}

PGresult* BarePq::checked(PGresult* result) const
{
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        const std::string why = PQerrorMessage(m_conn);
        PQclear(result);
        throw std::runtime_error(why);
    }
    return result;
}

void BarePq::exec(const char* sql) const
{
    PQclear(checked(PQexec(m_conn, sql)));
}

PGresult* BarePq::query(const char* sql, std::initializer_list<const char*> values) const
{
    const std::vector<const char*> texts(values);
    // nullptr types let the server infer them, and nullptr lengths and formats pass every value as
    // text. The trailing 0 asks for text results.
    return checked(PQexecParams(m_conn, sql, int(texts.size()), nullptr, texts.data(), nullptr, nullptr, 0));
}

void BarePq::prepare(const char* name, const char* sql, int values) const
{
    PQclear(checked(PQprepare(m_conn, name, sql, values, nullptr)));
}

PGresult* BarePq::run(const char* name, int count, const char* const* values) const
{
    return checked(PQexecPrepared(m_conn, name, count, values, nullptr, nullptr, 0));
}
