#pragma once

#include <QSqlDatabase>
#include <QString>

/// The connection to Data/Data.mdb (an SQLite file). One connection per thread is kept open
/// and reused, but nothing is cached and no transaction outlives the call that opened it,
/// so every read sees what another window or process wrote. A missing file is never created
/// here: opening it fails with a message naming the file.
class Database
{
public:
    /// The open connection for the current program folder; throws DatabaseError.
    static QSqlDatabase connection();
    /// Closes every connection of this thread (before the file is replaced, and in tests).
    static void closeAll();
    /// Throws DatabaseError naming the file when it is missing or not a database.
    static void checkFile(const QString& path);
};

/// Runs the statements made while it lives in one transaction: commit() keeps them, leaving
/// the scope without commit (an error, an exception) undoes them all.
class Transaction
{
public:
    Transaction();
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    QSqlDatabase m_db;
    bool m_done = false;
};
