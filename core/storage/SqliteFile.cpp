/*
 * Prepares Qt's SQLite connections and works beneath them. uri and configure name the file and set
 * its options before it opens. engineOf reaches the raw sqlite3 handle, and bindValue binds values
 * on it as the driver does.
 */
#include "core/storage/SqliteFile.h"

#include <QSqlDriver>
#include <QUrl>
#include <sqlite3.h>

namespace SqliteFile {

QString uri(const QString& path, Access access)
{
    // mode=rw and mode=ro open only an existing file; neither creates one.
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) +
           (access == Access::ReadWrite ? QStringLiteral("?mode=rw") : QStringLiteral("?mode=ro"));
}

void configure(QSqlDatabase& db, const QString& path, Access access, Locks locks)
{
    db.setDatabaseName(uri(path, access));
    QString options = QStringLiteral("QSQLITE_OPEN_URI");
    if (access == Access::ReadOnly)
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    // The timeout is in milliseconds. Read-only and waiting together give
    // "QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=10000".
    if (locks == Locks::Wait)
        options += QStringLiteral(";QSQLITE_BUSY_TIMEOUT=10000");
    db.setConnectOptions(options);
}

bool isEngineConnection(const QSqlDatabase& db)
{
    return db.driver() && qstrcmp(db.driver()->handle().typeName(), "sqlite3*") == 0;
}

sqlite3* engineOf(const QSqlDatabase& db)
{
    if (!isEngineConnection(db))
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // The variant stores the sqlite3 pointer itself, and the type-name check above is what lets
    // constData be read as one.
    return *static_cast<sqlite3* const*>(handle.constData());
}

int bindValue(sqlite3_stmt* stmt, int marker, const QVariant& value)
{
    // A variant holding a null QString is not itself null, so it is tested separately.
    const bool nullText = value.typeId() == QMetaType::QString && value.toString().isNull();
    if (value.isNull() || nullText)
        return sqlite3_bind_null(stmt, marker);
    switch (value.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // SQLITE_TRANSIENT makes the engine copy the bytes, because the local array is freed on
        // return.
        return sqlite3_bind_blob(stmt, marker, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return sqlite3_bind_int64(stmt, marker, value.toLongLong());
    case QMetaType::Double:
        return sqlite3_bind_double(stmt, marker, value.toDouble());
    default: {
        const QByteArray utf8 = value.toString().toUtf8();
        return sqlite3_bind_text(stmt, marker, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    }
}

} // namespace SqliteFile
