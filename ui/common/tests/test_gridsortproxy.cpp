/*
 * Tests GridSortProxy over a QStandardItemModel, mostly while QAbstractItemModelTester watches
 * both models. The shared table of GridOrder cases must sort into order in both directions,
 * numbers must sort by value, and equal values must keep their source order. column reads one
 * column's display texts from any model, and setRows replaces all rows of the source with text
 * items.
 */
#include "tests/support/GridOrderCases.h"
#include "tests/support/GuiTestMain.h"
#include "ui/common/GridSortProxy.h"

#include <QAbstractItemModelTester>
#include <QStandardItemModel>
#include <QTest>
#include <algorithm>

namespace {

QStringList column(const QAbstractItemModel& model, int c)
{
    QStringList texts;
    for (int r = 0; r < model.rowCount(); ++r)
        texts.append(model.index(r, c).data().toString());
    return texts;
}

void setRows(QStandardItemModel& grid, const QList<QStringList>& rows)
{
    // Removing all rows first makes setRows a full replacement; given an empty list it leaves an
    // empty model.
    grid.removeRows(0, grid.rowCount());
    for (const QStringList& row : rows) {
        QList<QStandardItem*> cells;
        for (const QString& text : row)
            cells.append(new QStandardItem(text));
        grid.appendRow(cells);
    }
}

} // namespace

/// The one proxy of every grid, watched by Qt's model checker while it moves rows.
class TestGridSortProxy : public QObject
{
    Q_OBJECT

    static void watch(QAbstractItemModel* model)
    {
        // The tester is a child of the model and is destroyed with it; QtTest mode turns each
        // model rule it sees broken into a test failure.
        new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
    }

private Q_SLOTS:
    void sortsTheTableOfCasesBothWays()
    {
        QStandardItemModel grid;
        watch(&grid);
        GridSortProxy proxy;
        proxy.setSourceModel(&grid);
        watch(&proxy);
        QList<QStringList> rows;
        const QStringList shuffled = GridOrderCasesShuffled();
        for (int i = 0; i < shuffled.size(); ++i)
            rows.append({QString::number(i + 1), shuffled.at(i)});
        setRows(grid, rows);
        proxy.sort(1, Qt::AscendingOrder);
        // Sorting ascending must give exactly the order of GridOrderCases.
        QCOMPARE(column(proxy, 1), GridOrderCases());
        proxy.sort(1, Qt::DescendingOrder);
        QStringList reversed = GridOrderCases();
        std::reverse(reversed.begin(), reversed.end());
        QCOMPARE(column(proxy, 1), reversed);
        // Clearing the source after sorting must leave the proxy empty, with both testers watching
        // the removal.
        setRows(grid, {});
        QCOMPARE(proxy.rowCount(), 0);
    }

    void headingSortTakesNumbersAsNumbers()
    {
        QStandardItemModel grid;
        watch(&grid);
        GridSortProxy proxy;
        proxy.setSourceModel(&grid);
        watch(&proxy);
        setRows(grid, {{QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("b")},
                       {QStringLiteral("2"), QStringLiteral("9"), QStringLiteral("a")},
                       {QStringLiteral("3"), QStringLiteral("100"), QStringLiteral("C")}});
        proxy.sort(1, Qt::AscendingOrder);
        // Sorted as text, "10" and "100" would come before "9"; sorted by value the order is 9,
        // 10, 100.
        QCOMPARE(column(proxy, 1),
                 (QStringList{QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("100")}));
        proxy.sort(2, Qt::DescendingOrder);
        // Sorting descending by letters while ignoring case gives C, b, a, so the uppercase "C"
        // comes first.
        QCOMPARE(proxy.index(0, 2).data().toString(), QStringLiteral("C"));
    }

    // Equal values keep the order they came in, whichever way the column is sorted.
    void equalValuesKeepTheirOrder()
    {
        QStandardItemModel grid;
        GridSortProxy proxy;
        proxy.setSourceModel(&grid);
        setRows(grid, {{QStringLiteral("1"), QStringLiteral("12")},
                       {QStringLiteral("2"), QStringLiteral("3")},
                       {QStringLiteral("3"), QStringLiteral("12.0")}});
        // 12 and 12.0 are equal as numbers, so rows 1 and 3 keep their source order after row 2,
        // whose value 3 is smallest.
        proxy.sort(1, Qt::AscendingOrder);
        QCOMPARE(column(proxy, 0),
                 (QStringList{QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("3")}));
        // Sorting descending keeps 1 before 3 as well, so the result is a stable sort and not a
        // reversal of the ascending order.
        proxy.sort(1, Qt::DescendingOrder);
        QCOMPARE(column(proxy, 0),
                 (QStringList{QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("2")}));
    }
};

RECEIPTS_GUI_TEST_MAIN(TestGridSortProxy)
#include "test_gridsortproxy.moc"
