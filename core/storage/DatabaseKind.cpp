#include "core/storage/DatabaseKind.h"

#include "core/common/AppError.h"
#include "core/settings/AppPaths.h"
#include "core/settings/IniHelper.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMutex>

namespace {

DatabaseKind readKind()
{
    const QString name = ReadIniString(kConnectionSection, kConnectionKindKey, QString()).trimmed();
    if (name.isEmpty() || name.compare(kLocalKindName, Qt::CaseInsensitive) == 0)
        return DatabaseKind::Local;
    if (name.compare(kServerKindName, Qt::CaseInsensitive) == 0)
        return DatabaseKind::Server;
    throw DatabaseError(QStringLiteral("配置文件 %1 中的数据库类型 [Connection] Kind=%2 无效，"
                                       "应为 access（本机数据库文件）或 postgresql（数据库服务器）。")
                            .arg(AppPaths::shown(AppPaths::configPath()), name));
}

/// The settings file as last read: every statement asks for the kind, and a look at the file's
/// time and size costs far less than reading it.
struct Seen
{
    QString path;
    QDateTime modified;
    qint64 size = -1;
    DatabaseKind kind = DatabaseKind::Local;
};

} // namespace

DatabaseKind ConfiguredDatabaseKind()
{
    static QMutex mutex;
    static Seen seen;
    const QString path = AppPaths::configPath();
    const QFileInfo info(path);
    const QDateTime modified = info.exists() ? info.lastModified() : QDateTime();
    const qint64 size = info.exists() ? info.size() : -1;
    {
        QMutexLocker lock(&mutex);
        if (seen.path == path && seen.modified == modified && seen.size == size && modified.isValid())
            return seen.kind;
    }
    const DatabaseKind kind = readKind(); // throws for an unknown name: nothing is remembered then
    QMutexLocker lock(&mutex);
    seen = {path, modified, size, kind};
    return kind;
}
