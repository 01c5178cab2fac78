/*
 * Keeps an append-only, hash-chained log of changes in tb_ChangeLog. Inside the caller's
 * Transaction, append takes the log lock, reads the newest RowHash as the new row's PrevHash,
 * hashes the row with hashOf and inserts it. read, find and checkChain read rows back through the
 * shared column list and entryOf. checkChain also recomputes each hash to find the first row that
 * no longer fits. The operation names are fixed texts stored in each row and also serve as the log
 * window's filter values.
 */
#include "core/storage/ChangeLog.h"

#include "core/common/AppError.h"
#include "core/common/Clock.h"
#include "core/storage/AdoHelper.h"
#include "core/storage/Database.h"
#include "core/storage/LiteQuery.h"

#include <QSqlQuery>
#include <QSysInfo>
#include <QVariant>
#include <sodium.h>

// These texts are written into the Operation column and hashed with it. Changing one leaves old
// rows under the old text: they still verify, but they no longer match the new constant.
const QString ChangeLog::kAddReceipt = QStringLiteral("添加收据");
const QString ChangeLog::kEditReceipt = QStringLiteral("修改收据");
const QString ChangeLog::kVoidReceipt = QStringLiteral("作废收据");
const QString ChangeLog::kDeleteReceipt = QStringLiteral("删除收据");
const QString ChangeLog::kDeleteAllReceipts = QStringLiteral("删除全部收据");
const QString ChangeLog::kRestoreReceipt = QStringLiteral("从日志恢复收据");
const QString ChangeLog::kRestoreDatabase = QStringLiteral("恢复数据库");
const QString ChangeLog::kCopyToServer = QStringLiteral("复制到服务器");
const QString ChangeLog::kAddUser = QStringLiteral("添加用户");
const QString ChangeLog::kEditUser = QStringLiteral("修改用户");
const QString ChangeLog::kDeleteUser = QStringLiteral("删除用户");
const QString ChangeLog::kEditNumbering = QStringLiteral("修改收据编号设置");

namespace {

// The column order here is the one entryOf reads by index, 0 to 9. The trailing space lets a
// condition or an order clause follow directly.
const QString kColumns = QStringLiteral(
    "select ID, LogTime, UserName, Computer, Operation, ReceiptNO, ContentBefore, ContentAfter, PrevHash, "
    "RowHash from tb_ChangeLog ");

ChangeLogEntry entryOf(const QSqlQuery& q)
{
    ChangeLogEntry e;
    e.id = q.value(0).toLongLong();
    e.logTime = q.value(1).toString();
    e.userName = q.value(2).toString();
    e.computer = q.value(3).toString();
    e.operation = q.value(4).toString();
    e.receiptNO = q.value(5).toString();
    e.before = q.value(6).toString();
    e.after = q.value(7).toString();
    e.prevHash = q.value(8).toString();
    e.rowHash = q.value(9).toString();
    return e;
}

// The row with the highest ID is the end of the chain. An empty table gives a null text, which
// becomes the first row's PrevHash and matches the starting value of checkChain.
QString lastHash()
{
    LiteQuery q(QStringLiteral("select RowHash from tb_ChangeLog order by ID desc limit 1"));
    return q.next() ? q.value(0).toString() : QString();
}

} // namespace

QStringList ChangeLog::operations()
{
    return {kAddReceipt,        kEditReceipt,    kVoidReceipt,     kDeleteReceipt,
            kDeleteAllReceipts, kRestoreReceipt, kRestoreDatabase, kCopyToServer,
            kAddUser,           kEditUser,       kDeleteUser,      kEditNumbering};
}

bool ChangeLog::isReceiptOperation(const QString& operation)
{
    return operation == kAddReceipt || operation == kEditReceipt || operation == kVoidReceipt ||
           operation == kDeleteReceipt || operation == kDeleteAllReceipts || operation == kRestoreReceipt;
}

QString ChangeLog::hashOf(const ChangeLogEntry& e)
{
    // Each text with its length before it: no two different rows give the same bytes.
    // SHA-256 by libsodium: the same digest as any other, several times faster than Qt's for the
    // kilobytes of a receipt's content logged at every change.
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    // RowHash is left out because it is the result, and ID is left out because the database
    // assigns it after hashing. For example, a userName of "ab" feeds "2:ab;", and a Chinese
    // character counts as its 3 UTF-8 bytes.
    for (const QString* text : {&e.logTime, &e.userName, &e.computer, &e.operation, &e.receiptNO, &e.before,
                                &e.after, &e.prevHash}) {
        const QByteArray utf8 = text->toUtf8();
        const QByteArray length = QByteArray::number(utf8.size()) + ':';
        crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(length.constData()),
                                  quint64(length.size()));
        crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(utf8.constData()),
                                  quint64(utf8.size()));
        crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(";"), 1);
    }
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&state, digest);
    // The 32-byte digest becomes 64 lower-case hexadecimal characters, the form stored in RowHash
    // and compared by checkChain.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), sizeof digest).toHex());
}

