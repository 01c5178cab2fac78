#include "core/storage/ServerSettings.h"

#include "core/common/AppError.h"
#include "core/settings/AppPaths.h"
#include "core/settings/IniHelper.h"
#include "core/storage/AdoHelper.h"

bool ServerSettings::parseDataSource(const QString& dataSource, QString* host, int* port)
{
    const QString text = dataSource.trimmed();
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    *host = text;
    if (colon < 0)
        return true;
    bool ok = false;
    const int number = text.mid(colon + 1).trimmed().toInt(&ok);
    if (!ok || number <= 0 || number > 65535)
        return false;
    *host = text.left(colon).trimmed();
    *port = number;
    return true;
}

ServerSettings ServerSettings::read()
{
    ServerSettings s;
    const QString dataSource = ReadIniString(kServerSection, QStringLiteral("DataSource"), QString());
    s.database = ReadIniString(kServerSection, QStringLiteral("Database"), QString()).trimmed();
    s.user = ReadIniString(kServerSection, QStringLiteral("UserID"), QString()).trimmed();
    const QString stored = ReadIniString(kServerSection, QStringLiteral("Password"), QString());
    const auto missing = [](const QString& key) {
        return DatabaseError(QStringLiteral("配置文件 %1 的 [postgresql] 部分缺少 %2，"
                                            "无法连接数据库服务器。")
                                 .arg(AppPaths::shown(AppPaths::configPath()), key));
    };
    if (dataSource.trimmed().isEmpty())
        throw missing(QStringLiteral("DataSource（服务器地址）"));
    if (!parseDataSource(dataSource, &s.host, &s.port))
        throw DatabaseError(
            QStringLiteral("配置文件 %1 中的服务器地址 DataSource=%2 无效：冒号后应为端口号。")
                .arg(AppPaths::shown(AppPaths::configPath()), dataSource));
    if (s.database.isEmpty())
        throw missing(QStringLiteral("Database（数据库名）"));
    if (s.user.isEmpty())
        throw missing(QStringLiteral("UserID（登录名）"));
    if (!stored.trimmed().isEmpty()) {
        s.password = DecipherPassword(stored);
        if (s.password.isEmpty())
            throw DatabaseError(QStringLiteral("配置文件 %1 中 [postgresql] 的 Password 无法解密，"
                                               "请用 receipts --encipher-password 重新生成。")
                                    .arg(AppPaths::shown(AppPaths::configPath())));
    }
    return s;
}

QString ServerSettings::displayName() const
{
    return QStringLiteral("数据库服务器 %1:%2 上的数据库 %3").arg(host).arg(port).arg(database);
}
