/*
 * Qt Test cases for CalcTotalMoney over a ReceiptLinesModel. They check that the model obeys item
 * model rules and when the edited line's amount is recomputed. They also cover how a lone minus,
 * unparsable text and an emptied quantity are treated, and that a full forty-line total stays
 * exact to the cent. The calc helper writes the returned line amount back into the grid before
 * each result is checked, as the window does.
 */
#include "core/common/AppError.h"
#include "core/receipts/CalcTotalMoney.h"
#include "core/receipts/ReceiptLinesModel.h"
#include "tests/support/TestMain.h"

#include <QAbstractItemModelTester>
#include <QTest>

using C = ReceiptLinesModel;

namespace {

/// Runs the totals over the grid's texts and writes the line amount back, as the window does.
std::optional<QString> calc(ReceiptLinesModel& grid, int line, int column)
{
    // Nothing means the totals were not computed; the grid is then left as it was.
    const std::optional<TotalMoney> totals = CalcTotalMoney(grid.numberTexts(), line, column);
    if (!totals)
        return std::nullopt;
    // The line amount is only given for some edits, as the cases below show; otherwise the amount
    // already in the grid stays.
    if (totals->lineAmount)
        grid.setCell(line, C::AmountColumn, *totals->lineAmount);
    return totals->total;
}

} // namespace

class TestCalcTotalMoney : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void modelIsWellBehaved()
    {
        ReceiptLinesModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setCell(3, C::ProductColumn, "纸");
        model.clearLine(3);
        model.clearAll();
        // Row index 39 shows "40", so the first column numbers the lines from 1 and the grid holds
        // at least 40 rows.
        QCOMPARE(model.data(model.index(39, 0)).toString(), QStringLiteral("40"));
        // The amount is computed, not typed, while price and the other input columns stay
        // editable.
        QVERIFY(!(model.flags(model.index(0, C::AmountColumn)) & Qt::ItemIsEditable));
        QVERIFY(model.flags(model.index(0, C::PriceColumn)) & Qt::ItemIsEditable);
    }

    void lineAndTotal()
    {
        ReceiptLinesModel g;
        g.setCell(1, C::QuantityColumn, "3");
        g.setCell(1, C::PriceColumn, "0.1");
        QCOMPARE(calc(g, 1, C::PriceColumn), std::optional<QString>("0.30"));
        QCOMPARE(g.cell(1, C::AmountColumn), QStringLiteral("0.30"));
        g.setCell(5, C::QuantityColumn, " 2 ");
        g.setCell(5, C::PriceColumn, "1.005");
        QCOMPARE(calc(g, 5, C::QuantityColumn), std::optional<QString>("2.31"));
        QCOMPARE(g.cell(5, C::AmountColumn), QStringLiteral("2.01"));
    }

    void otherColumnsRecomputeOnlyTheTotal()
    {
        ReceiptLinesModel g;
        g.setCell(1, C::QuantityColumn, "3");
        g.setCell(1, C::PriceColumn, "2");
        // Deliberately unlike 3 × 2 = 6.00: editing the product keeps it, so the total is 5.00 +
        // 1.50 = 6.50.
        g.setCell(1, C::AmountColumn, "5.00"); // as picked, before the quantity was edited
        g.setCell(2, C::AmountColumn, "1.50");
        QCOMPARE(calc(g, 1, C::ProductColumn), std::optional<QString>("6.50"));
        QCOMPARE(g.cell(1, C::AmountColumn), QStringLiteral("5.00"));
    }

    void emptiedQuantityKeepsTheAmount()
    {
        ReceiptLinesModel g;
        g.setCell(1, C::PriceColumn, "4");
        g.setCell(1, C::AmountColumn, "8.00");
        // With no quantity the amount is not recomputed; the stored 8.00 stays and still counts
        // toward the total.
        QCOMPARE(calc(g, 1, C::QuantityColumn), std::optional<QString>("8.00"));
        QCOMPARE(g.cell(1, C::AmountColumn), QStringLiteral("8.00"));
    }

    void lonePriceMinusStopsEverything()
    {
        ReceiptLinesModel g;
        g.setCell(1, C::QuantityColumn, "2");
        g.setCell(1, C::PriceColumn, "-");
        g.setCell(1, C::AmountColumn, "3.00");
        // A lone minus as price gives no totals at all, and the amount 3.00 is not touched.
        QCOMPARE(calc(g, 1, C::QuantityColumn), std::nullopt);
        QCOMPARE(g.cell(1, C::AmountColumn), QStringLiteral("3.00"));
    }

    void negativeLinesAndZeroTotal()
    {
        ReceiptLinesModel g;
        g.setCell(1, C::QuantityColumn, "1");
        g.setCell(1, C::PriceColumn, "5");
        QCOMPARE(calc(g, 1, C::PriceColumn), std::optional<QString>("5.00"));
        g.setCell(2, C::QuantityColumn, "1");
        g.setCell(2, C::PriceColumn, "-5");
        QCOMPARE(calc(g, 2, C::PriceColumn), std::optional<QString>("0.00"));
        // 5.00 + (-5.00) gives a zero total, and the negative line amount is kept as -5.00.
        QCOMPARE(g.cell(2, C::AmountColumn), QStringLiteral("-5.00"));
    }

    void badTextChangesNothing_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::newRow("letters") << "abc";
        QTest::newRow("two points") << "1.2.3";
        QTest::newRow("lone minus quantity") << "-";
    }
    // The conversion error names the bad text, and because it is thrown before the write-back, the
    // amount stays 9.00.
    void badTextChangesNothing()
    {
        QFETCH(QString, quantity);
        ReceiptLinesModel g;
        g.setCell(1, C::QuantityColumn, quantity);
        g.setCell(1, C::PriceColumn, "2");
        g.setCell(1, C::AmountColumn, "9.00");
        try {
            calc(g, 1, C::QuantityColumn);
            QFAIL("expected a conversion error");
        } catch (const ConvertError& e) {
            QVERIFY(e.message().contains(quantity));
        }
        QCOMPARE(g.cell(1, C::AmountColumn), QStringLiteral("9.00"));
    }

    void fortyFullLines()
    {
        ReceiptLinesModel g;
        for (int line = 1; line <= 40; ++line) {
            g.setCell(line, C::QuantityColumn, "99999");
            g.setCell(line, C::PriceColumn, "99999.99");
            calc(g, line, C::PriceColumn);
        }
        // Each line is 99999 × 99999.99 = 9999899000.01, so forty of them give 399995960000.40,
        // exact to the cent.
        QCOMPARE(calc(g, 40, C::ProductColumn), std::optional<QString>("399995960000.40"));
    }
};

RECEIPTS_CORE_TEST_MAIN(TestCalcTotalMoney)
#include "test_calctotalmoney.moc"
