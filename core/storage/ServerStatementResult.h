#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlResult>
#include <QString>
#include <memory>

class QSqlQuery;
struct pg_conn;
struct pg_result;

/// A statement on the server straight through libpq, under the Qt driver's own connection, behind
/// QSqlQuery: each run is one round trip (the driver takes three: prepare, execute, free). The
/// first run sends the statement with its values; a second run prepares it under a name of its
/// own in the same round trip, and every later run only executes it. Values are bound and read as
/// the driver binds and reads them, and failures are worded as the driver words them. Should the
/// driver still be reading another result on the connection, the run goes through the driver.
class ServerStatementResult final : public QSqlResult
{
public:
    /// A result for `db`, a server connection (its driver's handle is libpq's connection).
    explicit ServerStatementResult(const QSqlDatabase& db);
    ~ServerStatementResult() override;
    ServerStatementResult(const ServerStatementResult&) = delete;
    ServerStatementResult& operator=(const ServerStatementResult&) = delete;

    /// Whether the handle of `db`'s driver is libpq's connection.
    static bool runsOn(const QSqlDatabase& db);

    /// Takes `sql` as QSqlQuery::prepare() would, without its search for named markers (":name"):
    /// the program binds every value to a '?', and the search costs as much as a run.
    void setStatement(const QString& sql);
    /// The values of the next runs, in the order of their markers: bound here rather than through
    /// QSqlQuery::bindValue(), which costs more than the run's own work (values bound through
    /// QSqlQuery are taken when none are given here).
    void setValues(const QVariantList& values) { m_values = values; }
    /// `sql` (no values, no rows) goes ahead of the statement's next run, in the same round trip;
    /// the statement runs only when it worked.
    void sendFirst(const QByteArray& sql) { m_first = sql; }
    /// Whether the statement given to sendFirst() ran.
    bool sentFirst() const { return m_firstRan; }

protected:
    QVariant data(int column) override;
    bool isNull(int column) override;
    bool reset(const QString& sql) override;
    bool fetch(int row) override;
    bool fetchFirst() override;
    bool fetchLast() override;
    bool fetchNext() override;
    int size() override;
    int numRowsAffected() override;
    QSqlRecord record() const override;
    QVariant lastInsertId() const override;
    bool prepare(const QString& sql) override;
    bool exec() override;

private:
    pg_conn* connection() const;
    void clearResult();
    bool execByDriver();
    bool execOnServer(pg_conn* pg);
    /// Whether the named statement is prepared on this connection.
    bool preparedOn(pg_conn* pg) const;
    void freePrepared();
    bool failed(pg_conn* pg, pg_result* result, const char* what);

    QSqlDatabase m_db;
    QString m_sql;
    QByteArray m_numbered;
    QVariantList m_values;
    int m_runs = 0;

    QByteArray m_name; ///< the statement's name on the server once prepared
    pg_conn* m_preparedConnection = nullptr;
    int m_preparedBackend = 0;

    pg_result* m_result = nullptr;
    std::unique_ptr<QSqlQuery> m_driverQuery; ///< the run the driver made

    QByteArray m_first;
    bool m_firstRan = false;
};
