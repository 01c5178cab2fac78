/*
 * Carries each database request from a Statement to its rows or row count. run() refuses every
 * kind but kAccess, RunQuery executes the statement through StatementRunner, and QueryRunner::fill
 * copies the field names and all rows into a ResultSet. The public helpers wrap these steps in try
 * blocks. They pass any std::exception to ErrorReport with their own name and with the class and
 * message that classOf and messageOf work out, then return an empty or false result. GetConnString
 * builds each kind's connection text from Data/Config.ini, passing stored server passwords through
 * DecipherPassword first.
 */
#include "core/storage/AdoHelper.h"

#include "core/common/AppError.h"
#include "core/common/Dialogs.h"
#include "core/settings/AppPaths.h"
#include "core/settings/IniHelper.h"
#include "core/storage/BoundTexts.h"
#include "core/storage/Database.h"
#include "core/storage/DatabaseErrorText.h"
#include "core/storage/DatabaseKind.h"
#include "core/storage/PasswordCipher.h"
#include "core/storage/StatementRunner.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

/// The built-in default of the file password; a site may override it in Data/Config.ini.
QString accessPassword()
{
    return ReadIniString(kConnectionSection, QStringLiteral("AccessPassword"), QStringLiteral("mvo&tkb"));
}

/// Runs one statement on the connection of the given kind; throws DatabaseError.
QSqlQuery run(const Statement& sql, const QString& kind)
{
    // The comparison is exact, so only the text kAccess passes. A server kind or a differently
    // cased name is refused here, and the message shows the connection text GetConnString gives
    // for it, which is empty for an unknown kind.
    if (kind != kAccess)
        throw DatabaseError(
            QStringLiteral("不支持的数据库类型“%1”：连接字符串为“%2”。").arg(kind, GetConnString(kind)));
    return RunQuery(sql);
}

} // namespace

void RefuseNulTexts(const QVariantList& values)
{
    for (const QVariant& v : values) {
        // Only values held as QString are checked; numbers, dates, null variants and byte arrays
        // pass untouched.
        if (v.typeId() != QMetaType::QString)
            continue;
        const QString& text = *static_cast<const QString*>(v.constData());
        if (!text.contains(QChar(0)))
            continue;
        // At most the first 20 characters go into the message, with each NUL turned into a visible
        // symbol. For example, a 25-character text shows 20 characters followed by an ellipsis,
        // while a 12-character one is shown whole.
        QString shown = text.left(20);
        shown.replace(QChar(0), QStringLiteral("␀"));
        throw DatabaseError(QStringLiteral("文本“%1%2”中含有空字符（NUL，编码为 0 的控制字符），无法保存。"
                                           "请删除该字符后再试。")
                                .arg(shown, text.size() > 20 ? QStringLiteral("…") : QString()));
    }
}

QSqlQuery RunQuery(const Statement& sql)
{
    // Any DatabaseError from the runner passes straight to the caller; the helpers below are the
    // ones that catch and report it.
    StatementRunner runner(sql.text());
    runner.run(sql.values());
    runner.keep();
    return runner.takeQuery();
}

namespace {

QString classOf(const std::exception& e)
{
    // AppError subclasses report their own class name and message. Any other std::exception is
    // reported under the generic name, with its what() text read as UTF-8.
    if (auto* app = dynamic_cast<const AppError*>(&e))
        return app->className();
    return QStringLiteral("std::exception");
}

QString messageOf(const std::exception& e)
{
    if (auto* app = dynamic_cast<const AppError*>(&e))
        return app->message();
    return QString::fromUtf8(e.what());
}

} // namespace

class QueryRunner
{
public:
    static void fill(ResultSet& rs, QSqlQuery& query)
    {
        // Field names are taken from the record before stepping, so the column count used for
        // every row is fixed up front.
        const QSqlRecord record = query.record();
        QStringList fields;
        fields.reserve(record.count());
        for (int i = 0; i < record.count(); ++i)
            fields.append(record.fieldName(i));
        QList<QVariantList> rows;
        const int columns = int(fields.size());
        while (query.next()) {
            QVariantList row;
            row.reserve(columns);
            for (int i = 0; i < columns; ++i)
                row.append(query.value(i));
            rows.append(std::move(row));
        }
        // next() returns false both at the end and on a read error, so lastError is checked after
        // the loop. On an error Database::fail throws, and rs is never opened with the partial
        // rows.
        if (query.lastError().isValid())
            Database::fail(query.lastError());
        rs.open(std::move(fields), std::move(rows));
    }
};

void ReadAllRows(ResultSet& rs, QSqlQuery& query)
{
    QueryRunner::fill(rs, query);
}

