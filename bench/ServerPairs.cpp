/*
 * Times the project's receipt list, receipt add and statistics against bare libpq running the same
 * statements on a throwaway PostgreSQL server, one workload per requested size. RunServerPairs
 * starts the server once, then for each size builds a ServerWorkload, registers the six pairs
 * through addPairs and runs them before closing the project's connections. Every project side
 * first calls workload.use() so the project's code works on that workload's folder, while every
 * bare side goes through the workload's own BarePq connection. Both sides add the lengths of the
 * texts they form into g_serverSink, so the work they do counts as used.
 */
#include "bench/BarePq.h"
#include "bench/BenchRunner.h"
#include "bench/Operations.h"
#include "bench/ServerWorkload.h"
#include "core/common/Decimal.h"
#include "core/common/Money.h"
#include "core/receipts/ReceiptEditorFlow.h"
#include "core/receipts/ReceiptLinesModel.h"
#include "core/receipts/ReceiptListModel.h"
#include "core/receipts/ReceiptStore.h"
#include "core/statistics/ReceiptStatModel.h"
#include "core/statistics/StatResults.h"
#include "core/storage/Database.h"
#include "tests/support/PgTestServer.h"

#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

/// Keeps the compiler from dropping texts nobody reads.
volatile qsizetype g_serverSink = 0;

// The six operation names serve both as pair labels and as the list RunServerPairs checks against
// runner.wanted before it starts any server.
const QString kListFill = QStringLiteral("list fill, every cell's text formed");
const QString kListFirst = QStringLiteral("list first screen (40 rows), 全部单据");
const QString kAdd = QStringLiteral("add a 40-line receipt, shared numbering");
const QString kStatShown =
    QStringLiteral("receipt statistics shown, no condition (count, total, first screen)");
const QString kStatRows = QStringLiteral("receipt statistics, every row's texts (what an export reads)");
const QString kSales = QStringLiteral("sales statistics, no condition (5 lines a receipt)");

/// A value as the grids show it: amounts with two decimals, everything else as the server sent it.
QString cellText(const PGresult* result, int row, int column, bool amount)
{
    // A NULL cell gives an empty text; PQgetisnull is what tells it apart from a stored empty
    // string, since PQgetvalue answers an empty string for both.
    if (PQgetisnull(result, row, column))
        return {};
    const char* value = PQgetvalue(result, row, column);
    // Amounts are parsed and formatted again with two decimals, so a server text "12.5" becomes
    // "12.50".
    if (amount)
        return QString::number(std::strtod(value, nullptr), 'f', 2);
    // The text is decoded as UTF-8 using the length libpq reports, so it is not scanned for its
    // terminator.
    return QString::fromUtf8(value, PQgetlength(result, row, column));
}

/// Every cell of every row as text, with the running number in front; `amounts` are the amount
/// columns.
void formTexts(const PGresult* result, std::initializer_list<int> amounts)
{
    const int rows = PQntuples(result);
    const int columns = PQnfields(result);
    for (int row = 0; row < rows; ++row) {
        // The running number counts from 1, and only its length reaches the sink.
        g_serverSink = g_serverSink + QString::number(row + 1).size();
        // A column counts as an amount when its index is in `amounts`; a linear search is enough,
        // since the lists passed hold at most three indexes.
        for (int column = 0; column < columns; ++column)
            g_serverSink =
                g_serverSink + cellText(result, row, column,
                                        std::find(amounts.begin(), amounts.end(), column) != amounts.end())
                                   .size();
    }
}

void readAll(const BarePq& db, const char* sql, std::initializer_list<int> amounts)
{
    // The PGresult is owned here and cleared once its texts are formed.
    PGresult* result = db.query(sql);
    formTexts(result, amounts);
    PQclear(result);
}

/// The bare list: the count, then the rows newest first with every cell's text, `limit` rows at most.
void bareList(const BarePq& db, int limit)
{
    PGresult* count = db.query("select count(*) from tb_ReceiptMain");
    // The count's numeric value goes into the sink, not the length of its text.
    g_serverSink = g_serverSink + std::atoi(PQgetvalue(count, 0, 0));
    PQclear(count);
    // With a limit of 0 no limit clause is appended, so every receipt is read; a limit of 40
    // appends " limit 40". Column 2, TotalMoney, is the only amount.
    const QByteArray sql =
        QByteArray("select ReceiptNO, ReceiptDate, TotalMoney, PayUnit, PayType, Accountant, "
                   "Payee, Remark, VoidTime from tb_ReceiptMain order by ID desc") +
        (limit > 0 ? QByteArray(" limit ") + QByteArray::number(limit) : QByteArray());
    readAll(db, sql.constData(), {2});
}

