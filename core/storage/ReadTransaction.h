#pragma once

#include <QSqlDatabase>

/// A short read transaction on the local file: the reads made while it lives take the file's shared
/// lock once, instead of each taking it, looking for a journal left by a crash and letting it go.
/// Other copies of the program wait to write while it lives (a writer waits for the lock, up to
/// its busy time), so it is kept around a few reads, never around a wait for the operator.
/// It does nothing on the server, inside a transaction of this thread, or when it cannot begin:
/// the reads then run each on its own, as they would without it.
class ReadTransaction
{
public:
    ReadTransaction();
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    QSqlDatabase m_db;
    bool m_open = false;
};
