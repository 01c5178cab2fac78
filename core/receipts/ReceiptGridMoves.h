#pragma once

#include <QString>
#include <optional>

class ReceiptLinesModel;

/// Where the cursor of the entry grid goes, as plain values: lines 1 to 40, the columns of
/// ReceiptLinesModel. The window only carries the answers out.

/// A cell of the entry grid.
struct GridCell
{
    int line = 1;
    int column = 1;
    bool operator==(const GridCell&) const = default;
};

/// What a key in the entry grid leads to.
struct GridMove
{
    enum Kind
    {
        ToCell,      ///< the cursor moves to `cell`
        ToAddButton, ///< the grid is left for "添加收据": the receipt is written
        LeaveGrid,   ///< the grid is left for the next (or previous) control in the tab order
        LineLimit    ///< below line 40: the cursor stays, "每张收据最多40行" is shown
    };
    Kind kind = ToCell;
    GridCell cell;
    bool operator==(const GridMove&) const = default;
};

/// The editable cell after (or before) `from`, line by line: 名称及规格, 单位, 数量, 单价 and
/// 明细备注; 序号 and 金额 are passed over. Nothing past either end of the grid.
std::optional<GridCell> NextEditableCell(const GridCell& from, bool forward);

/// Enter in `from` (its editor closed): the next editable cell, the line limit after line 40's
/// last cell, or "添加收据" when the product cell of an empty line after the last filled one was
/// left empty, so an extra Enter never puts a product on the receipt.
GridMove MoveOnEnter(const ReceiptLinesModel& lines, const GridCell& from);

/// Tab (forward) or Shift+Tab in `from`: the next editable cell, or out of the grid past either end.
GridMove MoveOnTab(const GridCell& from, bool forward);

/// Home goes to the line's product cell (Ctrl+Home to line 1's), never to 序号; End to its
/// remark cell (Ctrl+End to line 40's).
GridCell HomeCell(const GridCell& from, bool wholeGrid);
GridCell EndCell(const GridCell& from, bool wholeGrid);

/// True when nothing is typed in the line (the amount only follows quantity and price).
bool LineIsEmpty(const ReceiptLinesModel& lines, int line);
/// The last line with something typed in it, 0 when the grid is empty.
int LastFilledLine(const ReceiptLinesModel& lines);

/// A line that has something typed in it but lacks its product, quantity or price: storing the
/// receipt would drop it, so the receipt is not stored and the cursor goes to `cell`.
struct IncompleteLine
{
    GridCell cell;
    QString message; ///< "第3行缺少单价：请补上，或清空这一行。"
};
std::optional<IncompleteLine> FindIncompleteLine(const ReceiptLinesModel& lines);
