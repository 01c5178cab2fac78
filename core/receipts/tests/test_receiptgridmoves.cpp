/*
 * Checks where the receipt entry grid's cursor goes and which half-filled line blocks storing,
 * using a ReceiptLinesModel filled cell by cell. MoveOnEnter reads the lines' contents, so its
 * cases fill the model first; MoveOnTab, HomeCell and EndCell take only the current cell.
 * FindIncompleteLine scans the whole model and returns the first line that has some but not all
 * required cells, with the cell to go to and a message. Grid lines are numbered from 1 up to 40.
 */
#include "core/receipts/ReceiptGridMoves.h"
#include "core/receipts/ReceiptLinesModel.h"
#include "tests/support/TestMain.h"

#include <QTest>

using C = ReceiptLinesModel;

// GridCell and GridMove are registered so they can serve as columns of the QTest data tables.
Q_DECLARE_METATYPE(GridCell)
Q_DECLARE_METATYPE(GridMove)

namespace {

/// Lines given as "line:column=text" items, e.g. {"1:1=纸", "1:3=2"}.
void fill(ReceiptLinesModel& lines, const QStringList& cells)
{
    for (const QString& cell : cells) {
        const int colon = cell.indexOf(u':');
        const int equals = cell.indexOf(u'=');
        lines.setCell(cell.left(colon).toInt(), cell.mid(colon + 1, equals - colon - 1).toInt(),
                      cell.mid(equals + 1));
    }
}

} // namespace

