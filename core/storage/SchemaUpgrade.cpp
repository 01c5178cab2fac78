#include "core/storage/SchemaUpgrade.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

const QString kSortIndexes[] = {
    QStringLiteral("create index if not exists ix_ReceiptMain_SortReceiptNO on tb_ReceiptMain "
                   "(ReceiptNO collate binary)"),
    QStringLiteral("create index if not exists ix_ReceiptMain_SortTotalMoney on tb_ReceiptMain (TotalMoney)"),
    QStringLiteral("create index if not exists ix_ReceiptMain_SortPayUnit on tb_ReceiptMain "
                   "(PayUnit collate binary)"),
    QStringLiteral("create index if not exists ix_ReceiptMain_SortPayType on tb_ReceiptMain "
                   "(PayType collate binary)"),
    QStringLiteral("create index if not exists ix_ReceiptMain_SortAccountant on tb_ReceiptMain "
                   "(Accountant collate binary)"),
    QStringLiteral("create index if not exists ix_ReceiptMain_SortPayee on tb_ReceiptMain "
                   "(Payee collate binary)"),
    QStringLiteral("create index if not exists ix_ReceiptMain_SortRemark on tb_ReceiptMain "
                   "(Remark collate binary)"),
    // The sales statistics group the lines through this one without sorting.
    QStringLiteral("create index if not exists ix_ReceiptDetail_Sale on tb_ReceiptDetail "
                   "(Product, ProUnit, Price, ReceiptNO, Num, SubTotal)"),
};

// The public keys of the codes printed on receipts; the same statement on both kinds.
const QString kSignKeyTable = QStringLiteral("create table if not exists tb_SignKey (KeyID text primary key, "
                                             "PublicKey text not null, Computer text, CreateDate text)");

bool run(QSqlQuery& q, const QString& sql)
{
    return q.exec(sql);
}

bool hasKeyColumn(QSqlQuery& q)
{
    if (!run(q,
             QStringLiteral("select 1 from pragma_table_info('tb_ReceiptMain') where name = 'ReceiptNOKey'")))
        return false;
    return q.next();
}

bool hasSignKeyTable(QSqlQuery& q)
{
    return run(q,
               QStringLiteral("select 1 from sqlite_master where type = 'table' and name = 'tb_SignKey'")) &&
           q.next();
}

bool isUpToDate(QSqlQuery& q)
{
    if (!hasSignKeyTable(q))
        return false;
    // The last index created below stands for the whole set; rows stored without a key by a
    // statement of someone else's (a fixture, a tool) are looked up through the key's index.
    if (!hasKeyColumn(q))
        return false;
    if (!run(q, QStringLiteral("select 1 from sqlite_master where type = 'index' and "
                               "name = 'ix_ReceiptDetail_Sale'")) ||
        !q.next())
        return false;
    if (!run(q, QStringLiteral("select 1 from tb_ReceiptMain where ReceiptNOKey is null and "
                               "ReceiptNO is not null limit 1")))
        return true; // nothing more can be done here
    return !q.next();
}

void fillKeys(QSqlQuery& q, const QSqlDatabase& db)
{
    if (!run(q, QStringLiteral("select ID, ReceiptNO from tb_ReceiptMain where ReceiptNOKey is null and "
                               "ReceiptNO is not null order by ID")))
        return;
    QSqlQuery update(db);
    // A number folding like one stored earlier keeps no key: both receipts stay as they are.
    update.prepare(QStringLiteral("update or ignore tb_ReceiptMain set ReceiptNOKey = ? where ID = ?"));
    while (q.next()) {
        update.addBindValue(ReceiptNumberKey(q.value(1).toString()));
        update.addBindValue(q.value(0));
        update.exec();
    }
}

} // namespace

QString ReceiptNumberKey(const QString& receiptNO)
{
    return receiptNO.toCaseFolded();
}

void UpgradeSchema(const QSqlDatabase& db, const std::function<void()>& beforeWriting)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!run(q, QStringLiteral(
                    "select 1 from sqlite_master where type = 'table' and name = 'tb_ReceiptMain'")) ||
        !q.next() || isUpToDate(q))
        return;
    if (beforeWriting)
        beforeWriting();
    // Immediate: a second copy upgrading at the same moment waits, then finds the work done.
    if (!run(q, QStringLiteral("begin immediate")))
        return;
    bool ok =
        hasKeyColumn(q) || run(q, QStringLiteral("alter table tb_ReceiptMain add column ReceiptNOKey TEXT"));
    ok = ok && run(q, QStringLiteral("create unique index if not exists ux_ReceiptMain_ReceiptNOKey on "
                                     "tb_ReceiptMain (ReceiptNOKey)"));
    for (const QString& index : kSortIndexes)
        ok = ok && run(q, index);
    ok = ok && run(q, kSignKeyTable);
    if (ok)
        fillKeys(q, db);
    run(q, ok ? QStringLiteral("commit") : QStringLiteral("rollback"));
}

void UpgradeServerSchema(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const auto hasTable = [&q](const QString& table) {
        q.prepare(
            QStringLiteral("select 1 from information_schema.tables where table_schema = current_schema() "
                           "and lower(table_name) = ?"));
        q.addBindValue(table);
        return q.exec() && q.next();
    };
    // Only a database of this program is changed; a second workstation creating the table at the
    // same moment makes this one fail harmlessly.
    if (!hasTable(QStringLiteral("tb_receiptmain")) || hasTable(QStringLiteral("tb_signkey")))
        return;
    run(q, kSignKeyTable);
}

bool AddedByUpgrade(const QString& table, const QString& column)
{
    return table.compare(QStringLiteral("tb_ReceiptMain"), Qt::CaseInsensitive) == 0 &&
           column.compare(QStringLiteral("ReceiptNOKey"), Qt::CaseInsensitive) == 0;
}
