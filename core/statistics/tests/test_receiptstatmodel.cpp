/*
 * Tests ReceiptStatModel against the Statistics list functions. Each case sets up a
 * TestEnvironment, stores receipts with insertReceipt or insertMany and opens the model with
 * conditions. It then compares the model's texts, caption, totals and order with
 * Statistics::ReceiptList, or with gridSorted, a stable sort by GridOrder::less. The cases cover
 * the never-run state, reading hundreds of rows out of order, two-decimal totals, mixed-kind
 * sorting, persistent indexes across sorts, literal bound conditions and a failed run that keeps
 * the earlier result.
 */
#include "core/common/AppError.h"
#include "core/common/Dialogs.h"
#include "core/common/GridOrder.h"
#include "core/statistics/ReceiptStatModel.h"
#include "core/statistics/StatResults.h"
#include "core/storage/Database.h"
#include "tests/support/GridOrderCases.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestMain.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

/// Stores a receipt header; a null value is stored as NULL.
void insertReceipt(const QString& number, const QString& date, const QString& payUnit, const QVariant& total,
                   const QVariant& remark = u""_s)
{
    // PayType, Accountant, Payee and TotalMoneyBig get constant values. Only the number, date, pay
    // unit, total and remark vary, bound in that order to the five ? marks.
    QSqlQuery q(Database::connection());
    q.prepare(u"insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, PayUnit, PayType, Accountant, Payee, "
              "TotalMoney, TotalMoneyBig, Remark) values (?, ?, ?, '现金', '李会计', '王收款', ?, '', ?)"_s);
    for (const QVariant& v : QVariantList{number, date, payUnit, total, remark})
        q.addBindValue(v);
    // QVERIFY2 prints the driver's error text on failure. Inside this void helper a failure
    // returns only from the helper, not from the calling test.
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
}

void insertMany(int count)
{
    // All inserts run inside one transaction and become visible together at the commit.
    Database::connection().transaction();
    // For i = 1 this stores SJ00001, "2026-02-02 10:00:00", 甲公司, 1.005 and 备注. For i = 3 the hour
    // is 00, and for i = 7 the remark is NULL. Odd i gives 甲公司, so 20 receipts hold 10 of them.
    for (int i = 1; i <= count; ++i)
        insertReceipt(u"SJ%1"_s.arg(i, 5, 10, QLatin1Char('0')),
                      u"2026-%1-%2 %3:00:00"_s.arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                          .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                          .arg(i % 3 == 0 ? 0 : 9 + i % 10, 2, 10, QLatin1Char('0')),
                      i % 2 ? u"甲公司"_s : u"乙公司"_s, i * 1.005, i % 7 ? QVariant(u"备注"_s) : QVariant());
    Database::connection().commit();
}

QList<QStringList> modelRows(const ReceiptStatModel& model)
{
    QList<QStringList> rows;
    // Every cell is read through the model's text accessor, giving rows of the same shape as
    // StatList::rows.
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model.columnCount(); ++c)
            cells.append(model.text(r, c));
        rows.append(cells);
    }
    return rows;
}

/// The rows in the order a grid holding them all sorts them by a heading (none: column -1).
QList<QStringList> gridSorted(const QList<QStringList>& rows, int column, Qt::SortOrder order)
{
    if (column < 0)
        return rows; // not sorted: the running order
    // As the grids' proxy sorts: stable, equal values in their running order both ways.
    QList<QStringList> sorted = rows;
    // Descending order swaps the comparison's arguments rather than reversing the ascending
    // result; this is what keeps ties in running order.
    std::stable_sort(sorted.begin(), sorted.end(), [&](const QStringList& a, const QStringList& b) {
        return order == Qt::AscendingOrder ? GridOrder::less(a.at(column), b.at(column))
                                           : GridOrder::less(b.at(column), a.at(column));
    });
    return sorted;
}

} // namespace

class TestReceiptStatModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void neverRunHoldsOneEmptyRow();
    void pagesShowTheWholeListsTexts();
    void totalIsTheSumOfTheShownAmounts_data();
    void totalIsTheSumOfTheShownAmounts();
    void sortsAsTheGridSortsItsTexts_data();
    void sortsAsTheGridSortsItsTexts();
    void sortsTheTableOfCasesInTheDatabase();
    void selectionFollowsItsReceipt();
    void pagesHoldTheirRowsWhicheverWayTheGridScrolls_data();
    void pagesHoldTheirRowsWhicheverWayTheGridScrolls();
    void conditionsFindExactlyTheirRows();
    void aFailedRunKeepsWhatWasShown();
};

