/*
 * Maps the trimmed Kind value of the Connection section in the settings file to a DatabaseKind,
 * comparing names without regard to letter case.
 */
#include "core/common/DatabaseKind.h"

#include "core/common/AppError.h"
#include "core/common/IniHelper.h"

DatabaseKind ConfiguredDatabaseKind()
{
    const QString name = ReadIniString(kConnectionSection, kConnectionKindKey, QString()).trimmed();
    // A missing or blank value means the local database file, so a settings file without the key
    // still opens.
    if (name.isEmpty() || name.compare(kLocalKindName, Qt::CaseInsensitive) == 0)
        return DatabaseKind::Local;
    if (name.compare(kServerKindName, Qt::CaseInsensitive) == 0)
        return DatabaseKind::Server;
    // Any other name throws DatabaseError quoting it; no fallback is chosen.
    throw DatabaseError(QStringLiteral("配置文件 Data\\Config.ini 中的数据库类型 [Connection] Kind=%1 无效，"
                                       "应为 access（本机数据库文件）或 postgresql（数据库服务器）。")
                            .arg(name));
}