QString AsciiLower(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        // Only A to Z move, by the distance to a to z; for example "ÄBc" becomes "Äbc".
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return out;
}

QString GetConnString(const QString& kind)
{
    if (kind == kAccess) {
        // The file kind needs no ini section. The path comes from AppPaths with native separators,
        // and the password is quoted inside the text.
        return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") +
               QDir::toNativeSeparators(AppPaths::databasePath()) +
               QStringLiteral(";Persist Security Info=False;Jet OLEDB:Database Password=\"") +
               accessPassword() + QStringLiteral("\";");
    }
    QString result;
    try {
        // Server kinds are matched without regard to case, because the kind is lowered both to
        // name the ini section and to pick the branch. An unmatched kind leaves result empty.
        const QString section = kind.toLower();
        const QString server = ReadIniString(section, QStringLiteral("DataSource"), QString());
        const QString database = ReadIniString(section, QStringLiteral("Database"), QString());
        const QString user = ReadIniString(section, QStringLiteral("UserID"), QString());
        const QString stored = ReadIniString(section, QStringLiteral("Password"), QString());
        // If reading or deciphering throws, the report is shown and an empty text is returned,
        // because result is assigned only after every value has been read.
        const QString password = DecipherPassword(stored);
        if (section == QLatin1String("mssql")) {
            result = QStringLiteral("Provider= SQLOLEDB.1; PassWord = ") + password +
                     QStringLiteral(";Persist Security Info = True; User ID = ") + user +
                     QStringLiteral("; Initial Catalog = ") + database + QStringLiteral("; Data Source = ") +
                     server + QStringLiteral(";");
        } else if (section == QLatin1String("sybase_oledb")) {
            result = QStringLiteral("Provider=Sybase.ASEOLEDBProvider;Data Source=") + server +
                     QStringLiteral(";Password=") + password + QStringLiteral(";User ID=") + user +
                     QStringLiteral(";Connect Timeout=60;");
        } else if (section == QLatin1String("sybase_odbc")) {
            result = QStringLiteral("prodiver={Sybase ASE ODBC Driver};dsn=") + server +
                     QStringLiteral(";uid=") + user + QStringLiteral(";pwd=") + password;
        }
    } catch (const std::exception& e) {
        ErrorReport(QStringLiteral("GetConnString"), classOf(e), messageOf(e));
    }
    return result;
}

void GetQuery(ResultSet& rs, const Statement& sql, const QString& kind)
{
    // Closed first so that a failure leaves rs closed even when it held an earlier result. It is
    // closed again in the catch in case the failure came after it was opened.
    rs.close();
    try {
        QSqlQuery query = run(sql, kind);
        QueryRunner::fill(rs, query);
    } catch (const std::exception& e) {
        rs.close();
        ErrorReport(QStringLiteral("GetQuery"), classOf(e), messageOf(e));
    }
}

QStringList GetQueryList(const Statement& sql, const QString& kind)
{
    ResultSet rs;
    GetQuery(rs, sql, kind);
    QStringList list;
    list.reserve(rs.recordCount()); // throws when the query failed
    for (const QVariantList& row : rs.rows())
        list.append(ResultSet::textOf(row.value(0), rs.fieldNames().value(0)));
    return list;
}

bool Exists(const QString& table, const QString& field, const QString& value, bool ignoreCase)
{
    try {
        Statement sql{QStringLiteral(" select ") + field, QStringLiteral(" from ") + table};
        if (ignoreCase)
            // Both sides through the database's own lower(): the same answer on either kind.
            sql.line(QStringLiteral(" where lower(") + field + QStringLiteral(") = lower(?)")).bind(value);
        else
            sql.line(QStringLiteral(" where ") + field + QStringLiteral(" = ?")).bind(value);
        ResultSet rs;
        // This always asks the file kind. A failure inside GetQuery is reported there and leaves
        // rs closed; recordCount then throws, so this catch reports again under Exists and answers
        // false, the same answer as no match.
        GetQuery(rs, sql, kAccess);
        return rs.recordCount() > 0;
    } catch (const std::exception& e) {
        ErrorReport(QStringLiteral("Exists"), classOf(e), messageOf(e));
        return false;
    }
}

bool ExecSql(const Statement& sql, const QString& kind)
{
    try {
        Database::requireChecked(); // no write before the start-up check has passed
        QSqlQuery query = run(sql, kind);
        // A statement that matches no rows answers false just as a failure does, so callers cannot
        // tell the two apart from the result.
        return query.numRowsAffected() > 0;
    } catch (const std::exception& e) {
        ErrorReport(QStringLiteral("ExecSql"), classOf(e), messageOf(e));
        return false;
    }
}