void projectList(const ServerWorkload& workload, int rows)
{
    workload.use();
    // A `rows` value of 0 means every row, as ReadReceiptListTexts takes it.
    g_serverSink = g_serverSink + ReadReceiptListTexts(rows);
}

// Takes the shared running number and stores the next one in a single statement. The CTE locks row
// 1 of tb_ReceiptNumbering with for update, and the update writes num+1 left-padded with zeros to
// at least the old width: "0099" becomes "0100" and "9999" becomes "10000". It returns the prefix,
// the date part and the number taken. The regex and the bound keep the cast and the increment
// within ten digits and below 2147483647; otherwise the update matches no row.
const char* const kTakeNumber =
    "with taken as (select ReceiptNOBeginNum as num from tb_ReceiptNumbering where ID = 1 for update) "
    "update tb_ReceiptNumbering set ReceiptNOBeginNum = lpad((taken.num::bigint + 1)::text, "
    "greatest(length(taken.num), length((taken.num::bigint + 1)::text)), '0') "
    "from taken where ID = 1 and taken.num ~ '^[0-9]{1,10}$' and taken.num::bigint < 2147483647 "
    "returning tb_ReceiptNumbering.ReceiptNOPreCustom, tb_ReceiptNumbering.ReceiptNOPreDate, taken.num";

/// The statements the program runs to add a receipt on the server, straight through libpq: the
/// shared number taken under its row lock, the number checked, the header and the forty lines
/// (one prepared statement) each under a savepoint, the receipt read back for the change log and
/// the log's row appended under the log's lock, all in one transaction.
void bareAdd(const BarePq& db)
{
    // Everything up to the commit is one transaction, so the numbering row lock stays held until
    // the log row is written.
    db.exec("begin");
    PGresult* taken = db.query(kTakeNumber);
    // The receipt number is the prefix (column 0) followed by the number taken (column 2); column
    // 1, the date part, is not used.
    const QByteArray number = QByteArray(PQgetvalue(taken, 0, 0)) + PQgetvalue(taken, 0, 2);
    PQclear(taken);
    const QByteArray key = number.toLower();
    // The duplicate check matches on the lower-cased key or on the exact number. Its answer is
    // cleared unread, so only the work of the query is timed.
    PQclear(db.query("select ReceiptNO from tb_ReceiptMain where ReceiptNOKey = $1 or ReceiptNO = $2 limit 1",
                     {key.constData(), number.constData()}));
    db.exec("savepoint header");
    // The header carries fixed texts and a fixed total, and only the number and its key are passed
    // as parameters.
    PQclear(db.query("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, PayUnit, PayType, Accountant, "
                     "Payee, TotalMoney, TotalMoneyBig, Remark, ReceiptNOKey) values ($1, '2026-03-05 "
                     "14:07:09', '澄川贸易公司', '转账', '王会计', '李出纳', 1025, '壹仟零贰拾伍元整', "
                     "'办公用品', $2)",
                     {number.constData(), key.constData()}));
    db.exec("release savepoint header");
    db.exec("savepoint lines");
    for (int i = 1; i <= 40; ++i) {
        const QByteArray index = QByteArray::number(i);
        const QByteArray product = QStringLiteral("产品%1 规格A").arg(i).toUtf8();
        const QByteArray amount = QByteArray::number(i * 1.25, 'f', 2);
        const char* values[] = {index.constData(), number.constData(), product.constData(), index.constData(),
                                amount.constData()};
        PQclear(db.run("line", 5, values));
    }
    db.exec("release savepoint lines");
    // Takes the transaction-level advisory lock that the change-log append runs under; it is
    // released at commit.
    PQclear(db.query("select pg_advisory_xact_lock(7325002)"));
    // The stored header and lines are read back and joined, each cell followed by a tab, into the
    // log row's after-content.
    PGresult* main =
        db.query("select ReceiptNO, ReceiptDate, PayUnit, PayType, Accountant, Payee, TotalMoney, "
                 "TotalMoneyBig, Remark, VoidTime, VoidUser, VoidReason from tb_ReceiptMain "
                 "where ReceiptNO = $1",
                 {number.constData()});
    QString snapshot;
    for (int column = 0; column < PQnfields(main); ++column)
        snapshot += cellText(main, 0, column, false) + QLatin1Char('\t');
    PQclear(main);
    PGresult* lines = db.query("select Product, ProUnit, Num, Price, SubTotal, Remark from tb_ReceiptDetail "
                               "where ReceiptNO = $1 order by ID",
                               {number.constData()});
    for (int row = 0; row < PQntuples(lines); ++row)
        for (int column = 0; column < PQnfields(lines); ++column)
            snapshot += cellText(lines, row, column, false) + QLatin1Char('\t');
    PQclear(lines);
    // The log is a hash chain. The newest row's RowHash is the previous link, and it stays empty
    // while the log has no rows.
    PGresult* last = db.query("select RowHash from tb_ChangeLog order by ID desc limit 1");
    const QByteArray previous = PQntuples(last) > 0 ? QByteArray(PQgetvalue(last, 0, 0)) : QByteArray();
    PQclear(last);
    const QByteArray after = snapshot.toUtf8();
    // RowHash is qHash of the after-content followed by the previous hash, written in hexadecimal.
    const QByteArray hash = QByteArray::number(qHash(after + previous), 16);
    PQclear(db.query("insert into tb_ChangeLog (LogTime, UserName, Computer, Operation, ReceiptNO, "
                     "ContentBefore, ContentAfter, PrevHash, RowHash) values ('2026-03-05 14:07:09', '', "
                     "'bench', '新增收据', $1, '', $2, $3, $4)",
                     {number.constData(), after.constData(), previous.constData(), hash.constData()}));
    // Committing releases both the numbering row lock and the advisory lock.
    db.exec("commit");
}

