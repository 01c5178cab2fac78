/*
 * Checks that the receipt and sale charts built by Statistics agree, point for point, with the
 * grid and the lists run under the same conditions. The helpers write receipts and detail lines
 * straight into the database through Database::connection(). Each test then opens a
 * ReceiptStatModel or a Statistics list and compares its texts with the chart's labels and marks.
 * Each test builds a fresh TestEnvironment before inserting anything. The tests also cover the row
 * limit above which no point is read, and a progress callback that stops a run.
 */
#include "core/common/Dialogs.h"
#include "core/statistics/ReceiptStatModel.h"
#include "core/statistics/StatResults.h"
#include "core/storage/Database.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestMain.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Binds the seven values in column order, and stores TotalMoneyBig and Remark empty. total is a
// QVariant so that a test can store an empty value or an integer as well as a double. On failure,
// QVERIFY2 returns from this helper only, and the failure is recorded against the running test.
void insertReceipt(const QString& number, const QString& date, const QString& payUnit, const QString& payType,
                   const QString& accountant, const QString& payee, const QVariant& total)
{
    QSqlQuery q(Database::connection());
    q.prepare(u"insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, PayUnit, PayType, Accountant, Payee, "
              "TotalMoney, TotalMoneyBig, Remark) values (?, ?, ?, ?, ?, ?, ?, '', '')"_s);
    for (const QVariant& v : QVariantList{number, date, payUnit, payType, accountant, payee, total})
        q.addBindValue(v);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
}

// Every detail row gets "index" 1 and SubTotal = price * num. The column name is quoted because
// index is an SQL keyword.
void insertLine(const QString& number, const QString& product, double price, double num)
{
    QSqlQuery q(Database::connection());
    q.prepare(u"insert into tb_ReceiptDetail (\"index\", ReceiptNO, Product, ProUnit, Price, Num, SubTotal, "
              "Remark) values (1, ?, ?, '个', ?, ?, ?, '')"_s);
    for (const QVariant& v : QVariantList{number, product, price, num, price * num})
        q.addBindValue(v);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
}

/// Receipts stored in an order unlike their dates' (the dates have an index of their own), each
/// condition value matching some of them and missing others.
void storeMixedReceipts()
{
    // Columns: receipt number, stored date, pay unit, pay type, accountant, payee.
    const char* rows[][6] = {
        {"R001", "2026-11-28 09:00:00", "甲公司", "现金", "李会计", "王收款"},
        {"R002", "2026-11-03 00:00:00", "甲公司", "转账", "李会计", "王收款"},
        {"R003", "2026-11-20 15:30:00", "乙公司", "现金", "李会计", "王收款"},
        {"R004", "2026-11-01 08:00:00", "甲公司", "现金", "张会计", "王收款"},
        {"R005", "2026-12-02 10:00:00", "甲公司", "现金", "李会计", "赵收款"},
        {"R006", "2026-11-15 11:00:00", "甲公司", "现金", "李会计", "王收款"},
        {"R007", "2026-10-30 12:00:00", "甲公司", "现金", "李会计", "王收款"},
        {"R008", "2026-11-10 00:00:00", "甲公司", "现金", "李会计", "王收款"},
        {"R009", "2026-11-05 13:00:00", "甲公司", "现金", "李会计", "王收款"},
    };
    // k counts from 1, so totals are k * 10.5: R001 gets 10.5 and R009 gets 94.5.
    int k = 0;
    for (const auto& r : rows) {
        ++k;
        insertReceipt(QString::fromUtf8(r[0]), QString::fromUtf8(r[1]), QString::fromUtf8(r[2]),
                      QString::fromUtf8(r[3]), QString::fromUtf8(r[4]), QString::fromUtf8(r[5]), k * 10.5);
        // Products whose groups come out of the database in an order of its own.
        insertLine(QString::fromUtf8(r[0]), k % 2 ? u"纸"_s : u"墨"_s, k % 3 + 0.5, 2);
        // Each receipt also gets a line of the third product priced 1.25 * k with quantity 1. For
        // k = 4 the first line is the even-k product at 4 % 3 + 0.5 = 1.5 times 2, and this line
        // is priced 5.0.
        insertLine(QString::fromUtf8(r[0]), u"笔"_s, 1.25 * k, 1);
    }
}

// Bit 0 switches on the date range, bit 1 the receipt number, bit 2 the pay unit, bit 3 the pay
// type, bit 4 the accountant and bit 5 the payee. The values are fixed and only switched on by the
// mask. For example, mask 5 filters by date and pay unit.
StatConditions conditionsOf(int mask)
{
    StatConditions c;
    c.useDate = mask & 1;
    c.begin = QDate(2026, 11, 1);
    c.end = QDate(2026, 11, 30);
    c.useReceiptNO = mask & 2;
    c.receiptNO = u"R006"_s;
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

/// Label and mark text of every point, in order.
QStringList pointTexts(const QList<StatPoint>& points)
{
    QStringList texts;
    for (const StatPoint& p : points)
        texts.append(p.label + u" | "_s + p.valueText);
    return texts;
}

} // namespace

class TestStatChart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void chartFollowsTheListInEveryCombination_data();
    void chartFollowsTheListInEveryCombination();
    void marksAreTheGridsAmountTexts_data();
    void marksAreTheGridsAmountTexts();
    void beyondTheLimitNothingIsRead();
    void cancelledRunGivesNoPoints();
};

void TestStatChart::chartFollowsTheListInEveryCombination_data()
{
    QTest::addColumn<int>("mask");
    // 64 rows cover every subset of the six condition bits.
    for (int mask = 0; mask < 64; ++mask)
        QTest::addRow("conditions %02x", mask) << mask;
}

