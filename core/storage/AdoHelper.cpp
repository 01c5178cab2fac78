#include "core/storage/AdoHelper.h"

#include "core/common/AppError.h"
#include "core/common/Dialogs.h"
#include "core/settings/AppPaths.h"
#include "core/settings/IniHelper.h"
#include "core/storage/BoundTexts.h"
#include "core/storage/Database.h"
#include "core/storage/DatabaseErrorText.h"
#include "core/storage/DatabaseKind.h"
#include "core/storage/StatementRunner.h"

#include <QDir>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

/// The built-in defaults of the two secrets; a site may override them in Data/Config.ini.
QString accessPassword()
{
    return ReadIniString(kConnectionSection, QStringLiteral("AccessPassword"), QStringLiteral("mvo&tkb"));
}

QString decryptKey()
{
    return ReadIniString(kConnectionSection, QStringLiteral("DecryptKey"), QStringLiteral("ReceiptKey.27"));
}

/// Runs one statement on the connection of the given kind; throws DatabaseError.
QSqlQuery run(const Statement& sql, const QString& kind)
{
    if (kind != kAccess)
        throw DatabaseError(
            QStringLiteral("不支持的数据库类型“%1”：连接字符串为“%2”。").arg(kind, GetConnString(kind)));
    return RunQuery(sql);
}

} // namespace

void RefuseNulTexts(const QVariantList& values)
{
    for (const QVariant& v : values) {
        if (v.typeId() != QMetaType::QString)
            continue;
        const QString text = v.toString();
        if (!text.contains(QChar(0)))
            continue;
        QString shown = text.left(20);
        shown.replace(QChar(0), QStringLiteral("␀"));
        throw DatabaseError(QStringLiteral("文本“%1%2”中含有空字符（NUL，编码为 0 的控制字符），无法保存。"
                                           "请删除该字符后再试。")
                                .arg(shown, text.size() > 20 ? QStringLiteral("…") : QString()));
    }
}

QSqlQuery RunQuery(const Statement& sql)
{
    StatementRunner runner(sql.text());
    runner.run(sql.values());
    runner.keep();
    return runner.takeQuery();
}

namespace {

QString classOf(const std::exception& e)
{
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
        if (query.lastError().isValid())
            Database::fail(query.lastError());
        rs.open(std::move(fields), std::move(rows));
    }
};

QString AsciiLower(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return out;
}

QString GetConnString(const QString& kind)
{
    if (kind == kAccess) {
        return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") +
               QDir::toNativeSeparators(AppPaths::databasePath()) +
               QStringLiteral(";Persist Security Info=False;Jet OLEDB:Database Password=\"") +
               accessPassword() + QStringLiteral("\";");
    }
    QString result;
    try {
        const QString section = kind.toLower();
        const QString server = ReadIniString(section, QStringLiteral("DataSource"), QString());
        const QString database = ReadIniString(section, QStringLiteral("Database"), QString());
        const QString user = ReadIniString(section, QStringLiteral("UserID"), QString());
        const QString stored = ReadIniString(section, QStringLiteral("Password"), QString());
        const QString password = stored.trimmed().isEmpty() ? QString() : DecryptString(stored, decryptKey());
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
        return query.numRowsAffected() > 0;
    } catch (const std::exception& e) {
        ErrorReport(QStringLiteral("ExecSql"), classOf(e), messageOf(e));
        return false;
    }
}

QString DecryptString(const QString& source, const QString& key)
{
    auto hexPair = [&source](int position) -> int { // position counts from 1
        const QString pair = source.mid(position - 1, 2);
        bool ok = false;
        const int v = pair.toInt(&ok, 16);
        if (pair.isEmpty() || !ok)
            throw ConvertError(QStringLiteral("“%1”不是有效的十六进制数。").arg(pair));
        return v;
    };
    try {
        if (key.isEmpty())
            throw ConvertError(QStringLiteral("解密密钥为空。"));
        const int n = int(key.size());
        int offset = hexPair(1);
        int keyPos = 0;
        int srcPos = 3;
        QString result;
        do {
            const int code = hexPair(srcPos);
            keyPos = keyPos < n ? keyPos + 1 : 1;
            const int t = code ^ key.at(keyPos - 1).unicode();
            const int plain = t > offset ? t - offset : t + 255 - offset;
            result.append(QChar(plain));
            offset = code;
            srcPos += 2;
        } while (srcPos < source.size());
        return result;
    } catch (const std::exception& e) {
        ErrorReport(QStringLiteral("DecryptString"), classOf(e), messageOf(e));
        return {};
    }
}

QString EncryptString(const QString& plain, const QString& key)
{
    if (key.isEmpty())
        throw ConvertError(QStringLiteral("加密密钥为空。"));
    const auto hex = [](int v) { return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper(); };
    const int n = int(key.size());
    int offset = int(QRandomGenerator::global()->bounded(256));
    QString result = hex(offset);
    int keyPos = 0;
    for (const QChar c : plain) {
        const int p = c.unicode();
        if (p == 0 || p > 255)
            throw ConvertError(QStringLiteral("密码只能包含英文字母、数字和符号，不能包含字符“%1”。").arg(c));
        // DecryptString gives t - offset when t > offset, else t + 255 - offset.
        const int t = p + offset <= 255 ? p + offset : p + offset - 255;
        keyPos = keyPos < n ? keyPos + 1 : 1;
        const int code = t ^ key.at(keyPos - 1).unicode();
        result += hex(code);
        offset = code;
    }
    return result;
}

QString EncipherPassword(const QString& plain)
{
    return plain.isEmpty() ? QString() : EncryptString(plain, decryptKey());
}

QString DecipherPassword(const QString& stored)
{
    return stored.trimmed().isEmpty() ? QString() : DecryptString(stored, decryptKey());
}
