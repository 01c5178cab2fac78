/*
 * Tests the SQL built for receipt and sale statistics, the lists, grid and charts Statistics
 * builds from it, the stat settings and the export file name. Receipts from kReceipts go into a
 * fresh TestEnvironment database, and matches() restates the conditions in C++ so each of the 64
 * combinations can be checked against the SQL's rows. Amount tests store values of several kinds
 * straight into TotalMoney. The cells, the list total, the grid and SqlDialect::shownCents must
 * then agree on one two-decimal text. Other cases cover texts bound as parameters, void receipts,
 * a failing statement reported through dialogs, and sale grouping.
 */
#include "core/common/AppError.h"
#include "core/common/Decimal.h"
#include "core/settings/IniHelper.h"
#include "core/statistics/ReceiptStatModel.h"
#include "core/statistics/StatResults.h"
#include "core/statistics/StatSettings.h"
#include "core/statistics/StatStatements.h"
#include "core/storage/Database.h"
#include "core/storage/SqlDialect.h"
#include "tests/support/StoredAmountCases.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestMain.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// One tb_ReceiptMain row. The date is kept as text so that matches() can compare it as a string.
struct Receipt
{
    QString number;
    QString date; // as stored
    QString payUnit;
    QString payType;
    QString accountant;
    QString payee;
    double total;
};

// Every condition value matches some receipts and misses others, so each combination of
// conditions selects its own set.
const QList<Receipt> kReceipts{
    {u"R001"_s, u"2026-11-01 00:00:00"_s, u"甲公司"_s, u"现金"_s, u"李会计"_s, u"王收款"_s, 10.0},
    {u"R002"_s, u"2026-11-15 23:59:59"_s, u"乙公司"_s, u"现金"_s, u"李会计"_s, u"王收款"_s, 20.5},
    {u"R003"_s, u"2026-11-30 12:00:00"_s, u"甲公司"_s, u"转账"_s, u"张会计"_s, u"王收款"_s, 30.0},
    {u"R004"_s, u"2026-12-01 00:00:00"_s, u"甲公司"_s, u"现金"_s, u"李会计"_s, u"赵收款"_s, 40.0},
    {u"R005"_s, u"2026-10-31 23:59:59"_s, u"甲公司"_s, u"现金"_s, u"李会计"_s, u"王收款"_s, 50.0},
};

// The remark is the fixed prefix followed by the number, which listTextsAndCaption expects in
// column 8.
void insertReceipt(const Receipt& r)
{
    QSqlQuery q(Database::connection());
    q.prepare(u"insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, PayUnit, PayType, Accountant, Payee, "
              "TotalMoney, TotalMoneyBig, Remark) values (?, ?, ?, ?, ?, ?, ?, '', ?)"_s);
    for (const QVariant& v : QVariantList{r.number, r.date, r.payUnit, r.payType, r.accountant, r.payee,
                                          r.total, QString(u"备注"_s + r.number)})
        q.addBindValue(v);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
}

// SubTotal is stored as price * num, and "index" is always 1.
void insertLine(const QString& number, const QString& product, const QString& unit, double price, double num)
{
    QSqlQuery q(Database::connection());
    q.prepare(u"insert into tb_ReceiptDetail (\"index\", ReceiptNO, Product, ProUnit, Price, Num, SubTotal, "
              u"Remark) "
              "values (1, ?, ?, ?, ?, ?, ?, '')"_s);
    for (const QVariant& v : QVariantList{number, product, unit, price, num, price * num})
        q.addBindValue(v);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
}

/// The conditions of a combination: bit 0 date ... bit 5 payee, with the values below.
StatConditions conditionsOf(int mask)
{
    StatConditions c;
    // Bit 0 is the date, bit 1 the receipt number, bit 2 the pay unit, bit 3 the pay type, bit 4
    // the accountant and bit 5 the payee.
    c.useDate = mask & 1;
    c.begin = QDate(2026, 11, 1);
    c.end = QDate(2026, 11, 30);
    c.useReceiptNO = mask & 2;
    c.receiptNO = u"  R001 "_s; // trimmed before comparing
    c.usePayUnit = mask & 4;
    c.payUnit = u"甲公司"_s;
    c.usePayType = mask & 8;
    c.payType = u"现金"_s;
    c.useAccountant = mask & 16;
    c.accountant = u"李会计"_s;
    c.usePayee = mask & 32;
    c.payee = u"王收款"_s;
    return c;
}