void TestStatChart::chartFollowsTheListInEveryCombination()
{
    QFETCH(int, mask);
    TestEnvironment env;
    storeMixedReceipts();
    const StatConditions c = conditionsOf(mask);

    // Grid column 2 is the date and column 7 the amount text. The receipt chart must give the same
    // label and mark for each row, in the grid's order.
    ReceiptStatModel list;
    list.open(c);
    QStringList listed;
    for (int row = 0; row < list.count(); ++row)
        listed.append(list.text(row, 2) + u" | "_s + list.text(row, 7));
    const StatChart receipts = Statistics::ReceiptChart(c);
    QCOMPARE(receipts.rows, qsizetype(list.count()));
    QCOMPARE(pointTexts(receipts.points), listed);

    QStringList sold;
    // Sale list column 1 is the product and column 5 the subtotal text. These must be each sale
    // point's label and mark, in list order.
    for (const QStringList& row : Statistics::SaleList(c).rows)
        sold.append(row.at(1) + u" | "_s + row.at(5));
    QCOMPARE(pointTexts(Statistics::SaleChart(c).points), sold);
}

void TestStatChart::marksAreTheGridsAmountTexts_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shown");
    // Amounts are rounded half away from zero on their decimal writing. So 2.675, whose double
    // lies just below the half, still shows 2.68, and -2.675 shows -2.68. An empty value shows
    // 0.00.
    QTest::addRow("half a cent up") << QVariant(1.005) << u"1.01"_s;
    QTest::addRow("binary just below the half") << QVariant(2.675) << u"2.68"_s;
    QTest::addRow("below the half") << QVariant(1.004) << u"1.00"_s;
    QTest::addRow("plain cents") << QVariant(35318.45) << u"35318.45"_s;
    QTest::addRow("eight digits, no exponent") << QVariant(12345678.9) << u"12345678.90"_s;
    QTest::addRow("whole") << QVariant(100) << u"100.00"_s;
    QTest::addRow("negative half") << QVariant(-2.675) << u"-2.68"_s;
    QTest::addRow("empty") << QVariant() << u"0.00"_s;
}

void TestStatChart::marksAreTheGridsAmountTexts()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);
    TestEnvironment env;
    insertReceipt(u"M1"_s, u"2026-11-02 00:00:00"_s, u"甲"_s, u"现金"_s, u"李"_s, u"王"_s, stored);
    ReceiptStatModel list;
    // Empty conditions select every receipt, and only one was stored, so row 0 is the receipt.
    list.open({});
    QCOMPARE(list.text(0, 7), shown);
    const StatChart chart = Statistics::ReceiptChart({});
    QCOMPARE(chart.points.size(), 1);
    QCOMPARE(chart.points.at(0).valueText, shown);
    // The point's value is the shown text parsed back, so the bar's height matches the rounded
    // mark rather than the stored double.
    QCOMPARE(chart.points.at(0).value, shown.toDouble());
    QCOMPARE(chart.points.at(0).label, u"2026-11-02"_s); // midnight: the date alone, as in the grid
}

void TestStatChart::beyondTheLimitNothingIsRead()
{
    TestEnvironment env;
    storeMixedReceipts();
    // Nine receipts with a limit of 8: tooMany() holds, rows still reports the count 9, and no
    // points are read. With a limit of 9 all nine are read, so a count equal to the limit is
    // allowed.
    const StatChart over = Statistics::ReceiptChart({}, {}, 8);
    QVERIFY(over.tooMany());
    QCOMPARE(over.rows, 9);
    QVERIFY(over.points.isEmpty());
    const StatChart at = Statistics::ReceiptChart({}, {}, 9);
    QVERIFY(!at.tooMany());
    QCOMPARE(at.points.size(), 9);

    const StatChart sales = Statistics::SaleChart({}, {}, 2); // more product groups than two
    QVERIFY(sales.tooMany());
    // Even when over the limit, rows still counts the groups, which equals the sale list's row
    // count.
    QCOMPARE(sales.rows, Statistics::SaleList({}).rows.size());
    QVERIFY(sales.points.isEmpty());
}

void TestStatChart::cancelledRunGivesNoPoints()
{
    TestEnvironment env;
    // The 2500 inserts are committed together as one transaction.
    Database::connection().transaction();
    for (int i = 0; i < 2500; ++i)
        insertReceipt(u"C%1"_s.arg(i), u"2026-11-02 10:00:00"_s, u"甲"_s, u"现金"_s, u"李"_s, u"王"_s, i);
    Database::connection().commit();
    QList<std::pair<qsizetype, qsizetype>> told;
    // The callback gets the rows done and the total, and returns false to stop. The first report
    // is (1000, 2500). At the second report, done is no longer below 2000, so the run stops after
    // exactly two calls and yields no points.
    const StatChart cancelled = Statistics::ReceiptChart({}, [&](qsizetype done, qsizetype total) {
        told.append({done, total});
        return done < 2000;
    });
    QVERIFY(cancelled.cancelled);
    QVERIFY(cancelled.points.isEmpty());
    QCOMPARE(told.size(), 2);
    QCOMPARE(told.at(0), (std::pair<qsizetype, qsizetype>(1000, 2500)));
    // A callback that always continues yields every row. The last receipt, stored as 2499, shows
    // 2499.00.
    const StatChart whole = Statistics::ReceiptChart({}, [](qsizetype, qsizetype) { return true; });
    QVERIFY(!whole.cancelled);
    QCOMPARE(whole.points.size(), 2500);
    QCOMPARE(whole.points.at(2499).valueText, u"2499.00"_s);
}

RECEIPTS_CORE_TEST_MAIN(TestStatChart)
#include "test_statchart.moc"
