/*
 * Finds a named entry of PostgreSQL's service file and returns its keys. lookup checks a cache
 * keyed on the service name and on the path, modification time and size of both files. On a miss,
 * readEntry tries the user file and then the system file, and parse scans one file's text for the
 * bracketed section. The cache is a set of function-local statics behind a mutex, so all callers
 * share the one remembered entry.
 */
#include "core/storage/PgServiceFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMutex>

namespace {

/// A service file is a few lines long; anything far larger is not one.
constexpr qint64 kLargestServiceFile = 1024 * 1024;

QByteArray fileText(const QString& path, bool* readable)
{
    QFile file(path);
    *readable = file.size() <= kLargestServiceFile && file.open(QIODevice::ReadOnly);
    return *readable ? file.read(kLargestServiceFile) : QByteArray();
}

QString userServiceFile()
{
    const QString named = qEnvironmentVariable("PGSERVICEFILE");
    return named.isEmpty() ? QDir::homePath() + QStringLiteral("/.pg_service.conf") : named;
}

QString systemServiceFile()
{
    const QString folder = qEnvironmentVariable("PGSYSCONFDIR");
    return (folder.isEmpty() ? QStringLiteral("/etc/postgresql-common") : folder) +
           QStringLiteral("/pg_service.conf");
}

QString stampOf(const QString& path)
{
    const QFileInfo info(path);
    // Gives "path:msecs:size" for an existing file and "path:" for a missing one, so creating,
    // editing or deleting either file changes the cache key.
    return path + QLatin1Char(':') +
           (info.exists() ? QString::number(info.lastModified().toMSecsSinceEpoch()) + QLatin1Char(':') +
                                QString::number(info.size())
                          : QString());
}

} // namespace

QHash<QString, QString> PgServiceFile::parse(const QByteArray& text, const QString& service, bool* found)
{
    QHash<QString, QString> keys;
    *found = false;
    bool inEntry = false;
    const QList<QByteArray> lines = text.split('\n');
    for (const QByteArray& raw : lines) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // Once the entry has been read, a later section with the same name is not merged in.
            if (*found)
                break; // libpq reads the first entry of that name only
            // The section name must match the service exactly, case included.
            inEntry = line.mid(1, line.size() - 2) == service;
            *found = inEntry;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Skips lines outside the wanted section and lines with no '=' or with '=' as the first
        // character.
        if (!inEntry || equals <= 0)
            continue;
        // Splits at the first '=', so a value may itself contain '='; a repeated key keeps its
        // last value.
        keys.insert(line.left(equals).trimmed().toLower(), line.mid(equals + 1).trimmed());
    }
    return keys;
}

QHash<QString, QString> PgServiceFile::lookup(const QString& service)
{
    if (service.isEmpty())
        return {};
    // Every statement asks for the settings: the files are read again only when they changed.
    static QMutex mutex;
    static QString seenKey;
    static QHash<QString, QString> seen;
    const QString key = service + QLatin1Char('\n') + stampOf(userServiceFile()) + QLatin1Char('\n') +
                        stampOf(systemServiceFile());
    {
        QMutexLocker lock(&mutex);
        if (key == seenKey)
            return seen;
    }
    // The files are read outside the lock, so two callers that miss together may both read them;
    // whichever stores last sets the cache.
    const QHash<QString, QString> keys = readEntry(service);
    QMutexLocker lock(&mutex);
    seenKey = key;
    seen = keys;
    return keys;
}

QHash<QString, QString> PgServiceFile::readEntry(const QString& service)
{
    for (const QString& path : {userServiceFile(), systemServiceFile()}) {
        bool readable = false;
        const QByteArray text = fileText(path, &readable);
        if (!readable)
            continue;
        bool found = false;
        const QHash<QString, QString> keys = parse(text, service, &found);
        // A readable file without the entry falls through to the system file.
        if (found)
            return keys;
    }
    return {};
}