// The date range runs as text from the first second of the begin day to the last second of the end
// day. R002, at the last second of a day inside the range, is in. R005, one second before the
// range, and R004, at midnight after it, are out. The number is compared with its trimmed form.
bool matches(const Receipt& r, const StatConditions& c)
{
    return (!c.useDate || (r.date >= u"2026-11-01 00:00:00"_s && r.date <= u"2026-11-30 23:59:59"_s)) &&
           (!c.useReceiptNO || r.number == u"R001"_s) && (!c.usePayUnit || r.payUnit == c.payUnit) &&
           (!c.usePayType || r.payType == c.payType) && (!c.useAccountant || r.accountant == c.accountant) &&
           (!c.usePayee || r.payee == c.payee);
}

// Duplicates collapse, and a row too short for col adds an empty string.
QSet<QString> column(const QList<QStringList>& rows, int col)
{
    QSet<QString> out;
    for (const QStringList& row : rows)
        out.insert(row.value(col));
    return out;
}

} // namespace

class TestStatStatements : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void receiptLinesAreExact_data();
    void receiptLinesAreExact();
    void saleLinesAreExact();
    void everyCombinationSelectsTheMatchingRows_data();
    void everyCombinationSelectsTheMatchingRows();
    void hostileTextsMatchOnlyThemselves_data();
    void hostileTextsMatchOnlyThemselves();
    void beginAfterEndGivesNothing();
    void totalIsTheSumOfShownAmounts();
    void listTextsAndCaption();
    void amountsOfEveryStoredKind_data();
    void amountsOfEveryStoredKind();
    void storedAmountsFollowTheOneTable_data();
    void storedAmountsFollowTheOneTable();
    void noMatchGivesZeroCaption();
    void voidReceiptsAreLeftOutUnlessAskedFor_data();
    void voidReceiptsAreLeftOutUnlessAskedFor();
    void failedStatementEndsListRun();
    void saleGroupsByProductUnitAndPrice();
    void detailRowsOfOneReceipt();
    void chartPoints();
    void settingsDefaultsAndKeys();
    void exportFileName();
};

void TestStatStatements::receiptLinesAreExact_data()
{
    QTest::addColumn<int>("mask");
    // whereLine is the exact text, spaces included. A null string means no where line is expected.
    QTest::addColumn<QString>("whereLine");
    QTest::addColumn<int>("values");
    QTest::newRow("none") << 0 << QString() << 0;
    QTest::newRow("payee only") << 32 << u" where  Payee =?"_s << 1;
    QTest::newRow("date only") << 1 << u" where  (ReceiptDate between ? and ?)"_s << 2;
    QTest::newRow("all")
        << 63
        << u" where  (ReceiptDate between ? and ?) and ReceiptNO =? and PayUnit =? and PayType =? "
           "and Accountant =? and Payee =?"_s
        << 7;
}

void TestStatStatements::receiptLinesAreExact()
{
    QFETCH(int, mask);
    QFETCH(QString, whereLine);
    QFETCH(int, values);
    const Statement sql = ReceiptStatStatement(conditionsOf(mask));
    QStringList expected{u" select ReceiptNO, ReceiptDate, PayUnit,  PayType, "_s,
                         u" Accountant, Payee, TotalMoney, Remark "_s, u" from tb_ReceiptMain "_s};
    if (!whereLine.isNull())
        expected.append(whereLine);
    QCOMPARE(sql.lines(), expected);
    // The date adds two values and each other condition one, so all six give 7.
    QCOMPARE(sql.values().size(), values);
    if (mask & 1) {
        // The begin bound is the start of the day and the end bound its last second.
        QCOMPARE(sql.values().at(0).toString(), u"2026-11-01 00:00:00"_s);
        QCOMPARE(sql.values().at(1).toString(), u"2026-11-30 23:59:59"_s);
    }
    if (mask == 63)
        QCOMPARE(sql.values().at(2).toString(), u"R001"_s);
}

