#pragma once

#include <QString>

/// The [postgresql] section of Data/Config.ini: DataSource (a host name, or the folder of the
/// server's Unix socket, optionally followed by ":port"), Database, UserID and the enciphered
/// Password, deciphered with DecryptString and the fixed key.
struct ServerSettings
{
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString password;

    /// Reads the section; throws DatabaseError when a key is missing or the port is not a number.
    static ServerSettings read();
    /// Splits "host:port" (the port optional); false when the port is not a number.
    static bool parseDataSource(const QString& dataSource, QString* host, int* port);

    /// How messages name the server: "数据库服务器 host:port 上的数据库 name".
    QString displayName() const;
};

inline const QString kServerSection = QStringLiteral("postgresql");
