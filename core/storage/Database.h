#pragma once

#include "core/storage/DatabaseKind.h"

#include <QSqlDatabase>
#include <QString>
#include <atomic>
#include <future>

/// The connection to the program's database: the local file Data/Data.mdb (an SQLite file), or,
/// when Data/Config.ini names the server kind, a PostgreSQL database shared by several workstations. One
/// connection per thread is kept open and reused, but nothing is cached and no transaction outlives the call
/// that opened it, so every read sees what another window or process wrote. A missing file is never created
/// here: opening it fails with a message naming the file.
class Database
{
public:
    /// The open connection for the current program folder; throws DatabaseError. With the server
    /// kind a failed connection names the server and what failed; it never falls back to the file.
    /// Inside a transaction it is the transaction's connection, even once the settings changed.
    static QSqlDatabase connection();
    /// The same as connection(), except that with the server kind, outside a transaction, an
    /// open connection is answered without asking the server which copy of the tables it has open
    /// (a round trip): `identityDue` is then true, and the caller sends serverIdentityStatement()
    /// along with its own statement and hands its answer to checkServerIdentity() before it uses
    /// any row of its own.
    static QSqlDatabase connectionForRead(bool* identityDue);
    /// The statement answering which copy of the tables the server has open (one row, one value).
    static const char* serverIdentityStatement();
    /// Throws DatabaseError, once, when the server's tables were restored since this thread last
    /// looked: `identity` is what serverIdentityStatement() answered.
    static void checkServerIdentity(const QString& identity);
    /// The kind of the program's database as Data/Config.ini names it; inside a transaction the
    /// kind of the transaction's connection.
    static DatabaseKind kind();
    /// A Chinese message for a failure of the engine, naming the file or the server.
    static QString describe(const QSqlError& error);
    /// Every failed statement ends here: a failure that lost the server connection lets that
    /// connection go, so the next call connects anew and work goes on once the server is back
    /// without restarting the program. Throws DatabaseError with describe().
    [[noreturn]] static void fail(const QSqlError& error);
    /// With the server kind: why the server database cannot be used (no connection, tables or
    /// columns missing), empty when it can.
    static QString serverProblem();
    /// Closes every connection of this thread (before the file is replaced, and in tests).
    static void closeAll();
    /// Throws DatabaseError naming the file and what is wrong when it is missing, not a
    /// database of this program (a table or column missing) or damaged (PRAGMA quick_check).
    static void checkFile(const QString& path);
    /// The problem of the file's tables and columns, empty when they are all there.
    static QString structureProblem(const QString& path);
    /// The problem the quick check finds in the file's pages, empty when it passes. A check given
    /// `stop` can be ended early: once `stop` is true, interruptPageChecks() ends it at once, and
    /// it answers that it was not done (the program is ending and must not wait for it).
    static QString pageProblem(const QString& path, const std::atomic_bool* stop = nullptr);
    /// Interrupts the checks given a `stop` that are running now.
    static void interruptPageChecks();
    /// What pageProblem() answers when it was stopped before it was done.
    static QString pageCheckStopped(const QString& path);

    /// Writes (transactions, ExecSql) wait for `check` and are refused with its problem when it
    /// found one: the start-up check of a large file runs in the background.
    static void holdWritesUntil(std::shared_future<QString> check);
    /// Waits for a pending start-up check; throws DatabaseError when it failed.
    static void requireChecked();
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
    /// Whether a transaction of this thread is open.
    static bool active();

private:
    QSqlDatabase m_db;
    bool m_done = false;
};