void ChangeLog::append(const QString& userName, const QString& operation, const QString& receiptNO,
                       const QString& before, const QString& after)
{
    // Refused outside a transaction, because only there are the lock and the change's own
    // statements kept or undone together with this row.
    if (!Transaction::active())
        throw DatabaseError(QStringLiteral("操作日志只能在修改数据的事务中写入。"));
    // The previous hash is read under the table's write lock, held to the commit: rows written
    // at once from two workstations come one after the other and form one chain.
    lock();
    ChangeLogEntry e;
    // Times are kept to the second as text. The same text that is hashed is stored, so checkChain
    // can recompute the hash from what it reads back.
    e.logTime = Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    e.userName = userName;
    e.computer = QSysInfo::machineHostName();
    e.operation = operation;
    e.receiptNO = receiptNO;
    e.before = before;
    e.after = after;
    // Read only after lock(), so no other writer can append between this read and the insert
    // below.
    e.prevHash = lastHash();
    e.rowHash = hashOf(e);
    RunQuery(Statement{QStringLiteral("insert into tb_ChangeLog (LogTime, UserName, Computer, Operation, "
                                      "ReceiptNO, ContentBefore, ContentAfter, PrevHash, RowHash) "),
                       QStringLiteral("values (?, ?, ?, ?, ?, ?, ?, ?, ?)")}
                 .bind(e.logTime)
                 .bind(e.userName)
                 .bind(e.computer)
                 .bind(e.operation)
                 .bind(e.receiptNO)
                 .bind(e.before)
                 .bind(e.after)
                 .bind(e.prevHash)
                 .bind(e.rowHash));
}

void ChangeLog::lock()
{
    // On the server a lock of the transaction that only log writers take; on the file a write
    // that changes nothing still takes the database's write lock.
    RunQuery(Statement{Database::kind() == DatabaseKind::Server
                           ? QStringLiteral("select pg_advisory_xact_lock(7325002)")
                           : QStringLiteral("update tb_ChangeLog set ID = ID where ID is null")});
}

QList<ChangeLogEntry> ChangeLog::read(const QString& condition, const QVariantList& values)
{
    Statement sql{kColumns + condition + QStringLiteral(" order by ID")};
    // Values are bound in order to the placeholders written in condition, so their count must
    // match.
    for (const QVariant& v : values)
        sql.bind(v);
    QSqlQuery q = RunQuery(sql);
    QList<ChangeLogEntry> rows;
    while (q.next())
        rows.append(entryOf(q));
    return rows;
}

std::optional<ChangeLogEntry> ChangeLog::find(qint64 id)
{
    QSqlQuery q = RunQuery(Statement{kColumns + QStringLiteral(" where ID = ?")}.bind(id));
    if (!q.next())
        return std::nullopt;
    return entryOf(q);
}

ChangeLog::ChainCheck ChangeLog::checkChain()
{
    // Rows are walked in ID order, and each row's PrevHash is compared with the RowHash of the row
    // before it.
    QSqlQuery q = RunQuery(Statement{kColumns + QStringLiteral(" order by ID")});
    ChainCheck check;
    QString previous;
    while (q.next()) {
        const ChangeLogEntry e = entryOf(q);
        ++check.rows;
        // After the first break the rest are only counted, so the result names the earliest bad
        // row. For example, with five rows and row 3 deleted, row 4 no longer links to row 2 and
        // is reported at position 3 of 4 rows. With row 3 edited instead, it fails its own hash at
        // position 3 of 5.
        if (!check.intact())
            continue; // counted only
        // The link is tested before the row's own hash, so a row that is both unlinked and altered
        // is reported as unlinked.
        if (e.prevHash != previous)
            check.why = QStringLiteral("与前一行不相连（其前有行被删除或插入）");
        else if (hashOf(e) != e.rowHash)
            check.why = QStringLiteral("内容与校验值不符（该行被修改）");
        if (!check.why.isEmpty()) {
            check.brokenId = e.id;
            check.brokenPosition = check.rows;
        }
        previous = e.rowHash;
    }
    return check;
}

QString ChangeLog::ChainCheck::message() const
{
    if (intact())
        return QStringLiteral("操作日志完好：共 %1 行。").arg(rows);
    return QStringLiteral("操作日志共 %1 行，第 %2 行（日志编号 %3）起不完整：%4。")
        .arg(rows)
        .arg(brokenPosition)
        .arg(brokenId)
        .arg(why);
}
