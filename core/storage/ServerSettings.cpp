/*
 * Reads the [postgresql] section of the settings file into a ServerSettings, checks it, and turns
 * it into three forms: the options string of Qt's PostgreSQL driver, environment variables for
 * PostgreSQL's programs, and a name for messages. sectionTexts keeps the section's raw keys in
 * static state behind a mutex and reads the file again only when the file's stamp changes, so
 * read() may be called for every statement. read() takes those texts and lets a named service
 * entry supply what the file leaves empty. It then checks the values and deciphers the password;
 * the other methods only read the filled struct.
 */
#include "core/storage/ServerSettings.h"

#include "core/common/AppError.h"
#include "core/settings/AppPaths.h"
#include "core/settings/IniHelper.h"
#include "core/storage/AdoHelper.h"
#include "core/storage/PasswordCipher.h"
#include "core/storage/PgServiceFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

QString configName()
{
    return AppPaths::shown(AppPaths::configPath());
}

// `what` is appended right after the section name, so each caller's text begins with the words
// that follow it.
DatabaseError settingError(const QString& what)
{
    return DatabaseError(QStringLiteral("配置文件 %1 的 [postgresql] 部分%2").arg(configName(), what));
}

/// A value as libpq reads it between single quotes.
QString quoted(const QString& value)
{
    // Backslashes must be doubled before quotes are escaped. Done the other way round, a'b would
    // become 'a\\'b', and libpq would read the value as ending after the a.
    QString text = value;
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

const QStringList& sslModes()
{
    // The only modes that read() and fillFromService accept; both compare them in lower case.
    static const QStringList modes = {QStringLiteral("disable"),   QStringLiteral("allow"),
                                      QStringLiteral("prefer"),    QStringLiteral("require"),
                                      QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
    return modes;
}

/// The section's keys as the settings file holds them (trimmed, the password as stored), and the
/// key of the password's cipher.
struct SectionTexts
{
    QString dataSource, database, user, service, sslMode, sslCert, sslKey, sslRootCert, password, cipherKey;
};

SectionTexts readSection()
{
    // A missing key gives an empty string. Password is kept untrimmed here and is trimmed only for
    // the emptiness test in read().
    const auto text = [](const char* key) {
        return ReadIniString(kServerSection, QString::fromLatin1(key), QString()).trimmed();
    };
    return {text("DataSource"),
            text("Database"),
            text("UserID"),
            text("Service"),
            text("SSLMode"),
            text("SSLCert"),
            text("SSLKey"),
            text("SSLRootCert"),
            ReadIniString(kServerSection, QStringLiteral("Password"), QString()),
            PasswordCipherKey()};
}

/// Which copy of the settings file is there: a write puts a new file in its place (another file
/// number), and its time and size change too. Empty when there is none.
QByteArray fileStamp(const QString& path)
{
#ifdef Q_OS_UNIX
    // The stamp joins device, inode, modification time to the nanosecond, and size. A file
    // replaced in the same second with the same size still gets a new stamp because its inode
    // differs.
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return QByteArray::number(quint64(info.st_dev)) + ':' + QByteArray::number(quint64(info.st_ino)) + ':' +
           QByteArray::number(qint64(info.st_mtim.tv_sec)) + '.' +
           QByteArray::number(qint64(info.st_mtim.tv_nsec)) + ':' + QByteArray::number(qint64(info.st_size));
#else
    // Here only the time in milliseconds and the size make the stamp, so a rewrite in the same
    // millisecond with the same size gives the same stamp.
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return QByteArray::number(info.lastModified().toMSecsSinceEpoch()) + ':' +
           QByteArray::number(info.size());
#endif
}

/// The section's keys, read from the file again only when it changed: every statement on the
/// server asks for them, and a look at the file costs far less than reading it ten times.
SectionTexts sectionTexts()
{
    // A missing file gives an empty stamp, which is never kept, so every call then reads the file
    // again. seenPath is compared too, so a different configuration path always reads anew.
    static QMutex mutex;
    static QString seenPath;
    static QByteArray seenStamp;
    static SectionTexts seen;
    const QString path = AppPaths::configPath();
    const QByteArray stamp = fileStamp(path);
    {
        QMutexLocker lock(&mutex);
        if (!stamp.isEmpty() && seenPath == path && seenStamp == stamp)
            return seen;
    }
    // The file is read outside the lock, so two threads may read it at once; each then stores the
    // same texts.
    const SectionTexts texts = readSection();
    // Kept only when the file did not change while it was read.
    if (!stamp.isEmpty() && fileStamp(path) == stamp) {
        QMutexLocker lock(&mutex);
        seenPath = path;
        seenStamp = stamp;
        seen = texts;
    }
    return texts;
}

/// What the service entry gives and Config.ini leaves out: the program then connects, dumps and
/// names the server as psql "service=…" does (a port only there would else give way to 5432).
void fillFromService(ServerSettings& s, bool hostFromService, bool sslModeFromService)
{
    // The host is taken from the entry, even an empty one, only when DataSource was empty. The
    // port is taken only when it lies between 1 and 65535; otherwise 5432 stays. The database and
    // user fill only the fields the file left empty, and sslmode applies only when SSLMode is
    // empty and the entry names one of the six modes.
    const QHash<QString, QString> entry = PgServiceFile::lookup(s.service);
    if (hostFromService) {
        s.host = entry.value(QStringLiteral("host"));
        bool ok = false;
        const int port = entry.value(QStringLiteral("port")).toInt(&ok);
        if (ok && port > 0 && port <= 65535)
            s.port = port;
    }
    if (s.database.isEmpty())
        s.database = entry.value(QStringLiteral("dbname"));
    if (s.user.isEmpty())
        s.user = entry.value(QStringLiteral("user"));
    const QString mode = entry.value(QStringLiteral("sslmode")).toLower();
    if (sslModeFromService && sslModes().contains(mode))
        s.sslMode = mode;
}

} // namespace

bool ServerSettings::parseDataSource(const QString& dataSource, QString* host, int* port)
{
    const QString text = dataSource.trimmed();
    // The last colon splits the text: "localhost:5433" gives host localhost and port 5433. Without
    // a colon, the whole trimmed text is the host and *port keeps its value. On a bad port, *host
    // holds the whole text when false is returned.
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
    const SectionTexts texts = sectionTexts();
    const QString dataSource = texts.dataSource;
    s.database = texts.database;
    s.user = texts.user;
    s.service = texts.service;
    const QString mode = texts.sslMode;
    s.sslCert = texts.sslCert;
    s.sslKey = texts.sslKey;
    s.sslRootCert = texts.sslRootCert;
    const QString stored = texts.password;
    const auto missing = [](const QString& key) {
        return settingError(QStringLiteral("缺少 %1，无法连接数据库服务器。").arg(key));
    };
    // A service entry may name the server, the database and the login itself.
    const bool fromService = !s.service.isEmpty();
    if (dataSource.isEmpty() && !fromService)
        throw missing(QStringLiteral("DataSource（服务器地址）"));
    if (!dataSource.isEmpty() && !parseDataSource(dataSource, &s.host, &s.port))
        throw settingError(
            QStringLiteral("中的服务器地址 DataSource=%1 无效：冒号后应为端口号。").arg(dataSource));
    if (fromService)
        fillFromService(s, dataSource.isEmpty(), mode.isEmpty());
    if (s.database.isEmpty() && !fromService)
        throw missing(QStringLiteral("Database（数据库名）"));
    if (s.user.isEmpty() && !fromService)
        throw missing(QStringLiteral("UserID（登录名）"));
    // The file's mode is applied after fillFromService, so it wins over the entry's. It is matched
    // in any case and stored in lower case: "Require" becomes "require".
    if (!mode.isEmpty()) {
        if (!sslModes().contains(mode.toLower()))
            throw settingError(QStringLiteral("中的 SSLMode=%1 无效，应为 %2 之一。")
                                   .arg(mode, sslModes().join(QStringLiteral("、"))));
        s.sslMode = mode.toLower();
    }
    // connectOptions separates its options with ';', so a semicolon inside one of these values
    // would split it.
    for (const QString& value : {s.service, s.sslCert, s.sslKey, s.sslRootCert}) {
        if (value.contains(QLatin1Char(';')))
            throw settingError(QStringLiteral("中的值“%1”含有分号，无法使用。").arg(value));
    }
    if (!stored.trimmed().isEmpty()) {
        s.password = DecryptString(stored, texts.cipherKey);
        // An empty result from DecryptString counts as failure, so a Password that deciphers to
        // empty text also throws.
        if (s.password.isEmpty())
            throw settingError(
                QStringLiteral("的 Password 无法解密，请用 receipts --encipher-password 重新生成，"
                               "或把它留空，改用 PostgreSQL 自己的密码文件（见说明文件）。"));
    }
    return s;
}

QString ServerSettings::connectOptions() const
{
    // The timeout, the application name and sslmode are always present. The others appear only
    // when set, for example
    // "connect_timeout=10;application_name=receipts;sslmode=require;service='shop'".
    QStringList options = {QStringLiteral("connect_timeout=10"), QStringLiteral("application_name=receipts"),
                           QStringLiteral("sslmode=") + sslMode};
    const auto add = [&options](const char* key, const QString& value) {
        if (!value.isEmpty())
            options.append(QString::fromLatin1(key) + QLatin1Char('=') + quoted(value));
    };
    add("service", service);
    add("sslcert", sslCert);
    add("sslkey", sslKey);
    add("sslrootcert", sslRootCert);
    return options.join(QLatin1Char(';'));
}

QStringList ServerSettings::environment() const
{
    // PGSSLMODE always comes first, since sslMode always has a value.
    QStringList variables = {QStringLiteral("PGSSLMODE"), sslMode};
    const auto add = [&variables](const char* name, const QString& value) {
        if (!value.isEmpty())
            variables << QString::fromLatin1(name) << value;
    };
    add("PGSERVICE", service);
    add("PGSSLCERT", sslCert);
    add("PGSSLKEY", sslKey);
    add("PGSSLROOTCERT", sslRootCert);
    return variables;
}

QString ServerSettings::displayName() const
{
    // When no host is known, the service name stands where host:port would be, and it also stands
    // in for an empty database name.
    const QString where = host.isEmpty() ? QStringLiteral("（服务 %1）").arg(service)
                                         : QStringLiteral(" %1:%2").arg(host).arg(port);
    return QStringLiteral("数据库服务器%1 上的数据库 %2").arg(where, database.isEmpty() ? service : database);
}
