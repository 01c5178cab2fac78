#include "core/receipts/ReceiptListModel.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestMain.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QTest>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int kReceipts = 1500; // the small first page, a larger one and part of the next

/// Receipt i (stored i-th, 1 to kReceipts) has the number "N" and a scrambled five digits, and
/// the amount (i * 37) mod 101, so amounts repeat and sorting by them needs the tie rule.
QString numberOf(int i)
{
    return u"N%1"_s.arg((i * 7919) % 100000, 5, 10, QLatin1Char('0'));
}
int amountOf(int i)
{
    return (i * 37) % 101;
}

void store(const TestEnvironment& env, int receipts = kReceipts)
{
    env.exec(u"with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
             "insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, PayUnit, PayType, Accountant, Payee, "
             "TotalMoney, TotalMoneyBig, Remark) "
             "select 'N' || substr(cast(100000 + (i * 7919) % 100000 as text), 2), '2026-12-01 10:00:00', "
             "'甲公司', '现金', '李会计', '王收款', (i * 37) % 101, '', '' from n"_s.arg(receipts));
}

/// The stored receipts (1 to kReceipts) in the order the list shows them.
QList<int> expectedOrder(int column, Qt::SortOrder order, int stored = kReceipts)
{
    QList<int> receipts;
    for (int i = 1; i <= stored; ++i)
        receipts.append(i);
    const bool up = order == Qt::AscendingOrder;
    if (column < 0 || column == ReceiptListModel::NumberColumn) {
        const bool newestFirst = column < 0 || up;
        if (newestFirst)
            std::reverse(receipts.begin(), receipts.end());
        return receipts;
    }
    // A heading sorts ascending with ties in storing order, and descending the other way round.
    std::sort(receipts.begin(), receipts.end(), [column](int a, int b) {
        if (column == ReceiptListModel::TotalColumn && amountOf(a) != amountOf(b))
            return amountOf(a) < amountOf(b);
        if (column == ReceiptListModel::ReceiptNOColumn && numberOf(a) != numberOf(b))
            return numberOf(a) < numberOf(b);
        return a < b;
    });
    if (!up)
        std::reverse(receipts.begin(), receipts.end());
    return receipts;
}

} // namespace

/// The receipt list read page by page: whichever way the grid scrolls and however it is sorted,
/// every row is the receipt in its place, as Qt's model checker sees it too.
class TestReceiptListModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyRowInItsPlace_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<QString>("scroll");
        const QList<std::pair<QString, int>> columns = {{u"list order"_s, -1},
                                                        {u"序号"_s, ReceiptListModel::NumberColumn},
                                                        {u"收据单号"_s, ReceiptListModel::ReceiptNOColumn},
                                                        {u"总金额"_s, ReceiptListModel::TotalColumn}};
        for (const auto& [name, column] : columns) {
            for (const bool up : {true, false}) {
                if (column < 0 && !up)
                    continue;
                for (const QString& scroll : {u"down"_s, u"up"_s, u"jumps"_s})
                    QTest::addRow("%s %s, %s", qPrintable(name), up ? "up" : "down", qPrintable(scroll))
                        << column << up << scroll;
            }
        }
    }

    void everyRowInItsPlace()
    {
        QFETCH(int, column);
        QFETCH(bool, ascending);
        QFETCH(QString, scroll);
        TestEnvironment env;
        store(env);
        ReceiptListModel list;
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        list.open(QString(), {});
        QCOMPARE(list.rowCount(), kReceipts);
        const Qt::SortOrder order = ascending ? Qt::AscendingOrder : Qt::DescendingOrder;
        if (column >= 0)
            list.sort(column, order);
        const QList<int> expected = expectedOrder(column, order);
        QList<int> rows;
        for (int row = 0; row < kReceipts; ++row)
            rows.append(row);
        if (scroll == u"up"_s)
            std::reverse(rows.begin(), rows.end());
        else if (scroll == u"jumps"_s) // far, back, across the first page's end
            rows = {1400, 3, 64, 63, 1088, 1087, 1499, 0, 400, 65, 1};
        for (const int row : rows) {
            QCOMPARE(list.text(row, ReceiptListModel::ReceiptNOColumn), numberOf(expected.at(row)));
            QCOMPARE(list.text(row, ReceiptListModel::NumberColumn), QString::number(row + 1));
        }
        QCOMPARE(list.text(kReceipts, ReceiptListModel::ReceiptNOColumn), QString());
    }

    /// Read on, the pages grow to thousands of rows: every row is still the receipt in its place
    /// across each page's end, whichever way the pages are reached.
    void aLongListKeepsItsOrderAcrossGrownPages_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("scroll");
        for (const int column : {-1, int(ReceiptListModel::TotalColumn)})
            for (const QString& scroll : {u"down"_s, u"jumps"_s})
                QTest::addRow("%s, %s", column < 0 ? "list order" : "总金额", qPrintable(scroll))
                    << column << scroll;
    }

    void aLongListKeepsItsOrderAcrossGrownPages()
    {
        QFETCH(int, column);
        QFETCH(QString, scroll);
        constexpr int kLong = 9000; // pages of 64, 1 024, 2 048 and 4 096 rows, the last one short
        TestEnvironment env;
        store(env, kLong);
        ReceiptListModel list;
        list.open(QString(), {});
        QCOMPARE(list.rowCount(), kLong);
        if (column >= 0)
            list.sort(column, Qt::AscendingOrder);
        const QList<int> expected = expectedOrder(column, Qt::AscendingOrder, kLong);
        QList<int> rows;
        if (scroll == u"down"_s) {
            for (int row = 0; row < kLong; ++row)
                rows.append(row);
        } else { // either side of where the pages end
            rows = {8999, 3136, 3135, 7231, 7232, 1088, 1087, 64, 63, 4000, 0};
        }
        for (const int row : rows)
            QCOMPARE(list.text(row, ReceiptListModel::ReceiptNOColumn), numberOf(expected.at(row)));
        QCOMPARE(list.text(kLong, ReceiptListModel::ReceiptNOColumn), QString());
    }

    void selectionFollowsItsReceiptThroughSorts()
    {
        TestEnvironment env;
        store(env);
        ReceiptListModel list;
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        list.open(QString(), {});
        const QPersistentModelIndex selected = list.index(500, ReceiptListModel::PayUnitColumn);
        const QString number = list.text(500, ReceiptListModel::ReceiptNOColumn);
        for (const int column : {ReceiptListModel::TotalColumn, ReceiptListModel::ReceiptNOColumn,
                                 ReceiptListModel::NumberColumn, ReceiptListModel::RemarkColumn}) {
            for (const Qt::SortOrder order : {Qt::DescendingOrder, Qt::AscendingOrder}) {
                list.sort(column, order);
                QVERIFY(selected.isValid());
                QCOMPARE(selected.column(), int(ReceiptListModel::PayUnitColumn));
                QCOMPARE(list.text(selected.row(), ReceiptListModel::ReceiptNOColumn), number);
            }
        }
    }
};

RECEIPTS_CORE_TEST_MAIN(TestReceiptListModel)
#include "test_receiptlistmodel.moc"
