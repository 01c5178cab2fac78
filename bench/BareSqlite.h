#pragma once

#include <QString>

struct sqlite3;
struct sqlite3_stmt;

/// The bare side of the database pairs: libsqlite3 used directly, as little code as the work needs.
class BareSqlite
{
public:
    explicit BareSqlite(const QString& path);
    ~BareSqlite();
    BareSqlite(const BareSqlite&) = delete;
    BareSqlite& operator=(const BareSqlite&) = delete;

    sqlite3* handle() const { return m_db; }
    void exec(const char* sql) const;
    /// A prepared statement; the caller finalizes it.
    sqlite3_stmt* prepare(const char* sql) const;

private:
    sqlite3* m_db = nullptr;
};
