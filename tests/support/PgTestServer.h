#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

/// A throwaway PostgreSQL server for the tests of one test program: a cluster made with initdb in
/// a temporary folder, listening on a Unix socket in that folder only (no TCP), started on first
/// use and stopped, with its folder removed, when the program ends. Started as the `postgres`
/// user when the tests run as root (initdb refuses root). Every test case or fixture takes a
/// fresh database, copied from a template that holds the schema and the delivered rows.
class PgTestServer
{
public:
    /// The running server; starts it on first use. Throws std::runtime_error with a message
    /// saying what is missing or what failed (no PostgreSQL programs, initdb or pg_ctl failing).
    static PgTestServer& instance();

    /// The folder of the Unix socket: the DataSource of the [postgresql] section.
    QString socketFolder() const { return m_folder; }
    int port() const { return 5432; }
    /// The superuser, signed in without a password over the socket.
    static QString superUser() { return QStringLiteral("postgres"); }

    /// A new database with the program's tables and delivered rows; answers its name.
    QString createDatabase();
    /// A new empty database (no tables), for tests of the schema itself; answers its name.
    QString createEmptyDatabase();
    /// A login role that must give its password (scram-sha-256); it owns nothing.
    void createRole(const QString& name, const QString& password);
    /// Runs statements as the superuser in `database`; throws std::runtime_error on failure.
    void exec(const QString& database, const QStringList& statements);

    /// Stops the server now (the fault tests' "server gone"), or starts it again in the same folder.
    void stop();
    void start();

    /// Stops the server and removes its folder; done by itself when the program ends.
    void shutDown();

    ~PgTestServer();
    PgTestServer(const PgTestServer&) = delete;
    PgTestServer& operator=(const PgTestServer&) = delete;

private:
    PgTestServer();
    void initCluster();
    void makeTemplate();
    /// Stops the servers of earlier runs that ended without stopping theirs (a crash, an abort)
    /// and removes their folders: each folder names the process that started its server.
    void stopLeftovers() const;
    /// Runs a PostgreSQL program (as `postgres` when we are root); throws with its output on failure.
    void runTool(const QString& tool, const QStringList& arguments) const;

    QString m_bin;
    QString m_folder;
    bool m_running = false;
    int m_databases = 0;
};