void TestReceiptStatModel::neverRunHoldsOneEmptyRow()
{
    TestEnvironment env;
    insertMany(3);
    ReceiptStatModel model;
    // Before any open, the model reports a single row of nine empty texts.
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.shownRows().toList(), QList<QStringList>{QStringList(9, QString())});
    model.open(StatConditions{});
    QCOMPARE(model.rowCount(), 3);
    StatConditions none;
    none.useReceiptNO = true;
    none.receiptNO = u"没有"_s;
    model.open(none);
    // A run with no matches leaves zero rows and a 0.00 total in the caption.
    QCOMPARE(model.rowCount(), 0); // a run without matches shows the headings alone
    QVERIFY(model.shownRows().isEmpty());
    QCOMPARE(model.caption(), u"统计结果 - 记录总数: 0    销售总额: 0.00"_s);
}

void TestReceiptStatModel::pagesShowTheWholeListsTexts()
{
    TestEnvironment env;
    insertMany(700); // several pages
    // The whole list is the reference: the model's caption and every one of its 700 rows must
    // match it.
    const StatList whole = Statistics::ReceiptList(StatConditions{});
    ReceiptStatModel model;
    model.open(StatConditions{});
    QCOMPARE(model.rowCount(), 700);
    QCOMPARE(model.caption(), whole.caption);
    // Read from the far end first, then from the top: pages read out of order hold the same rows.
    QCOMPARE(model.text(699, 1), whole.rows.at(699).at(1));
    QCOMPARE(model.text(300, 7), whole.rows.at(300).at(7));
    QCOMPARE(modelRows(model), whole.rows);
    QCOMPARE(model.shownRows().toList(), whole.rows);
}

void TestReceiptStatModel::totalIsTheSumOfTheShownAmounts_data()
{
    QTest::addColumn<QVariantList>("amounts");
    QTest::addColumn<QString>("total");
    // Each expected total sums the shown two-decimal amounts. For example, 1.005, 2.675 and 0.125
    // show as 1.01, 2.68 and 0.13, which give 3.82. In the large case, 987654321.995 shows as
    // 987654322.00, so the total is 1111111111.14.
    QTest::newRow("two of 1.004") << QVariantList{1.004, 1.004} << u"2.00"_s;
    QTest::newRow("a half cent up") << QVariantList{1.005, 2.675, 0.125} << u"3.82"_s;
    QTest::newRow("below zero") << QVariantList{-1.005, 0.004, -0.005} << u"-1.02"_s;
    QTest::newRow("empty amount") << QVariantList{QVariant(), 12.5} << u"12.50"_s;
    QTest::newRow("large") << QVariantList{123456789.125, 987654321.995, 0.005} << u"1111111111.14"_s;
}

void TestReceiptStatModel::totalIsTheSumOfTheShownAmounts()
{
    QFETCH(QVariantList, amounts);
    QFETCH(QString, total);
    TestEnvironment env;
    for (int i = 0; i < amounts.size(); ++i)
        insertReceipt(u"R%1"_s.arg(i), u"2026-12-01 10:00:00"_s, u"甲公司"_s, amounts.at(i));
    ReceiptStatModel model;
    model.open(StatConditions{});
    QCOMPARE(model.total().toFixed(2), total);
    const StatList whole = Statistics::ReceiptList(StatConditions{});
    QCOMPARE(model.caption(), whole.caption);
    // Column 7 is 总金额. Summing the model's own shown texts must give the same total, so the total
    // can be recomputed from the grid.
    QCOMPARE(Statistics::ShownTotal(modelRows(model), 7).toFixed(2), total);
}

void TestReceiptStatModel::sortsAsTheGridSortsItsTexts_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("ascending");
    // Every column is sorted in both directions, as one data row each.
    for (int column = 0; column < ReceiptStatModel::kColumnCount; ++column) {
        QTest::addRow("column %d up", column) << column << true;
        QTest::addRow("column %d down", column) << column << false;
    }
}