/// What the receipt statistics grid reads to show its first screen: the count and total of one
/// run, then the texts of the rows a screen holds.
void projectStatisticsShown()
{
    // A fresh model is made on each call and opened with no condition, so every timed run includes
    // the count-and-total query.
    ReceiptStatModel model;
    model.open(StatConditions{});
    // At most 40 rows are read, and fewer when the workload holds fewer receipts.
    const int shown = std::min(model.rowCount(), 40);
    for (int row = 0; row < shown; ++row)
        for (int column = 0; column < ReceiptStatModel::kColumnCount; ++column)
            g_serverSink = g_serverSink + model.text(row, column).size();
    g_serverSink = g_serverSink + model.caption().size();
}

void bareStatisticsShown(const BarePq& db)
{
    // The total is summed in cents: each amount is rounded to two decimals, multiplied by 100 and
    // cast to bigint, with NULL counted as 0, so 12.5 adds 1250. Only the length of the sum's text
    // reaches the sink.
    PGresult* totals =
        db.query("select count(*), sum(coalesce(round(TotalMoney::numeric, 2) * 100, 0)::bigint) from "
                 "tb_ReceiptMain");
    g_serverSink = g_serverSink + PQgetlength(totals, 0, 1);
    PQclear(totals);
    // Rows are taken in ID order, 40 at most; column 6 is TotalMoney.
    readAll(db,
            "select ReceiptNO, ReceiptDate, PayUnit, PayType, Accountant, Payee, TotalMoney, Remark from "
            "tb_ReceiptMain order by ID limit 40",
            {6});
}