void TestStatStatements::saleLinesAreExact()
{
    const Statement none = SaleStatStatement(conditionsOf(0));
    // The fifth line is empty without conditions. Conditions go there as "and ..." after the join
    // on ReceiptNO, before the grouping.
    QCOMPARE(none.lines(), (QStringList{u" select Product, ProUnit, Price,  "_s,
                                        u" sum(Num) as TotalNum,  sum(SubTotal) as SubTotal "_s,
                                        u" from tb_ReceiptMain as m, tb_ReceiptDetail as d "_s,
                                        u" where m.ReceiptNO = d.ReceiptNO "_s, QString(),
                                        u" group by Product, ProUnit, Price  "_s}));
    const Statement number = SaleStatStatement(conditionsOf(2));
    QCOMPARE(number.lines().at(4), u" and m.ReceiptNO =?"_s);
    QCOMPARE(number.values(), QVariantList{u"R001"_s});
}

void TestStatStatements::everyCombinationSelectsTheMatchingRows_data()
{
    QTest::addColumn<int>("mask");
    for (int mask = 0; mask < 64; ++mask)
        QTest::addRow("conditions %02x", mask) << mask;
}

void TestStatStatements::everyCombinationSelectsTheMatchingRows()
{
    QFETCH(int, mask);
    TestEnvironment env;
    // Each receipt gets one line with quantity 2 at 1.5.
    for (const Receipt& r : kReceipts) {
        insertReceipt(r);
        insertLine(r.number, u"纸"_s, u"张"_s, 1.5, 2);
    }
    // This line has no receipt, so the join drops it.
    insertLine(u"NOHEADER"_s, u"纸"_s, u"张"_s, 1.5, 100); // never counted
    const StatConditions c = conditionsOf(mask);
    QSet<QString> expected;
    double lines = 0;
    // Each match adds 2 to the quantity. With mask 0, all five match: quantity 10 and subtotal
    // 15.00.
    for (const Receipt& r : kReceipts)
        if (matches(r, c)) {
            expected.insert(r.number);
            lines += 2;
        }
    const StatList list = Statistics::ReceiptList(c);
    QCOMPARE(column(list.rows, 1), expected);
    // The size check catches duplicates that the set would hide.
    QCOMPARE(list.rows.size(), expected.size());

    const StatList sale = Statistics::SaleList(c);
    if (expected.isEmpty()) {
        QVERIFY(sale.rows.isEmpty());
    } else {
        // All lines share product, unit and price, so they form a single group.
        QCOMPARE(sale.rows.size(), 1);
        QCOMPARE(sale.rows.at(0).at(3), QString::number(lines));
        QCOMPARE(sale.rows.at(0).at(5), QString::number(lines * 1.5, 'f', 2));
    }
}

void TestStatStatements::hostileTextsMatchOnlyThemselves_data()
{
    QTest::addColumn<QString>("text");
    // Each text must match only itself, so values are compared by equality. A LIKE pattern would
    // let "%" match everything and "R_1" match R11.
    QTest::newRow("quote") << u"O'Brien"_s;
    QTest::newRow("percent") << u"%"_s;
    QTest::newRow("underscore") << u"R_1"_s;
    QTest::newRow("injection") << u"' OR 1=1 --"_s;
    QTest::newRow("markup") << u"<b>&\""_s;
}

void TestStatStatements::hostileTextsMatchOnlyThemselves()
{
    QFETCH(QString, text);
    TestEnvironment env;
    // Decoys that a pattern or a stripped quote would match.
    for (const QString& other : {u"R11"_s, u"OBrien"_s, u"x"_s})
        insertReceipt({other, u"2026-11-02 10:00:00"_s, other, u"现金"_s, u"李会计"_s, u"王收款"_s, 1});
    insertReceipt({text, u"2026-11-02 10:00:00"_s, text, u"现金"_s, u"李会计"_s, u"王收款"_s, 1});
    insertLine(text, u"纸"_s, u"张"_s, 1, 1);
    // R11's line has a different product, so a sale query matching more than the one receipt would
    // show it.
    insertLine(u"R11"_s, u"笔"_s, u"支"_s, 1, 1);

    StatConditions byNumber;
    byNumber.useReceiptNO = true;
    byNumber.receiptNO = text;
    const StatList list = Statistics::ReceiptList(byNumber);
    QCOMPARE(list.rows.size(), 1);
    QCOMPARE(list.rows.at(0).at(1), text);
    const StatList sale = Statistics::SaleList(byNumber);
    QCOMPARE(sale.rows.size(), 1);
    QCOMPARE(sale.rows.at(0).at(1), u"纸"_s);

    StatConditions byUnit;
    byUnit.usePayUnit = true;
    byUnit.payUnit = text;
    // Column 3 is the pay unit.
    QCOMPARE(column(Statistics::ReceiptList(byUnit).rows, 3), QSet<QString>{text});
}

