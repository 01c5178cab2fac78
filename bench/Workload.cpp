/*
 * Builds a benchmark program folder whose database holds a requested number of generated receipts,
 * keeping a prepared copy beside the executable for later runs. The constructor compares a stamp
 * file with what the workload would be made from now. The stamp holds the generator version, the
 * receipt count and a hash of the shipped data files. When the stamp differs or the kept database
 * is gone, the constructor wipes the kept folder, fills it through fill() and writes the stamp. It
 * then copies the kept database into the run's own folder under root, so every run begins from the
 * same file.
 */
#include "bench/Workload.h"

#include "core/common/AppError.h"
#include "core/settings/AppPaths.h"
#include "core/storage/DataFolder.h"
#include "core/storage/Database.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>

namespace {

/// Raised whenever fill() makes other rows, so a kept workload of the old rows is made anew.
constexpr int kGeneratorVersion = 2;

// Runs one statement on the current thread's connection and turns a refusal into DatabaseError, so
// fill() stops at the first failing statement.
void exec(const QString& sql)
{
    QSqlQuery q(Database::connection());
    if (!q.exec(sql))
        throw DatabaseError(q.lastError().text());
}

/// What a kept workload was made from: the generator, the receipts, the shipped schema and rows.
QByteArray stampOf(int receipts)
{
    // A shipped file that cannot be opened is skipped and adds nothing to the hash.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const char* name : {"schema.sql", "rows.sql", "Config.ini"}) {
        QFile file(QStringLiteral(RECEIPTS_SHIPPED_DATA "/") + QLatin1String(name));
        if (file.open(QIODevice::ReadOnly))
            hash.addData(file.readAll());
    }
    // The stamp is one line, for example "2 1000 <hex digest>" and a newline for 1000 receipts; a
    // change to the version, the count or any shipped file's bytes makes it differ.
    return QByteArray::number(kGeneratorVersion) + ' ' + QByteArray::number(receipts) + ' ' +
           hash.result().toHex() + '\n';
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file reads as empty, which never equals a stamp, so the workload is
    // rebuilt.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

QString Workload::cacheFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/workloads");
}

Workload::Workload(const QString& root, int receipts)
    : m_folder(root + QStringLiteral("/receipts-") + QString::number(receipts)), m_receipts(receipts)
{
    // The kept copy is shared by all runs of this size, while m_folder is this run's private copy
    // under root.
    const QString kept = cacheFolder() + QStringLiteral("/receipts-") + QString::number(receipts);
    const QString stampPath = kept + QStringLiteral("/stamp");
    const QByteArray stamp = stampOf(receipts);
    const QString keptDatabase = kept + QStringLiteral("/Data/Data.mdb");
    if (readAll(stampPath) != stamp || !QFile::exists(keptDatabase)) {
        std::fprintf(stderr, "preparing %d receipts in %s ...\n", receipts, qPrintable(kept));
        // Clears whatever a half-finished or outdated build left behind before filling anew.
        QDir(kept).removeRecursively();
        QDir().mkpath(kept);
        fill(kept, receipts);
        Database::closeAll(); // the file is whole and closed before it is copied
        // The stamp is written only after fill() and closeAll() succeed, so a build that fails
        // midway leaves no matching stamp and the next run rebuilds.
        QSaveFile file(stampPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(stamp) != stamp.size() || !file.commit())
            throw AppError(QStringLiteral("the workload's stamp could not be written: ") + stampPath);
    }
    QDir().mkpath(m_folder + QStringLiteral("/Data"));
    // QFile::copy does not overwrite, so an earlier copy at the target is removed first.
    QFile::remove(databasePath());
    if (!QFile::copy(keptDatabase, databasePath()))
        throw AppError(QStringLiteral("the kept workload could not be copied: ") + keptDatabase);
    // Makes the copy readable and writable by its owner, whatever permissions the kept file
    // carried.
    QFile(databasePath()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    DataFolder::prepare(m_folder, QStringLiteral(RECEIPTS_SHIPPED_DATA));
}

void Workload::fill(const QString& folder, int receipts)
{
    DataFolder::prepare(folder, QStringLiteral(RECEIPTS_SHIPPED_DATA));
    // Points the program folder here so that exec(), through Database::connection(), writes into
    // this folder's database.
    AppPaths::setProgramFolder(folder);
    // A count of zero or less leaves the prepared folder without receipts, which name() reports as
    // "empty".
    if (receipts <= 0)
        return;
    // Three years of receipts with the texts the screens write, five lines each.
    exec(QStringLiteral("begin"));
    // Receipt i gets number SJ followed by i in eight digits and a time i*97 mod 94000000 seconds
    // after the start date; for example, i = 1 falls 97 seconds in. Payer and remark texts repeat
    // every 500 and 7 receipts.
    exec(QStringLiteral(
             "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
             "insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, PayUnit, PayType, Accountant, Payee, "
             "TotalMoney, TotalMoneyBig, Remark, ReceiptNOKey) "
             "select printf('SJ%08d', i), datetime('2013-01-01', '+' || (i * 97 % 94000000) || ' seconds'), "
             "'交款单位' || (i % 500), '现金', '李会计', '王收款', (i % 9973) * 1.25 + 5, '壹佰元整', "
             "'备注' || (i % 7), printf('sj%08d', i) from n")
             .arg(receipts));
    // Crossing the n receipts with the five line numbers in k gives five detail rows per receipt;
    // for example, 1000 receipts give 5000 rows, and line j has Num j and SubTotal 1.25 × j.
    exec(QStringLiteral(
             "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1), "
             "k(j) as (values (1), (2), (3), (4), (5)) "
             "insert into tb_ReceiptDetail ([index], ReceiptNO, Product, ProUnit, Price, Num, SubTotal, "
             "Remark, "
             "Money1, Money2, Money3, Money4, Money5, Money6, Money7, Money8, Money9) "
             "select j, printf('SJ%08d', i), '产品' || (i % 300) || ' 规格', '个', 1.25, j, 1.25 * j, '', "
             "'5', '2', '1', '', '', '', '', '', '' from n, k order by i, j")
             .arg(receipts));
    // Both inserts sit between begin and commit, so the rows land in one transaction.
    exec(QStringLiteral("commit"));
}

QString Workload::name() const
{
    // Examples: 2000000 gives "2M", 250000 gives "250k", 1500 gives "1500" because it is not a
    // whole thousand.
    if (m_receipts <= 0)
        return QStringLiteral("empty");
    if (m_receipts >= 1000000 && m_receipts % 1000000 == 0)
        return QString::number(m_receipts / 1000000) + QLatin1Char('M');
    if (m_receipts >= 1000 && m_receipts % 1000 == 0)
        return QString::number(m_receipts / 1000) + QLatin1Char('k');
    return QString::number(m_receipts);
}

void Workload::use() const
{
    // Later calls to Database::connection() on this thread then open this workload's copy.
    AppPaths::setProgramFolder(m_folder);
}