void TestReceiptStatModel::sortsAsTheGridSortsItsTexts()
{
    QFETCH(int, column);
    QFETCH(bool, ascending);
    TestEnvironment env;
    // Mixed kinds in one column: numbers, dates and texts, letter case, blanks, empty and missing
    // values, equal amounts (1.004 shows as 1.00) that keep their running order.
    insertReceipt(u"SJ10"_s, u"2026-12-01 09:30:00"_s, u"b公司"_s, 1.004, u"x"_s);
    insertReceipt(u"SJ9"_s, u"2026-11-20 00:00:00"_s, u"A公司"_s, 1.0, QVariant());
    insertReceipt(u"10"_s, u"2026-12-10 16:05:09"_s, u" 12"_s, 100.0, u"2026-01-05"_s);
    insertReceipt(u"9"_s, u"2026-09-02 08:00:00"_s, u"-3.5"_s, 9.0, u""_s);
    insertReceipt(u"2026-01-05"_s, u"2026-11-20 00:00:00"_s, u"a公司"_s, -2.5, u"X"_s);
    // The 1.0 amounts of SJ9, abc and -3.5, together with SJ10's 1.004, all show as 1.00, making
    // four equal values in column 7.
    insertReceipt(u"abc"_s, u"2025-01-01 00:00:00"_s, u"1.5.3"_s, 1.0, u"007"_s);
    insertReceipt(u"ABD"_s, u"2026-12-01 09:30:00"_s, u""_s, 0.0, u"+7"_s);
    insertReceipt(u"-3.5"_s, u"2027-02-28 23:59:59"_s, u"2026-02-03 04:05:06"_s, 1.0, u"甲"_s);
    ReceiptStatModel model;
    model.open(StatConditions{});
    // The running order is captured before sorting. The sorted model and its shownRows must both
    // equal a grid's stable sort of those texts.
    const QList<QStringList> unsorted = modelRows(model);
    const Qt::SortOrder order = ascending ? Qt::AscendingOrder : Qt::DescendingOrder;
    model.sort(column, order);
    QCOMPARE(modelRows(model), gridSorted(unsorted, column, order));
    QCOMPARE(model.shownRows().toList(), gridSorted(unsorted, column, order));
}

// The database's order of a text column passes the same table as the grids' own order.
void TestReceiptStatModel::sortsTheTableOfCasesInTheDatabase()
{
    TestEnvironment env;
    // The cases are stored shuffled, so the expected order can only come from sorting. Column 3 is
    // 交款单位.
    const QStringList shuffled = GridOrderCasesShuffled();
    for (int i = 0; i < shuffled.size(); ++i)
        insertReceipt(u"R%1"_s.arg(i), u"2026-12-01 10:00:00"_s, shuffled.at(i), 1.0);
    ReceiptStatModel model;
    model.open(StatConditions{});
    QStringList expected = GridOrderCases();
    for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        model.sort(3, order);
        QStringList payUnits;
        for (int r = 0; r < model.rowCount(); ++r)
            payUnits.append(model.text(r, 3));
        QCOMPARE(payUnits, expected);
        // The descending pass expects the exact reverse of the case table.
        std::reverse(expected.begin(), expected.end());
    }
}

void TestReceiptStatModel::selectionFollowsItsReceipt()
{
    TestEnvironment env;
    insertMany(300);
    ReceiptStatModel model;
    model.open(StatConditions{});
    // Row 5 is the sixth receipt, SJ00006, whose amount is 6 × 1.005. A persistent index has to
    // follow it through each sort.
    const QPersistentModelIndex selected = model.index(5, 1);
    const QString number = model.text(5, 1);
    model.sort(7, Qt::DescendingOrder); // the largest amounts first: the receipt moves far down
    QVERIFY(selected.isValid());
    // The amounts grow with i, so in descending amount order the sixth-smallest of 300 lands at
    // row 294.
    QCOMPARE(selected.row(), 300 - 6);
    QCOMPARE(model.text(selected.row(), 1), number);
    QCOMPARE(model.text(selected.row(), 0), u"6"_s); // its running number goes with it
    // A second sort, by 序号 descending, moves the row again; the index must still point at the same
    // receipt.
    model.sort(0, Qt::DescendingOrder);
    QCOMPARE(model.text(selected.row(), 1), number);
}

