#pragma once

#include "core/storage/StatementRunner.h"

#include <QString>
#include <QVariantList>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

/// One insert or update statement run for many rows of values inside the running transaction, as
/// an import writes thousands of rows: under SQLite straight on the engine (the Qt driver names
/// every positional marker anew for each value it binds, which costs more than the insert itself),
/// on a server through StatementRunner. Every value is bound to a '?' marker in order; a text
/// holding NUL is refused, a null text binds NULL. Failures throw DatabaseError through
/// Database::fail, with the engine's own message.
class RowWriter
{
public:
    /// Prepares `sql`; throws DatabaseError.
    explicit RowWriter(const QString& sql);
    ~RowWriter();
    RowWriter(const RowWriter&) = delete;
    RowWriter& operator=(const RowWriter&) = delete;

    /// Runs the statement once with these values; throws DatabaseError.
    void run(const QVariantList& values);
    /// The statement worked: its changes stay part of the transaction.
    void keep();

private:
    [[noreturn]] void fail(int code) const;

    std::optional<StatementRunner> m_server;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
};