void TestStatStatements::beginAfterEndGivesNothing()
{
    TestEnvironment env;
    for (const Receipt& r : kReceipts)
        insertReceipt(r);
    StatConditions c;
    c.useDate = true;
    c.begin = QDate(2026, 12, 1);
    c.end = QDate(2026, 11, 1);
    // A begin date after the end date selects nothing.
    QVERIFY(Statistics::ReceiptList(c).rows.isEmpty());
    QVERIFY(Statistics::SaleList(c).rows.isEmpty());
    // The same day counts whole, from 00:00:00 to 23:59:59.
    c.begin = c.end = QDate(2026, 11, 15);
    QCOMPARE(column(Statistics::ReceiptList(c).rows, 1), QSet<QString>{u"R002"_s});
}

void TestStatStatements::totalIsTheSumOfShownAmounts()
{
    TestEnvironment env;
    // Each 1.004 shows as 1.00. The total sums the shown cents, giving 2.00, where rounding 2.008
    // would give 2.01.
    insertReceipt({u"A1"_s, u"2026-11-02 10:00:00"_s, u"甲"_s, u"现金"_s, u"李"_s, u"王"_s, 1.004});
    insertReceipt({u"A2"_s, u"2026-11-02 11:00:00"_s, u"甲"_s, u"现金"_s, u"李"_s, u"王"_s, 1.004});
    insertLine(u"A1"_s, u"纸"_s, u"张"_s, 1.004, 1);
    insertLine(u"A2"_s, u"笔"_s, u"支"_s, 1.004, 1);
    const StatList list = Statistics::ReceiptList({});
    QCOMPARE(list.rows.at(0).at(7), u"1.00"_s);
    QCOMPARE(list.total.toFixed(2), u"2.00"_s);
    QCOMPARE(list.caption, u"统计结果 - 记录总数: 2    销售总额: 2.00"_s);
    // The sale caption counts the two product groups and sums their shown subtotals the same way.
    QCOMPARE(Statistics::SaleList({}).caption, u"统计结果 - 记录总数: 2    销售总额: 2.00"_s);
}

void TestStatStatements::listTextsAndCaption()
{
    TestEnvironment env;
    insertReceipt({u"B1"_s, u"2026-11-02 00:00:00"_s, u"甲"_s, u"现金"_s, u"李"_s, u"王"_s, 12.5});
    insertReceipt({u"B2"_s, u"2026-11-03 08:09:10"_s, u"乙"_s, u"转账"_s, u"张"_s, u"赵"_s, 0.125});
    const StatList list = Statistics::ReceiptList({});
    // Columns: sequence number, receipt number, date, pay unit, pay type, accountant, payee,
    // amount, remark. A midnight time shows the date alone.
    QCOMPARE(list.rows.at(0), (QStringList{u"1"_s, u"B1"_s, u"2026-11-02"_s, u"甲"_s, u"现金"_s, u"李"_s,
                                           u"王"_s, u"12.50"_s, u"备注B1"_s}));
    QCOMPARE(list.rows.at(1).mid(0, 3), (QStringList{u"2"_s, u"B2"_s, u"2026-11-03 08:09:10"_s}));
    QCOMPARE(list.rows.at(1).at(7), u"0.13"_s); // half away from zero
    // 12.50 + 0.13 = 12.63.
    QCOMPARE(list.caption, u"统计结果 - 记录总数: 2    销售总额: 12.63"_s);
}