void TestReceiptStatModel::pagesHoldTheirRowsWhicheverWayTheGridScrolls_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<QList<int>>("rows");
    // Far jumps mixed with neighbouring rows read backwards, such as 64 then 63 and 320 then 319,
    // check that rows read out of order still match.
    const QList<int> jumps{650, 3, 64, 63, 320, 319, 699, 0, 400, 65, 1};
    QList<int> down;
    for (int row = 0; row < 700; ++row)
        down.append(row);
    // Reverse iterators give the rows from 699 down to 0.
    QList<int> up(down.crbegin(), down.crend());
    QTest::newRow("running order, down") << -1 << true << down;
    QTest::newRow("running order, up") << -1 << true << up;
    QTest::newRow("running order, jumps") << -1 << true << jumps;
    QTest::newRow("序号 descending, down") << 0 << false << down;
    QTest::newRow("总金额, up") << 7 << true << up;
    QTest::newRow("交款单位 descending, jumps") << 3 << false << jumps;
}

void TestReceiptStatModel::pagesHoldTheirRowsWhicheverWayTheGridScrolls()
{
    QFETCH(int, column);
    QFETCH(bool, ascending);
    QFETCH(QList<int>, rows);
    TestEnvironment env;
    insertMany(700);
    ReceiptStatModel model;
    // The tester checks the model's consistency and signals throughout, and reports any breach as
    // a QtTest failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.open(StatConditions{});
    const Qt::SortOrder order = ascending ? Qt::AscendingOrder : Qt::DescendingOrder;
    const QList<QStringList> expected =
        gridSorted(Statistics::ReceiptList(StatConditions{}).rows, column, order);
    // Column -1 leaves the running order, which gridSorted also returns unchanged.
    if (column >= 0)
        model.sort(column, order);
    for (const int row : rows) {
        // Each visited row checks 序号, 收据编号 and the sorted column, or 总金额 when nothing is sorted.
        for (const int c : {0, 1, column < 0 ? 7 : column})
            QCOMPARE(model.text(row, c), expected.at(row).at(c));
    }
}

void TestReceiptStatModel::conditionsFindExactlyTheirRows()
{
    TestEnvironment env;
    insertMany(20);
    // A quote, a comment marker and LIKE wildcards must be matched literally, because the values
    // are bound and compared with =.
    insertReceipt(u"' OR 1=1 --"_s, u"2026-12-01 10:00:00"_s, u"%_"_s, 3.0);
    ReceiptStatModel model;
    StatConditions c;
    c.useReceiptNO = true;
    c.receiptNO = u"' OR 1=1 --"_s;
    model.open(c);
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.text(0, 3), u"%_"_s);
    c.useReceiptNO = false;
    c.usePayUnit = true;
    c.payUnit = u"甲公司"_s;
    model.open(c);
    QCOMPARE(model.rowCount(), 10);
    // Sorting by 开单日期 reorders only the filtered rows; all ten must still be 甲公司.
    model.sort(2, Qt::AscendingOrder);
    for (int r = 0; r < model.rowCount(); ++r)
        QCOMPARE(model.text(r, 3), u"甲公司"_s);
    c.useDate = true;
    c.begin = QDate(2026, 12, 2);
    c.end = QDate(2026, 12, 1); // a begin after the end: nothing, not an error
    model.open(c);
    QCOMPARE(model.rowCount(), 0);
}

void TestReceiptStatModel::aFailedRunKeepsWhatWasShown()
{
    TestEnvironment env;
    insertMany(4);
    ReceiptStatModel model;
    model.open(StatConditions{});
    const QString caption = model.caption();
    // Renaming the table makes the next statement on tb_ReceiptMain fail.
    env.exec(u"alter table tb_ReceiptMain rename to tb_Gone"_s);
    QVERIFY_THROWS_EXCEPTION(AppError, model.open(StatConditions{}));
    QCOMPARE(env.dialogs.texts(Dialogs::Kind::Plain).size(), 1); // the data-access report
    QVERIFY(env.dialogs.texts(Dialogs::Kind::Plain).at(0).startsWith(u"函数名：GetQuery"_s));
    // The failed open leaves the earlier four rows and their caption in place.
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.caption(), caption);
    // Sorting then queries the renamed table and must throw DatabaseError.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, model.sort(1, Qt::AscendingOrder));
}

RECEIPTS_CORE_TEST_MAIN(TestReceiptStatModel)
#include "test_receiptstatmodel.moc"
