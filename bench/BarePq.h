#pragma once

#include <QByteArray>
#include <QString>
#include <initializer_list>

struct pg_conn;
struct pg_result;

/// The bare side of the server pairs: libpq used directly, as little code as the work needs.
/// Every failure throws std::runtime_error with the server's message.
class BarePq
{
public:
    /// Connects over the Unix socket in `socketFolder` as `user` (no password).
    BarePq(const QString& socketFolder, int port, const QString& database, const QString& user);
    ~BarePq();
    BarePq(const BarePq&) = delete;
    BarePq& operator=(const BarePq&) = delete;

    /// Runs a statement without values and drops its rows.
    void exec(const char* sql) const;
    /// Runs a statement with its values bound as texts (nullptr binds NULL); the caller clears
    /// the result (PQclear).
    pg_result* query(const char* sql, std::initializer_list<const char*> values = {}) const;
    /// Prepares `sql` under `name` on the server, and runs it with texts as values.
    void prepare(const char* name, const char* sql, int values) const;
    pg_result* run(const char* name, int count, const char* const* values) const;

private:
    pg_result* checked(pg_result* result) const;

    pg_conn* m_conn = nullptr;
};