void TestStatStatements::amountsOfEveryStoredKind_data()
{
    QTest::addColumn<QVariant>("stored");
    // Doubles near halves, a negative amount that rounds to nothing, values past 10^15, an
    // integer, text and a null string.
    QTest::newRow("half up") << QVariant(1.005);
    QTest::newRow("negative half") << QVariant(-0.125);
    QTest::newRow("just under a half") << QVariant(0.0049999999999);
    QTest::newRow("rounds to nothing") << QVariant(-0.001);
    QTest::newRow("large") << QVariant(123456789012.345);
    QTest::newRow("beyond 10^15") << QVariant(1e20);
    QTest::newRow("whole number") << QVariant(qlonglong(12));
    QTest::newRow("text") << QVariant(u"12.345"_s);
    QTest::newRow("empty") << QVariant(QMetaType::fromType<QString>());
}

void TestStatStatements::amountsOfEveryStoredKind()
{
    QFETCH(QVariant, stored);
    TestEnvironment env;
    insertReceipt({u"E1"_s, u"2026-11-02 10:00:00"_s, u"甲"_s, u"现金"_s, u"李"_s, u"王"_s, 0});
    QSqlQuery q(Database::connection());
    q.prepare(u"update tb_ReceiptMain set TotalMoney = ?"_s);
    q.addBindValue(stored);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    QVERIFY(q.exec(u"select TotalMoney from tb_ReceiptMain"_s) && q.next());
    // The list writes each amount as the general two-decimal writing does from the stored value.
    const QString expected = Statistics::TwoDecimals(q.value(0));
    // Ends this query's result set before the list runs its own queries on the same connection.
    q.finish();
    const StatList list = Statistics::ReceiptList({});
    QCOMPARE(list.rows.at(0).at(7), expected);
    // With one receipt, the total equals the cell.
    QCOMPARE(list.total.toFixed(2), expected);
}

void TestStatStatements::storedAmountsFollowTheOneTable_data()
{
    // Adds the shared stored and shown rows.
    AddStoredAmountRows();
}

// The cells, the list's total and the SQL that sums the shown cents in the database all show
// each stored amount as the one rule does.
void TestStatStatements::storedAmountsFollowTheOneTable()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);
    TestEnvironment env;
    insertReceipt({u"E1"_s, u"2026-11-02 10:00:00"_s, u"甲"_s, u"现金"_s, u"李"_s, u"王"_s, 0});
    QSqlQuery q(Database::connection());
    q.prepare(u"update tb_ReceiptMain set TotalMoney = ?"_s);
    q.addBindValue(stored);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    // shownCents gives the amount as whole cents in SQL, and cents times 0.01 must equal the shown
    // text.
    QVERIFY2(q.exec(u"select "_s + SqlDialect::shownCents(u"TotalMoney"_s) + u" from tb_ReceiptMain"_s),
             qPrintable(q.lastError().text()));
    QVERIFY(q.next());
    QCOMPARE(Decimal::fromInt(q.value(0).toLongLong()) * Decimal::parse(u"0.01"_s), Decimal::parse(shown));
    q.finish();
    const StatList list = Statistics::ReceiptList({});
    QCOMPARE(list.rows.at(0).at(7), shown);
    QCOMPARE(list.total.toFixed(2), shown);
    ReceiptStatModel grid; // reads its pages and its total apart from the whole list
    grid.open(StatConditions{});
    QCOMPARE(grid.text(0, 7), shown);
    QCOMPARE(grid.total().toFixed(2), shown);
}

void TestStatStatements::noMatchGivesZeroCaption()
{
    TestEnvironment env;
    const StatList list = Statistics::ReceiptList({});
    QVERIFY(list.rows.isEmpty());
    // Even with no rows, the caption shows a count of 0 and 0.00.
    QCOMPARE(list.caption, u"统计结果 - 记录总数: 0    销售总额: 0.00"_s);
}

void TestStatStatements::failedStatementEndsListRun()
{
    TestEnvironment env;
    // Without the detail table, the sale statement fails.
    env.exec(u"drop table tb_ReceiptDetail"_s);
    QVERIFY_THROWS_EXCEPTION(AppError, Statistics::SaleList({}));
    QCOMPARE(env.dialogs.texts(Dialogs::Kind::Plain).size(), 1); // the data-access report
    QVERIFY(env.dialogs.texts(Dialogs::Kind::Plain).at(0).startsWith(u"函数名：GetQuery"_s));
    const StatChart chart = Statistics::SaleChart({}); // reported once more, and no points
    QVERIFY(chart.points.isEmpty());
    // A failed chart is not reported as over the limit.
    QVERIFY(!chart.tooMany());
    QCOMPARE(env.dialogs.texts(Dialogs::Kind::Plain).size(), 2);
}

