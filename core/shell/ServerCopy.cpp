/*
 * Copies every table of the local SQLite file into the empty server database in one transaction.
 * copy() opens the file read-only through LocalSource and locks the server tables. It refuses a
 * server holding anything beyond deliveredRows(), then empties and refills each table with
 * copyTable and compares row counts table by table. After that come the numbering from this
 * workstation's settings file, the change log, the signing keys and a log entry, and only then the
 * commit. Each server statement goes through serverQuery or execOnServer, which on failure roll
 * back at once and report through Database::fail. runFromScreen wraps copy() with the rights
 * check, a confirmation and the result message.
 */
#include "core/shell/ServerCopy.h"

#include "core/common/AppError.h"
#include "core/common/Dialogs.h"
#include "core/receipts/ReceiptNumbering.h"
#include "core/settings/AppPaths.h"
#include "core/settings/IniHelper.h"
#include "core/storage/ChangeLog.h"
#include "core/storage/DataFolder.h"
#include "core/storage/Database.h"
#include "core/storage/DatabaseErrorText.h"
#include "core/storage/ReceiptNumberKey.h"
#include "core/storage/ServerSettings.h"
#include "core/storage/SqliteFile.h"
#include "core/users/Session.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

const QString kNumberingTable = QStringLiteral("tb_ReceiptNumbering");
// This column is never copied; copyTable computes it anew from receiptno.
const QString kKeyColumn = QStringLiteral("receiptnokey");

/// The rows a freshly loaded server schema delivers, table by table: the copy replaces them.
struct DeliveredRows
{
    QString table;
    // A where-clause with one placeholder per entry of `values`, bound in order;
    // requireEmptyServer counts the rows for which it does not hold.
    QString condition;
    QVariantList values;
};

const QList<DeliveredRows>& deliveredRows()
{
    static const QList<DeliveredRows> rows = {
        {QStringLiteral("tb_PrintSetting"), QStringLiteral("id = ?"), {1}},
        {QStringLiteral("tb_Setting"), QStringLiteral("Item = ?"), {QStringLiteral("DirectLogin")}},
        {QStringLiteral("tb_User"), QStringLiteral("UserName = ?"), {QStringLiteral("admin")}},
        {QStringLiteral("tb_ProductUnit"),
         QStringLiteral("Name in (?, ?, ?, ?)"),
         {QStringLiteral("个"), QStringLiteral("件"), QStringLiteral("台"), QStringLiteral("套")}},
        {QStringLiteral("tb_PayType"),
         QStringLiteral("Name in (?, ?, ?, ?)"),
         {QStringLiteral("现金"), QStringLiteral("转账"), QStringLiteral("微信"), QStringLiteral("支付宝")}},
    };
    return rows;
}

[[noreturn]] void failOnServer(const QSqlQuery& q)
{
    // Read before the rollback, so the reason reported is the failed statement's own.
    const QSqlError error = q.lastError();
    // Ended now, not when the stack unwinds: the prepared statements are freed on the way out,
    // which a transaction the server has marked as failed would refuse.
    try {
        Database::connection().rollback();
    } catch (const AppError&) {
        // The connection is gone, and its transaction with it.
    }
    // Declared [[noreturn]], so callers never continue past a failed statement.
    Database::fail(error);
}

void execOnServer(QSqlQuery& q)
{
    if (!q.exec())
        failOnServer(q);
}

QSqlQuery serverQuery(const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(Database::connection());
    q.setForwardOnly(true);
    // Statements without values are run unprepared.
    if (values.isEmpty()) { // some statements (lock) cannot be prepared
        if (!q.exec(sql))
            failOnServer(q);
        return q;
    }
    if (!q.prepare(sql))
        failOnServer(q);
    for (const QVariant& v : values)
        q.addBindValue(v);
    execOnServer(q);
    return q;
}

int serverCount(const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q = serverQuery(sql, values);
    // An empty result counts as zero.
    return q.next() ? q.value(0).toInt() : 0;
}

/// The local file, opened read-only on a connection of its own.
class LocalSource
{
public:
    explicit LocalSource(const QString& path) : m_path(path)
    {
        Database::checkFile(path);
        // A named connection apart from Database::connection(), closed and removed under the same
        // fixed name by the destructor. Because the name is fixed, only one LocalSource can exist
        // at a time.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name());
        SqliteFile::configure(db, path, SqliteFile::Access::ReadOnly);
        if (!db.open())
            throw DatabaseError(DatabaseErrorText::describe(db.lastError(), path));
    }
    ~LocalSource()
    {
        // The false argument fetches the connection without opening it again; it is closed before
        // removeDatabase drops the name.
        QSqlDatabase::database(name(), false).close();
        QSqlDatabase::removeDatabase(name());
    }
    LocalSource(const LocalSource&) = delete;
    LocalSource& operator=(const LocalSource&) = delete;

