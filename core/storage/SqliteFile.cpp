#include "core/storage/SqliteFile.h"

#include <QUrl>

namespace SqliteFile {

QString uri(const QString& path, Access access)
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) +
           (access == Access::ReadWrite ? QStringLiteral("?mode=rw") : QStringLiteral("?mode=ro"));
}

void configure(QSqlDatabase& db, const QString& path, Access access, Locks locks)
{
    db.setDatabaseName(uri(path, access));
    QString options = QStringLiteral("QSQLITE_OPEN_URI");
    if (access == Access::ReadOnly)
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    if (locks == Locks::Wait)
        options += QStringLiteral(";QSQLITE_BUSY_TIMEOUT=10000");
    db.setConnectOptions(options);
}

} // namespace SqliteFile
