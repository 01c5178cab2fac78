/*
 * Tests GridOrder::less in three ways. It must sort a shuffled table of cases back into the
 * table's order, and it must be a strict order over every pair of cases. Texts meaning the same
 * value, such as a number written two ways, blanks around a number, or a date and its midnight
 * time, must fall neither before nor after each other.
 */
#include "core/common/GridOrder.h"
#include "tests/support/GridOrderCases.h"
#include "tests/support/TestMain.h"

#include <QTest>
#include <algorithm>

class TestGridOrder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sortsTheTableOfCases()
    {
        QStringList texts = GridOrderCasesShuffled();
        // A shuffle that left the table in order would let the sort pass without doing anything.
        QVERIFY(texts != GridOrderCases());
        // stable_sort keeps ties in their input order, so reaching the table's order needs every
        // pair of cases to compare strictly.
        std::stable_sort(texts.begin(), texts.end(), GridOrder::less);
        QCOMPARE(texts, GridOrderCases());
    }

    // A sort needs a strict order: every earlier case before every later one and never after.
    void isAStrictOrder()
    {
        const QStringList cases = GridOrderCases();
        for (int i = 0; i < cases.size(); ++i) {
            QVERIFY2(!GridOrder::less(cases.at(i), cases.at(i)), qPrintable(cases.at(i)));
            for (int j = i + 1; j < cases.size(); ++j) {
                QVERIFY2(GridOrder::less(cases.at(i), cases.at(j)),
                         qPrintable(cases.at(i) + u" < " + cases.at(j)));
                QVERIFY2(!GridOrder::less(cases.at(j), cases.at(i)),
                         qPrintable(cases.at(j) + u" < " + cases.at(i)));
            }
        }
    }

    void equalValuesAreNeitherBefore_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::newRow("same number written two ways") << "12"
                                                      << "12.0";
        QTest::newRow("blanks around a number") << " 7"
                                                << "7 ";
        QTest::newRow("a date and its midnight") << "2026-01-05"
                                                 << "2026-01-05 00:00:00";
    }
    void equalValuesAreNeitherBefore()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QVERIFY(!GridOrder::less(a, b));
        QVERIFY(!GridOrder::less(b, a));
    }
};

RECEIPTS_CORE_TEST_MAIN(TestGridOrder)
#include "test_gridorder.moc"
