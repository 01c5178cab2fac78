#pragma once

#include <QString>

/// The [postgresql] section of Data/Config.ini: DataSource (a host name, or the folder of the
/// server's Unix socket, optionally followed by ":port"), Database, UserID and Password.
///
/// Password may be empty: the password then comes from PostgreSQL's own sources, as for psql (the
/// user's ~/.pgpass or the file PGPASSFILE names, or no password at all with peer or certificate
/// login), so none is kept in Config.ini. An enciphered Password (receipts --encipher-password)
/// keeps working. Service names an entry of the PostgreSQL service file (~/.pg_service.conf or
/// PGSERVICEFILE) that may give server, database and login name itself. SSLMode (default prefer;
/// verify-full checks the server's certificate and name), SSLCert, SSLKey and SSLRootCert are
/// PostgreSQL's sslmode, sslcert, sslkey and sslrootcert.
struct ServerSettings
{
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString password;
    QString service;
    QString sslMode = QStringLiteral("prefer");
    QString sslCert;
    QString sslKey;
    QString sslRootCert;

    /// Reads the section; throws DatabaseError when a key is missing (DataSource, Database and
    /// UserID unless a Service is named), the port is not a number, SSLMode is not one of
    /// PostgreSQL's modes or a value cannot be passed on.
    static ServerSettings read();
    /// Splits "host:port" (the port optional); false when the port is not a number.
    static bool parseDataSource(const QString& dataSource, QString* host, int* port);

    /// The connection options after host, port, database, user and password, in the form of
    /// Qt's PostgreSQL driver ("key='value';…").
    QString connectOptions() const;
    /// The same settings as environment variables of PostgreSQL's programs (PGSERVICE,
    /// PGSSLMODE …), name and value in turn.
    QStringList environment() const;

    /// How messages name the server: "数据库服务器 host:port 上的数据库 name".
    QString displayName() const;
};

inline const QString kServerSection = QStringLiteral("postgresql");
