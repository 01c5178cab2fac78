#pragma once

#include <QSqlDatabase>

/// Keeps a failed statement from ending the transaction around it. The server refuses every
/// further statement of a transaction after one failed, even the freeing of the failed one; the
/// local file does not. Inside a transaction on the server this sets a savepoint, and returns to
/// it when the statement is not kept, so both kinds behave alike and the caller decides.
/// Declare it after the QSqlQuery it guards: it must return before the query is freed.
class StatementSavepoint
{
public:
    explicit StatementSavepoint(const QSqlDatabase& db);
    ~StatementSavepoint();
    StatementSavepoint(const StatementSavepoint&) = delete;
    StatementSavepoint& operator=(const StatementSavepoint&) = delete;

    /// The statement worked: its changes stay part of the transaction.
    void keep();
    /// The statement failed: back to the savepoint now, so the transaction serves again.
    void undo();

private:
    QSqlDatabase m_db;
    bool m_set = false;
};