/// Where the cursor of the entry grid goes: which cells Enter, Tab, Home and End reach, when
/// Enter leaves the grid for "添加收据", and which half-typed line keeps a receipt from being stored.
class TestReceiptGridMoves : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void enterMoves_data()
    {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<GridCell>("from");
        QTest::addColumn<GridMove>("expected");
        // to() expects a move within the grid; add() expects Enter to leave for the add button,
        // keeping the product cell of the given line.
        const auto to = [](int line, int column) { return GridMove{GridMove::ToCell, {line, column}}; };
        const auto add = [](int line) { return GridMove{GridMove::ToAddButton, {line, C::ProductColumn}}; };
        QTest::newRow("empty grid, product cell: the receipt is written")
            << QStringList{} << GridCell{1, C::ProductColumn} << add(1);
        // An empty product cell below the last filled line also leaves for the add button,
        // carrying that line, here 2.
        QTest::newRow("after the last filled line")
            << QStringList{"1:1=纸", "1:3=1", "1:4=2"} << GridCell{2, C::ProductColumn} << add(2);
        // An empty line with a filled line further down is not the end of the receipt, so the
        // cursor stays in the grid.
        QTest::newRow("an empty line before a filled one moves on")
            << QStringList{"3:1=纸"} << GridCell{2, C::ProductColumn} << to(2, C::UnitColumn);
        QTest::newRow("a product typed moves to the unit")
            << QStringList{"1:1=纸"} << GridCell{1, C::ProductColumn} << to(1, C::UnitColumn);
        QTest::newRow("an empty product cell of a line with a quantity")
            << QStringList{"1:3=2"} << GridCell{1, C::ProductColumn} << to(1, C::UnitColumn);
        // Enter from the price skips one column and lands on the remark, so Enter never stops in
        // the amount cell.
        QTest::newRow("price to remark: the amount is passed over")
            << QStringList{"1:1=纸"} << GridCell{1, C::PriceColumn} << to(1, C::RemarkColumn);
        QTest::newRow("remark to the next line's product")
            << QStringList{"1:1=纸"} << GridCell{1, C::RemarkColumn} << to(2, C::ProductColumn);
        // Outside the product column an empty cell does not end entry; Enter simply moves right.
        QTest::newRow("empty quantity cell is no reason to leave")
            << QStringList{} << GridCell{1, C::QuantityColumn} << to(1, C::PriceColumn);
        QTest::newRow("line 40's remark: the line limit")
            << QStringList{"40:1=纸"} << GridCell{40, C::RemarkColumn}
            << GridMove{GridMove::LineLimit, {40, C::RemarkColumn}};
    }
    void enterMoves()
    {
        QFETCH(QStringList, cells);
        QFETCH(GridCell, from);
        QFETCH(GridMove, expected);
        ReceiptLinesModel lines;
        fill(lines, cells);
        const GridMove move = MoveOnEnter(lines, from);
        QCOMPARE(move.kind, expected.kind);
        QCOMPARE(move.cell.line, expected.cell.line);
        QCOMPARE(move.cell.column, expected.cell.column);
    }

    void tabAndHomeMoves_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<GridCell>("from");
        QTest::addColumn<int>("kind");
        QTest::addColumn<GridCell>("to");
        QTest::newRow("Tab product to unit")
            << "Tab" << GridCell{3, C::ProductColumn} << int(GridMove::ToCell) << GridCell{3, C::UnitColumn};
        // Tab from the 序号 column goes to the product, the first cell meant for typing.
        QTest::newRow("Tab from 序号") << "Tab" << GridCell{3, C::NumberColumn} << int(GridMove::ToCell)
                                       << GridCell{3, C::ProductColumn};
        QTest::newRow("Shift+Tab remark to price") << "Backtab" << GridCell{3, C::RemarkColumn}
                                                   << int(GridMove::ToCell) << GridCell{3, C::PriceColumn};
        QTest::newRow("Shift+Tab product to the line above")
            << "Backtab" << GridCell{3, C::ProductColumn} << int(GridMove::ToCell)
            << GridCell{2, C::RemarkColumn};
        // When the move leaves the grid the cell is not compared, so the {1, 1} given here is
        // never checked.
        QTest::newRow("Shift+Tab before line 1 leaves")
            << "Backtab" << GridCell{1, C::ProductColumn} << int(GridMove::LeaveGrid) << GridCell{1, 1};
        QTest::newRow("Tab past line 40 leaves") << "Tab" << GridCell{40, C::RemarkColumn}
                                                 << int(GridMove::LeaveGrid) << GridCell{40, C::RemarkColumn};
        QTest::newRow("Home from the price") << "Home" << GridCell{7, C::PriceColumn} << int(GridMove::ToCell)
                                             << GridCell{7, C::ProductColumn};
        QTest::newRow("Home never reaches 序号") << "Home" << GridCell{7, C::ProductColumn}
                                                 << int(GridMove::ToCell) << GridCell{7, C::ProductColumn};
        QTest::newRow("Ctrl+Home") << "Ctrl+Home" << GridCell{7, C::UnitColumn} << int(GridMove::ToCell)
                                   << GridCell{1, C::ProductColumn};
        QTest::newRow("End") << "End" << GridCell{7, C::UnitColumn} << int(GridMove::ToCell)
                             << GridCell{7, C::RemarkColumn};
        QTest::newRow("Ctrl+End") << "Ctrl+End" << GridCell{7, C::UnitColumn} << int(GridMove::ToCell)
                                  << GridCell{40, C::RemarkColumn};
    }
    void tabAndHomeMoves()
    {
        QFETCH(QString, key);
        QFETCH(GridCell, from);
        QFETCH(int, kind);
        QFETCH(GridCell, to);
        // Home and End give a cell only, so for them the check of kind relies on a default
        // GridMove having kind ToCell.
        GridMove move;
        if (key == u"Tab" || key == u"Backtab") {
            move = MoveOnTab(from, key == u"Tab");
        } else {
            const bool ctrl = key.startsWith(u"Ctrl+");
            move.cell = key.endsWith(u"Home") ? HomeCell(from, ctrl) : EndCell(from, ctrl);
        }
        QCOMPARE(int(move.kind), kind);
        if (move.kind == GridMove::ToCell) {
            QCOMPARE(move.cell.line, to.line);
            QCOMPARE(move.cell.column, to.column);
        }
    }

    void incompleteLines_data()
    {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("message");
        QTest::newRow("all empty") << QStringList{} << 0 << 0 << QString();
        QTest::newRow("complete lines with an empty one between")
            << QStringList{"1:1=纸", "1:3=1", "1:4=2", "3:1=笔", "3:3=2", "3:4=1"} << 0 << 0 << QString();
        // A quantity of 0 is present text, so the line counts as complete.
        QTest::newRow("a zero quantity is complete")
            << QStringList{"1:1=纸", "1:3=0", "1:4=2"} << 0 << 0 << QString();
        // The data use column 1 for the product, 3 for the quantity, 4 for the price and 6 for the
        // remark, as the expected messages show.
        QTest::newRow("quantity without price")
            << QStringList{"1:1=纸", "1:3=1", "1:4=2", "2:1=笔", "2:3=3"} << 2 << int(C::PriceColumn)
            << QStringLiteral("第2行缺少单价：请补上，或清空这一行。");
        // A line's missing cells are looked for in the order product, quantity, price, and the
        // first one is reported, so quantity and price without a product point at the product.
        QTest::newRow("price without product")
            << QStringList{"4:4=12", "4:3=1"} << 4 << int(C::ProductColumn)
            << QStringLiteral("第4行缺少名称及规格：请补上，或清空这一行。");
        // The unit is not required: a product alone is reported for its quantity, not its unit.
        QTest::newRow("product alone") << QStringList{"1:1=服务费"} << 1 << int(C::QuantityColumn)
                                       << QStringLiteral("第1行缺少数量：请补上，或清空这一行。");
        QTest::newRow("a remark alone") << QStringList{"5:6=加急"} << 5 << int(C::ProductColumn)
                                        << QStringLiteral("第5行缺少名称及规格：请补上，或清空这一行。");
        // Cells holding only blanks are treated as empty, so this grid has no incomplete line.
        QTest::newRow("blanks count as empty") << QStringList{"1:1=  ", "1:6= "} << 0 << 0 << QString();
    }
    void incompleteLines()
    {
        QFETCH(QStringList, cells);
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(QString, message);
        ReceiptLinesModel lines;
        fill(lines, cells);
        const std::optional<IncompleteLine> found = FindIncompleteLine(lines);
        QCOMPARE(found.has_value(), line > 0);
        if (!found)
            return;
        QCOMPARE(found->cell.line, line);
        QCOMPARE(found->cell.column, column);
        // The message names the line number and the heading of the missing column.
        QCOMPARE(found->message, message);
    }
};

RECEIPTS_CORE_TEST_MAIN(TestReceiptGridMoves)
#include "test_receiptgridmoves.moc"