// The lambdas capture the workload and its connection by reference, so the pairs must run while
// the workload lives; RunServerPairs runs them inside the loop pass that owns the workload.
void addPairs(BenchRunner& runner, const ServerWorkload& workload)
{
    const BarePq& db = workload.bare();
    // The line insert is prepared once on the bare connection before any add runs, and bareAdd
    // calls it by name with five parameters. The nine Money columns get empty texts.
    db.prepare(
        "line",
        "insert into tb_ReceiptDetail (\"index\", ReceiptNO, Product, ProUnit, Price, Num, SubTotal, "
        "Remark, Money9, Money8, Money7, Money6, Money5, Money4, Money3, Money2, Money1) values ($1, $2, "
        "$3, '件', 1.25, $4, $5, '备注', '', '', '', '', '', '', '', '', '')",
        5);
    runner.add(
        {kListFill, workload.name(), [&workload] { projectList(workload, 0); }, [&db] { bareList(db, 0); }});
    runner.add({kListFirst, workload.name(), [&workload] { projectList(workload, 40); },
                [&db] { bareList(db, 40); }});
    // One 40-line grid is shared by every project add run, captured by value in the lambda.
    auto grid = FortyLineGrid();
    runner.add({kAdd, workload.name(),
                [&workload, grid] {
                    workload.use();
                    // An empty receipt number asks for the next running one. A failed check or add
                    // stops the benchmark with qFatal rather than timing a partial run.
                    const auto header = ReceiptEditorFlow::CheckReceipt(BenchReceiptEntry({}));
                    if (!header ||
                        !ReceiptEditorFlow::AddReceipt(*header, *grid, ReceiptNumberSource::NextRunning))
                        qFatal("the project's add failed");
                },
                [&db] { bareAdd(db); }});
    runner.add({kStatShown, workload.name(),
                [&workload] {
                    workload.use();
                    projectStatisticsShown();
                },
                [&db] { bareStatisticsShown(db); }});
    // As on the file: an export reads the rows of a grid that was run when it was shown, so the
    // run (count and total) is made before each timed side, untimed.
    auto shown = std::make_shared<std::unique_ptr<ReceiptStatModel>>();
    // The holder is shared by the prepare and project lambdas. Each prepare makes a new model,
    // which drops the one before it.
    BenchPair everyRow{kStatRows, workload.name(),
                       [shown] { g_serverSink = g_serverSink + (*shown)->shownRows().size(); },
                       [&db] {
                           readAll(db,
                                   "select ReceiptNO, ReceiptDate, PayUnit, PayType, Accountant, Payee, "
                                   "TotalMoney, Remark from tb_ReceiptMain order by ID",
                                   {6});
                       }};
    everyRow.prepare = [&workload, shown] {
        workload.use();
        *shown = std::make_unique<ReceiptStatModel>();
        (*shown)->open(StatConditions{});
    };
    runner.add(everyRow);
    runner.add({kSales, workload.name(),
                [&workload] {
                    workload.use();
                    g_serverSink = g_serverSink + Statistics::SaleList(StatConditions{}).rows.size();
                },
                [&db] {
                    // Detail lines are joined to their headers and grouped by product, unit and
                    // price; columns 2, 3 and 4 (the price and the two sums) are amounts.
                    readAll(db,
                            "select Product, ProUnit, Price, sum(Num) as TotalNum, sum(SubTotal) as SubTotal "
                            "from tb_ReceiptMain as m, tb_ReceiptDetail as d where m.ReceiptNO = d.ReceiptNO "
                            "group by Product, ProUnit, Price",
                            {2, 3, 4});
                }});
}

} // namespace

void RunServerPairs(BenchRunner& runner, const QList<int>& sizes, const QString& root, bool tsv)
{
    const QStringList operations{kListFill, kListFirst, kAdd, kStatShown, kStatRows, kSales};
    // The function returns early, with no server started, when the runner wants none of the six
    // operations or no size is given.
    const bool wanted = std::any_of(operations.cbegin(), operations.cend(),
                                    [&runner](const QString& name) { return runner.wanted(name); });
    if (!wanted || sizes.isEmpty())
        return;
    PgTestServer* server = nullptr;
    try {
        std::fprintf(stderr, "starting a throwaway PostgreSQL server ...\n");
        // PgTestServer::instance() starts the server. If it throws, the reason is printed on
        // stdout as a skip and the rest of the benchmark goes on.
        server = &PgTestServer::instance();
    } catch (const std::exception& e) {
        std::printf("server pairs skipped: %s\n", e.what());
        std::fflush(stdout);
        return;
    }
    // Each size gets its own workload, pairs and run. The project's connections are closed at the
    // end of each pass, before the next workload is used.
    for (int receipts : sizes) {
        std::fprintf(stderr, "preparing %d receipts on the server ...\n", receipts);
        const ServerWorkload workload(root, receipts, *server);
        addPairs(runner, workload);
        runner.run(tsv);
        Database::closeAll();
    }
}
