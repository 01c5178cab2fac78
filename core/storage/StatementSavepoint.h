#pragma once

#include <QByteArray>
#include <QSqlDatabase>

/// Keeps a failed statement from ending the transaction around it. The server refuses every
/// further statement of a transaction after one failed, even the freeing of the failed one; the
/// local file does not. Inside a transaction on the server this sets a savepoint, and returns to
/// it when the statement is not kept, so both kinds behave alike and the caller decides.
/// Declare it after the QSqlQuery it guards: it must return before the query is freed.
class StatementSavepoint
{
public:
    enum class Setting
    {
        Now,
        WithStatement ///< the statement's first run sends it ahead of itself (one round trip for both)
    };

    explicit StatementSavepoint(const QSqlDatabase& db, Setting setting = Setting::Now);
    ~StatementSavepoint();
    StatementSavepoint(const StatementSavepoint&) = delete;
    StatementSavepoint& operator=(const StatementSavepoint&) = delete;

    /// The statement that sets the savepoint while it is still to be sent with the statement;
    /// empty once set or when none is needed.
    QByteArray pending() const;
    /// The statement's run sent pending() and the server set the savepoint.
    void setByStatement();
    /// The statement worked: its changes stay part of the transaction.
    void keep();
    /// The statement failed: back to the savepoint now, so the transaction serves again.
    void undo();

private:
    QSqlDatabase m_db;
    bool m_pending = false;
    bool m_set = false;
};