    QSqlQuery query(const QString& sql) const
    {
        QSqlQuery q(QSqlDatabase::database(name(), false));
        q.setForwardOnly(true);
        if (!q.exec(sql))
            fail(q);
        return q;
    }
    [[noreturn]] void fail(const QSqlQuery& q) const
    {
        throw DatabaseError(DatabaseErrorText::describe(q.lastError(), m_path));
    }
    /// Lower-case column names of `table`.
    QStringList columns(const QString& table) const
    {
        // Column 1 of table_info is the name. A table the file lacks yields no rows, so an empty
        // list is how callers detect an older file.
        QSqlQuery q = query(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
        QStringList names;
        while (q.next())
            names.append(q.value(1).toString().toLower());
        return names;
    }
    int count(const QString& table) const
    {
        QSqlQuery q = query(QStringLiteral("select count(*) from \"%1\"").arg(table));
        return q.next() ? q.value(0).toInt() : 0;
    }

private:
    static QString name() { return QStringLiteral("receipts-copy-source"); }
    QString m_path;
};

QStringList serverColumns(const QString& table)
{
    // Unquoted PostgreSQL names are stored in lower case, hence the lowered table name and
    // columns, which match LocalSource::columns.
    QSqlQuery q = serverQuery(QStringLiteral("select lower(column_name) from information_schema.columns "
                                             "where table_schema = current_schema() and table_name = ? "
                                             "order by ordinal_position"),
                              {table.toLower()});
    QStringList names;
    while (q.next())
        names.append(q.value(0).toString());
    return names;
}

/// Refuses a server that holds anything but the delivered rows.
void requireEmptyServer(const QString& serverName)
{
    for (const QString& table : DataFolder::tableNames()) {
        QString sql = QStringLiteral("select count(*) from %1").arg(table);
        QVariantList values;
        for (const DeliveredRows& delivered : deliveredRows()) {
            if (delivered.table == table) {
                // For tb_User this yields "where not coalesce(UserName = ?, false)" bound to
                // admin. It counts every other account, and also a null UserName, because coalesce
                // turns the null comparison into false.
                sql += QStringLiteral(" where not coalesce(%1, false)").arg(delivered.condition);
                values = delivered.values;
            }
        }
        const int foreign = serverCount(sql, values);
        if (foreign > 0)
            throw DatabaseError(
                QStringLiteral(
                    "%1不是空的：数据表 %2 中已有 %3 行数据。只能复制到新建的空数据库"
                    "（只含 receipts --print-schema postgresql 的表结构载入的初始数据），未复制任何数据。")
                    .arg(serverName, table)
                    .arg(foreign));
    }
}

QString quotedColumn(const QString& column)
{
    return QLatin1Char('"') + column + QLatin1Char('"');
}

/// Copies one table's rows in batches of bound values; the folded receipt-number key is made anew.
void copyTable(const LocalSource& source, const QString& table)
{
    // Only the columns both sides have are copied, so extra columns on either side are skipped.
    const QStringList target = serverColumns(table);
    QStringList columns;
    for (const QString& column : source.columns(table)) {
        if (target.contains(column) && column != kKeyColumn)
            columns.append(column);
    }
    // The key is made only when the server has the key column and the file has receiptno to derive
    // it from.
    const bool makeKey = target.contains(kKeyColumn) && columns.contains(QStringLiteral("receiptno"));
    const qsizetype numberAt = columns.indexOf(QStringLiteral("receiptno"));
    QStringList quoted;
    for (const QString& column : columns)
        quoted.append(quotedColumn(column));
    QStringList inserted = quoted;
    if (makeKey)
        inserted.append(quotedColumn(kKeyColumn));

    const int width = int(inserted.size());
    // Roughly 30000 bound values per statement at most, and never more than 500 rows. For a width
    // of 12, 30000/12 is 2500, capped to 500 rows; for a width of 100 it gives 300 rows. The inner
    // max keeps a zero width from dividing by zero.
    const int batchRows = std::max(1, std::min(500, 30000 / std::max(1, width)));
    const QString oneRow =
        QLatin1Char('(') + QStringList(width, QStringLiteral("?")).join(u',') + QLatin1Char(')');
    const auto insertText = [&](int rows) {
        return QStringLiteral("insert into %1 (%2) values %3")
            .arg(table, inserted.join(u','), QStringList(rows, oneRow).join(u','));
    };
    // The full-size statement is prepared once and reused for every full batch.
    QSqlQuery full(Database::connection());
    if (!full.prepare(insertText(batchRows)))
        failOnServer(full);

    QVariantList pending;
    int pendingRows = 0;
    const auto flush = [&] {
        if (pendingRows == 0)
            return;
        QSqlQuery partial(Database::connection());
        // With 1200 rows and a batch of 500, two flushes reuse `full`, and the last flush prepares
        // a 200-row statement of its own.
        QSqlQuery& q = pendingRows == batchRows ? full : partial;
        if (&q == &partial && !partial.prepare(insertText(pendingRows)))
            failOnServer(partial);
        for (const QVariant& v : std::as_const(pending))
            q.addBindValue(v);
        execOnServer(q);
        pending.clear();
        pendingRows = 0;
    };

    QSqlQuery rows =
        source.query(QStringLiteral("select %1 from \"%2\" order by rowid").arg(quoted.join(u','), table));
    while (rows.next()) {
        for (int i = 0; i < columns.size(); ++i)
            pending.append(rows.value(i));
        if (makeKey) {
            const QVariant number = rows.value(int(numberAt));
            // A row without a receipt number gets a null key.
            pending.append(number.isNull() ? QVariant() : QVariant(ReceiptNumberKey(number.toString())));
        }
        if (++pendingRows == batchRows)
            flush();
    }
    // next() also stops on a read error; this check tells that error apart from the end of the
    // rows.
    if (rows.lastError().isValid())
        source.fail(rows);
    flush();

    // Receipts added later on the server get numbers after the copied ones.
    if (target.contains(QStringLiteral("id")))
        serverQuery(QStringLiteral("select setval(pg_get_serial_sequence(?, 'id'), coalesce(max(id), 1), "
                                   "max(id) is not null) from %1")
                        .arg(table),
                    {table.toLower()});
}

/// The shared numbering goes on where this workstation's settings file left it.
QString moveNumbering()
{
    const QString beginNum = ReadIniString(kNumberingSection, kKeyBeginNum, QString()).trimmed();
    // Without a begin number the server's numbering stays untouched, and the report's nextNumber
    // stays empty.
    if (beginNum.isEmpty())
        return {};
    QString preDate = ReadIniString(kNumberingSection, kKeyPreDate, QString()).trimmed();
    if (preDate.isEmpty())
        preDate = QStringLiteral("0");
    const QString preCustom = ReadIniString(kNumberingSection, kKeyPreCustom, QString());
    // The numbering table is emptied so the single row with ID 1 is the only one left.
    serverQuery(QStringLiteral("delete from %1").arg(kNumberingTable));
    serverQuery(QStringLiteral("insert into %1 (ID, ReceiptNOPreCustom, ReceiptNOPreDate, ReceiptNOBeginNum) "
                               "values (1, ?, ?, ?)")
                    .arg(kNumberingTable),
                {preCustom, preDate, beginNum});
    return beginNum;
}

/// The public keys of the codes printed on the local receipts, so every workstation can still
/// check them. A key the server already knows is kept; another key under the same id stops the
/// copy, since the printed codes would no longer be checked against the key that signed them.
void copySignKeys(const LocalSource& source, const QString& serverName)
{
    const QString table = QStringLiteral("tb_SignKey");
    if (source.columns(table).isEmpty())
        return; // written before receipts were signed
    QSqlQuery rows = source.query(
        QStringLiteral("select KeyID, PublicKey, Computer, CreateDate from \"%1\" order by rowid")
            .arg(table));
    while (rows.next()) {
        const QVariant keyId = rows.value(0);
        const QVariant publicKey = rows.value(1);
        // The insert is skipped when the id already exists, so a key the server holds is never
        // overwritten.
        serverQuery(
            QStringLiteral("insert into tb_SignKey (KeyID, PublicKey, Computer, CreateDate) "
                           "select ?, ?, ?, ? where not exists (select 1 from tb_SignKey where KeyID = ?)"),
            {keyId, publicKey, rows.value(2), rows.value(3), keyId});
        QSqlQuery stored =
            serverQuery(QStringLiteral("select PublicKey from tb_SignKey where KeyID = ?"), {keyId});
        // Re-reading the stored key catches an existing id whose key differs; the throw abandons
        // the whole copy.
        if (!stored.next() || stored.value(0).toString() != publicKey.toString())
            throw DatabaseError(QStringLiteral("%1上已有另一把编号为 %2 的签名公钥，与本机数据库中的不同。"
                                               "未复制任何数据。")
                                    .arg(serverName, keyId.toString()));
    }
}

} // namespace

