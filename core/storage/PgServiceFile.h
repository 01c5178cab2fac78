#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

/// An entry of PostgreSQL's connection service file, found where libpq finds it: the file
/// PGSERVICEFILE names, else ~/.pg_service.conf; when the entry is not there, the system's
/// pg_service.conf (in PGSYSCONFDIR, else /etc/postgresql-common). The program passes the service
/// on to libpq and reads the entry only to know what it gives: host, port, dbname, user, sslmode.
class PgServiceFile
{
public:
    /// The keys of the entry `service` (key names lower-case, values as written); empty when no
    /// service file holds it.
    static QHash<QString, QString> lookup(const QString& service);
    /// The keys of the entry `service` in the text of one service file; `found` says whether the
    /// file has the entry at all.
    static QHash<QString, QString> parse(const QByteArray& text, const QString& service, bool* found);

private:
    static QHash<QString, QString> readEntry(const QString& service);
};