void TestStatStatements::saleGroupsByProductUnitAndPrice()
{
    TestEnvironment env;
    insertReceipt({u"C1"_s, u"2026-11-02 10:00:00"_s, u"甲"_s, u"现金"_s, u"李"_s, u"王"_s, 0});
    insertReceipt({u"C2"_s, u"2026-11-02 10:00:00"_s, u"甲"_s, u"现金"_s, u"李"_s, u"王"_s, 0});
    // The first two lines share product, unit and price 2, giving quantity 1.5 + 2 = 3.5 and
    // subtotal 7.00. Sorting on columns from 1 removes any dependence on the database's row order
    // and on the sequence numbers.
    insertLine(u"C1"_s, u"纸"_s, u"张"_s, 2, 1.5);
    insertLine(u"C2"_s, u"纸"_s, u"张"_s, 2, 2);
    insertLine(u"C2"_s, u"纸"_s, u"张"_s, 3, 1); // another price
    insertLine(u"C2"_s, u"纸"_s, u"包"_s, 2, 1); // another unit
    QList<QStringList> rows = Statistics::SaleList({}).rows;
    std::sort(rows.begin(), rows.end(),
              [](const QStringList& a, const QStringList& b) { return a.mid(1) < b.mid(1); });
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0).mid(1), (QStringList{u"纸"_s, u"包"_s, u"1"_s, u"2.00"_s, u"2.00"_s}));
    QCOMPARE(rows.at(1).mid(1), (QStringList{u"纸"_s, u"张"_s, u"1"_s, u"3.00"_s, u"3.00"_s}));
    QCOMPARE(rows.at(2).mid(1), (QStringList{u"纸"_s, u"张"_s, u"3.5"_s, u"2.00"_s, u"7.00"_s}));
    const QList<StatPoint> points = Statistics::SaleChart({}).points;
    QCOMPARE(points.size(), 3);
    // Quantities add up as written: 0.1 and 0.2 make 0.3.
    insertLine(u"C1"_s, u"墨"_s, u"瓶"_s, 1, 0.1);
    insertLine(u"C2"_s, u"墨"_s, u"瓶"_s, 1, 0.2);
    const QList<QStringList> withInk = Statistics::SaleList({}).rows;
    // The sum shows 0.3, not the binary 0.30000000000000004.
    QVERIFY(std::any_of(withInk.begin(), withInk.end(),
                        [](const QStringList& r) { return r.at(1) == u"墨"_s && r.at(3) == u"0.3"_s; }));
    // The points were read before the ink lines, and their labels are products.
    QCOMPARE(points.at(0).label, u"纸"_s);
}

void TestStatStatements::detailRowsOfOneReceipt()
{
    TestEnvironment env;
    insertLine(u"D1"_s, u"纸"_s, u"张"_s, 1.5, 3);
    insertLine(u"D1"_s, u"笔"_s, u"支"_s, 2, 1);
    insertLine(u"D2"_s, u"墨"_s, u"瓶"_s, 9, 1);
    // Lines are found by receipt number alone, with no receipt stored. Columns: index, number,
    // product, unit, quantity, price, subtotal, remark.
    const QList<QStringList> rows = Statistics::ReceiptDetailRows(u"D1"_s);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0),
             (QStringList{u"1"_s, u"D1"_s, u"纸"_s, u"张"_s, u"3"_s, u"1.50"_s, u"4.50"_s, QString()}));
    // The injection text is bound as a value and matches nothing.
    QVERIFY(Statistics::ReceiptDetailRows(u"' OR 1=1 --"_s).isEmpty());
}

void TestStatStatements::chartPoints()
{
    TestEnvironment env;
    insertReceipt({u"E1"_s, u"2026-11-02 10:00:00"_s, u"甲"_s, u"现金"_s, u"李"_s, u"王"_s, 12.5});
    const QList<StatPoint> points = Statistics::ReceiptChart({}).points;
    QCOMPARE(points.size(), 1);
    // A time other than midnight keeps the full label.
    QCOMPARE(points.at(0).label, u"2026-11-02 10:00:00"_s);
    QCOMPARE(points.at(0).value, 12.5);
    QCOMPARE(points.at(0).valueText, u"12.50"_s);
}

