/*
 * Builds a benchmark program folder bound to a fresh database on the throwaway PostgreSQL server.
 * The folder is prepared with the shipped data, its Config.ini keys are written after use() makes
 * this folder the one in use, and a separate bare libpq connection is opened to the same database.
 * The server then fills the receipts and their lines itself with two generate_series inserts, and
 * vacuum analyze refreshes both tables' statistics.
 */
#include "bench/ServerWorkload.h"

#include "bench/BarePq.h"
#include "core/settings/AppPaths.h"
#include "core/settings/IniHelper.h"
#include "core/storage/DataFolder.h"
#include "core/storage/DatabaseKind.h"
#include "core/storage/ServerSettings.h"
#include "tests/support/PgTestServer.h"

#include <QDir>
#include <stdexcept>

ServerWorkload::ServerWorkload(const QString& root, int receipts, PgTestServer& server)
    : m_folder(root + QStringLiteral("/server-receipts-") + QString::number(receipts)), m_receipts(receipts)
{
    // mkpath also succeeds when the folder already exists, so a rerun reuses the same folder.
    QDir().mkpath(m_folder);
    DataFolder::prepare(m_folder, QStringLiteral(RECEIPTS_SHIPPED_DATA));
    const QString database = server.createDatabase();
    use();
    // Writes the connection kind as server, DataSource as "<socket folder>:<port>", the superuser
    // and an empty password. The chain stops at the first write that fails.
    const bool written =
        WriteIniString(kConnectionSection, kConnectionKindKey, kServerKindName) &&
        WriteIniString(kServerSection, QStringLiteral("DataSource"),
                       server.socketFolder() + QStringLiteral(":%1").arg(server.port())) &&
        WriteIniString(kServerSection, QStringLiteral("Database"), database) &&
        WriteIniString(kServerSection, QStringLiteral("UserID"), PgTestServer::superUser()) &&
        WriteIniString(kServerSection, QStringLiteral("Password"), QString());
    if (!written)
        throw std::runtime_error("cannot write the server keys into Config.ini");
    m_bare =
        std::make_unique<BarePq>(server.socketFolder(), server.port(), database, PgTestServer::superUser());
    // Three years of receipts with the texts the screens write, five lines each, in number order.
    const QByteArray count = QByteArray::number(receipts);
    // Receipt i is numbered "SJ" plus i padded to eight digits, so 42 gives "SJ00000042" with key
    // "sj00000042". Its date lies i*97 mod 94000000 seconds after the start, which spreads dates
    // out of number order, and its total is (i mod 9973)*1.25+5.
    const QByteArray receiptsSql =
        QByteArray("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, PayUnit, PayType, Accountant, Payee, "
                   "TotalMoney, TotalMoneyBig, Remark, ReceiptNOKey) "
                   "select 'SJ' || lpad(i::text, 8, '0'), to_char(timestamp '2013-01-01' + "
                   "(i::bigint * 97 % 94000000) * interval '1 second', 'YYYY-MM-DD HH24:MI:SS'), '交款单位' "
                   "|| (i % 500), "
                   "'现金', '李会计', '王收款', (i % 9973) * 1.25 + 5, '壹佰元整', '备注' || (i % 7), "
                   "'sj' || lpad(i::text, 8, '0') from generate_series(1, ") +
        count + QByteArray(") as i order by i");
    m_bare->exec(receiptsSql.constData());
    // The cross join gives five lines per receipt, j running from 1 to 5, with Num j, Price 1.25
    // and SubTotal 1.25*j, so one receipt's lines add up to 18.75. The product text cycles with i
    // mod 300.
    const QByteArray linesSql =
        QByteArray(
            "insert into tb_ReceiptDetail (\"index\", ReceiptNO, Product, ProUnit, Price, Num, SubTotal, "
            "Remark, Money1, Money2, Money3, Money4, Money5, Money6, Money7, Money8, Money9) "
            "select j, 'SJ' || lpad(i::text, 8, '0'), '产品' || (i % 300) || ' 规格', '个', 1.25, j, "
            "1.25 * j, '', '5', '2', '1', '', '', '', '', '', '' "
            "from generate_series(1, ") +
        count + QByteArray(") as i, generate_series(1, 5) as j order by i, j");
    m_bare->exec(linesSql.constData());
    // As the server's own upkeep leaves a table some time after it was filled.
    m_bare->exec("vacuum analyze tb_ReceiptMain");
    m_bare->exec("vacuum analyze tb_ReceiptDetail");
}

ServerWorkload::~ServerWorkload() = default;

QString ServerWorkload::name() const
{
    // Whole millions and thousands are shortened: 2000000 gives "2M server", 10000 gives "10k
    // server" and 1500 gives "1500 server".
    if (m_receipts >= 1000000 && m_receipts % 1000000 == 0)
        return QString::number(m_receipts / 1000000) + QStringLiteral("M server");
    if (m_receipts >= 1000 && m_receipts % 1000 == 0)
        return QString::number(m_receipts / 1000) + QStringLiteral("k server");
    return QString::number(m_receipts) + QStringLiteral(" server");
}

void ServerWorkload::use() const
{
    AppPaths::setProgramFolder(m_folder);
}
