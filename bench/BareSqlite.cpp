/*
 * Opens an existing SQLite file for reading and writing, with no create flag, and turns each
 * failing call into std::runtime_error carrying sqlite3_errmsg.
 */
#include "bench/BareSqlite.h"

#include <sqlite3.h>
#include <stdexcept>

BareSqlite::BareSqlite(const QString& path)
{
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(m_db));
    // A locked database is retried for up to 10 seconds before a call fails.
    sqlite3_busy_timeout(m_db, 10000);
}

BareSqlite::~BareSqlite()
{
    sqlite3_close(m_db);
}

void BareSqlite::exec(const char* sql) const
{
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(m_db));
}

sqlite3_stmt* BareSqlite::prepare(const char* sql) const
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(m_db));
    return stmt;
}