void TestStatStatements::settingsDefaultsAndKeys()
{
    TestEnvironment env;
    // Defaults: show style 0, and only the date condition is ticked.
    QCOMPARE(StatSettings::showStyle(), 0);
    // A first start: only the date condition is ticked.
    for (int c = 0; c < StatSettings::ConditionCount; ++c)
        QCOMPARE(StatSettings::condition(StatSettings::Condition(c)), c == StatSettings::Date);
    StatSettings::setCondition(StatSettings::Accountant, false);
    StatSettings::setShowStyle(3);
    // Values are stored as text in section Main. The accountant's key is StatAccount.
    QCOMPARE(ReadIniString(u"Main"_s, u"StatAccount"_s, QString()), u"0"_s);
    QCOMPARE(ReadIniString(u"Main"_s, u"StatShowStyle"_s, QString()), u"3"_s);
    QVERIFY(!StatSettings::condition(StatSettings::Accountant));
    WriteIniString(u"Main"_s, u"StatPayee"_s, u"abc"_s);
    QVERIFY(!StatSettings::condition(StatSettings::Payee)); // no number: as if absent
    // The other condition keys are checked one by one.
    QCOMPARE(StatSettings::keyOf(StatSettings::Date), u"StatReceiptDate"_s);
    QCOMPARE(StatSettings::keyOf(StatSettings::ReceiptNO), u"StatReceiptNO"_s);
    QCOMPARE(StatSettings::keyOf(StatSettings::PayUnit), u"StatPayUnit"_s);
    QCOMPARE(StatSettings::keyOf(StatSettings::PayType), u"StatPayType"_s);
    QCOMPARE(StatSettings::keyOf(StatSettings::Payee), u"StatPayee"_s);
}

void TestStatStatements::exportFileName()
{
    // Month and day are zero-padded, so month 1 and day 5 show as 01 and 05.
    QCOMPARE(Statistics::ExportFileName(u"收据统计"_s, QDate(2026, 12, 13)),
             u"收据统计(统计时间2026年12月13日)"_s);
    QCOMPARE(Statistics::ExportFileName(u"销量统计"_s, QDate(2027, 1, 5)),
             u"销量统计(统计时间2027年01月05日)"_s);
}

RECEIPTS_CORE_TEST_MAIN(TestStatStatements)
#include "test_statstatements.moc"

void TestStatStatements::voidReceiptsAreLeftOutUnlessAskedFor_data()
{
    QTest::addColumn<bool>("includeVoid");
    QTest::addColumn<QString>("receiptCaption");
    QTest::addColumn<QString>("saleTotal");
    // R001 alone totals 10.00. With void R002 added, the total is 10 + 20.5 = 30.50.
    QTest::newRow("left out") << false << u"统计结果 - 记录总数: 1    销售总额: 10.00"_s << u"10.00"_s;
    QTest::newRow("included") << true << u"统计结果 - 记录总数: 2    销售总额: 30.50"_s << u"30.50"_s;
}

void TestStatStatements::voidReceiptsAreLeftOutUnlessAskedFor()
{
    QFETCH(bool, includeVoid);
    QFETCH(QString, receiptCaption);
    QFETCH(QString, saleTotal);
    TestEnvironment env;
    insertReceipt(kReceipts.at(0));
    insertReceipt(kReceipts.at(1));
    insertLine(u"R001"_s, u"纸"_s, u"个"_s, 10, 1);
    insertLine(u"R002"_s, u"纸"_s, u"个"_s, 20.5, 1);
    // Filling the three Void columns marks R002 void.
    env.exec(u"update tb_ReceiptMain set VoidTime = '2026-11-16 08:00:00', VoidUser = 'admin', "
             "VoidReason = '开错' where ReceiptNO = 'R002'"_s);
    StatConditions c;
    c.includeVoid = includeVoid;
    // Both the receipt caption and the sale total follow includeVoid.
    QCOMPARE(Statistics::ReceiptList(c).caption, receiptCaption);
    QCOMPARE(Statistics::SaleList(c).total.toFixed(2), saleTotal);
}
