/*
 * Runs each list model of the receipts core under Qt's QAbstractItemModelTester while the test
 * fills and empties it. Each slot builds one model, attaches a tester through watch, and then
 * drives the model only through its own setters. The slot itself checks just the row counts. The
 * tester checks indexes, parents and the change signals at every step, and any disagreement fails
 * the slot.
 */
#include "core/masterdata/ProductSearch.h"
#include "core/masterdata/TextTableModel.h"
#include "core/receipts/ProductPickModel.h"
#include "core/receipts/ReceiptLinesModel.h"
#include "tests/support/TestMain.h"

#include <QAbstractItemModelTester>
#include <QTest>

/// Every model of ours kept honest by Qt's own checker while it changes: row counts, indexes,
/// parents and the change signals must agree at each step, as the views rely on them.
class TestModels : public QObject
{
    Q_OBJECT

    static void watch(QAbstractItemModel* model)
    {
        // The model is the tester's parent, so the tester lives exactly as long as the model. In
        // QtTest mode, each violation it finds fails the running slot.
        new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
    }

private Q_SLOTS:
    void receiptLines()
    {
        ReceiptLinesModel model;
        watch(&model);
        model.setCell(1, ReceiptLinesModel::ProductColumn, QStringLiteral("打印纸 A4"));
        model.setCell(1, ReceiptLinesModel::QuantityColumn, QStringLiteral("3"));
        model.setCell(40, ReceiptLinesModel::RemarkColumn, QStringLiteral("末行"));
        // Writing cells does not add rows: the grid keeps kLineCount rows whatever is written into
        // it.
        QCOMPARE(model.rowCount(), ReceiptLinesModel::kLineCount);
        model.clearLine(1);
        model.clearAll();
        // Clearing one line or every line empties cells but keeps all the rows, so the count stays
        // the same.
        QCOMPARE(model.rowCount(), ReceiptLinesModel::kLineCount);
    }

    void productPicks()
    {
        ProductPickModel model;
        watch(&model);
        model.setProducts({{QStringLiteral("P1"), QStringLiteral("笔"), QStringLiteral("支"),
                            QStringLiteral("2.50"), QString()},
                           {QStringLiteral("P2"), QStringLiteral("纸"), QStringLiteral("包"),
                            QStringLiteral("20.00"), QStringLiteral("r")}});
        QCOMPARE(model.rowCount(), 2);
        // An empty list empties the model. The tester then checks that the signals and the zero
        // row count agree.
        model.setProducts({});
        QCOMPARE(model.rowCount(), 0);
    }

    void textTable()
    {
        TextTableModel model;
        watch(&model);
        model.setHeadings({QStringLiteral("ID"), QStringLiteral("名称")});
        model.setRows(
            {{QStringLiteral("10"), QStringLiteral("乙")}, {QStringLiteral("9"), QStringLiteral("甲")}});
        QCOMPARE(model.rowCount(), 2);
        // Both headings and rows were set before, so this also exercises emptying a model whose
        // columns are already known.
        model.setRows({});
        QCOMPARE(model.rowCount(), 0);
    }
};

RECEIPTS_CORE_TEST_MAIN(TestModels)
#include "test_models.moc"