QString ServerCopy::Report::text() const
{
    QString out =
        QStringLiteral("已将本机数据库 %1 复制到%2。\n").arg(QDir::toNativeSeparators(source), server);
    int total = 0;
    for (const TableCount& t : tables) {
        // The server's count is shown, and copy() has already checked that it equals the local
        // one.
        out += QStringLiteral("%1：%2 行\n").arg(t.table).arg(t.server);
        total += t.server;
    }
    out += QStringLiteral("共 %1 行，各表行数与本机数据库一致。").arg(total);
    if (!nextNumber.isEmpty())
        out += QStringLiteral("\n收据编号的流水号从 %1 继续。").arg(nextNumber);
    return out;
}

ServerCopy::Report ServerCopy::copy()
{
    if (Database::kind() != DatabaseKind::Server)
        throw DatabaseError(
            QStringLiteral("配置文件 %1 的 [Connection] Kind 不是 postgresql："
                           "请先在 [postgresql] 部分设置服务器的 DataSource、Database、UserID "
                           "和 Password，再复制。")
                .arg(AppPaths::shown(AppPaths::configPath())));
    Report report;
    report.source = AppPaths::databasePath();
    report.server = ServerSettings::read().displayName();
    // The local file is opened and checked before the server is asked, so a missing or damaged
    // file is reported first.
    const LocalSource source(report.source);
    const QString problem = Database::serverProblem();
    if (!problem.isEmpty())
        throw DatabaseError(problem);

    Transaction transaction;
    // Nobody writes while the copy runs; reading goes on.
    QStringList tables = DataFolder::tableNames();
    // Locking before the emptiness check keeps other workstations from adding rows between the
    // check and the copy; EXCLUSIVE mode still lets them read.
    serverQuery(
        QStringLiteral("lock table %1, %2 in exclusive mode").arg(tables.join(u','), kNumberingTable));
    requireEmptyServer(report.server);
    // The change log goes over row by row with its hashes, so its chain stays whole; a file
    // written before there was a log has none to copy.
    const QString changeLog = QStringLiteral("tb_ChangeLog");
    const bool copyLog = !source.columns(changeLog).isEmpty();
    if (copyLog && serverCount(QStringLiteral("select count(*) from %1").arg(changeLog)) > 0)
        throw DatabaseError(QStringLiteral("%1不是空的：数据表 %2 中已有数据。只能复制到新建的空数据库，"
                                           "未复制任何数据。")
                                .arg(report.server, changeLog));
    for (const QString& table : tables) {
        // Clears the delivered rows that requireEmptyServer let through, so the table ends holding
        // only the file's rows.
        serverQuery(QStringLiteral("delete from %1").arg(table));
        copyTable(source, table);
        TableCount count{table, source.count(table),
                         serverCount(QStringLiteral("select count(*) from %1").arg(table))};
        if (count.local != count.server)
            throw DatabaseError(QStringLiteral("复制后数据表 %1 的行数不一致（本机 %2 行，服务器 %3 行），"
                                               "已撤销，服务器上的数据库保持原样。")
                                    .arg(table)
                                    .arg(count.local)
                                    .arg(count.server));
        report.tables.append(count);
    }
    // Runs after the tables are filled, inside the same transaction.
    report.nextNumber = moveNumbering();
    if (copyLog) {
        // The log table is not cleared; it was checked to be empty above.
        copyTable(source, changeLog);
        const int local = source.count(changeLog);
        const int server = serverCount(QStringLiteral("select count(*) from %1").arg(changeLog));
        if (local != server)
            throw DatabaseError(QStringLiteral("复制后数据表 %1 的行数不一致（本机 %2 行，服务器 %3 行），"
                                               "已撤销，服务器上的数据库保持原样。")
                                    .arg(changeLog)
                                    .arg(local)
                                    .arg(server));
    }
    copySignKeys(source, report.server);
    // Written after every count comparison, so the new entry never upsets them; it becomes visible
    // only with the commit.
    ChangeLog::append(
        CurrentUserName(), ChangeLog::kCopyToServer, {}, {},
        QStringLiteral("本机数据库 %1 复制到%2").arg(QDir::toNativeSeparators(report.source), report.server));
    transaction.commit();
    return report;
}

QString ServerCopy::confirmText()
{
    // Lines are broken with \r, as in the other message texts here.
    return QStringLiteral("此操作将把本机数据库 %1 中的全部数据复制到数据库服务器。\r"
                          "服务器上的数据库必须是空的，否则不会复制任何数据。\r\r"
                          "先【是】执行操作，选【否】取消操作")
        .arg(AppPaths::shown(AppPaths::databasePath()));
}

bool ServerCopy::runFromScreen()
{
    // Rights are checked before asking, so a user without them is never asked to confirm.
    if (!RequireAdministrator(AdminOnly::kCopyToServer))
        return false;
    if (!AskConfirmDefaultNo(confirmText()))
        return false;
    try {
        // A report is shown only when copy() returned; each AppError it throws ends in the error
        // message instead.
        ShowDone(copy().text());
        return true;
    } catch (const AppError& e) {
        ShowError(QStringLiteral("复制到服务器失败！\r") + e.message());
        return false;
    }
}
