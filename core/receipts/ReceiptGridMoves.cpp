#include "core/receipts/ReceiptGridMoves.h"

#include "core/receipts/ReceiptLinesModel.h"

#include <iterator>

namespace {

using C = ReceiptLinesModel;

// NextEditableCell takes the first entry above the current column, or the last one below it, so
// this list must stay in ascending column order.
constexpr int kEditable[] = {C::ProductColumn, C::UnitColumn, C::QuantityColumn, C::PriceColumn,
                             C::RemarkColumn};
// What a stored line cannot do without, in the order the operator fills them in.
constexpr int kRequired[] = {C::ProductColumn, C::QuantityColumn, C::PriceColumn};

} // namespace

std::optional<GridCell> NextEditableCell(const GridCell& from, bool forward)
{
    const int line = from.line;
    if (forward) {
        for (const int column : kEditable) {
            if (column > from.column)
                return GridCell{line, column};
        }
        if (line < C::kLineCount)
            return GridCell{line + 1, kEditable[0]};
        return std::nullopt;
    }
    for (auto it = std::rbegin(kEditable); it != std::rend(kEditable); ++it) {
        if (*it < from.column)
            return GridCell{line, *it};
    }
    if (line > 1)
        return GridCell{line - 1, *std::rbegin(kEditable)};
    return std::nullopt;
}

bool LineIsEmpty(const ReceiptLinesModel& lines, int line)
{
    for (const int column : kEditable) {
        if (!lines.cell(line, column).trimmed().isEmpty())
            return false;
    }
    return true;
}

int LastFilledLine(const ReceiptLinesModel& lines)
{
    for (int line = C::kLineCount; line >= 1; --line) {
        if (!LineIsEmpty(lines, line))
            return line;
    }
    return 0;
}

GridMove MoveOnEnter(const ReceiptLinesModel& lines, const GridCell& from)
{
    if (from.column == C::ProductColumn && LineIsEmpty(lines, from.line) && LastFilledLine(lines) < from.line)
        return {GridMove::ToAddButton, from};
    if (const std::optional<GridCell> next = NextEditableCell(from, true))
        return {GridMove::ToCell, *next};
    // Reached only from the last line's remark cell, the one cell with no forward successor.
    return {GridMove::LineLimit, from};
}

GridMove MoveOnTab(const GridCell& from, bool forward)
{
    if (const std::optional<GridCell> next = NextEditableCell(from, forward))
        return {GridMove::ToCell, *next};
    return {GridMove::LeaveGrid, from};
}

GridCell HomeCell(const GridCell& from, bool wholeGrid)
{
    return {wholeGrid ? 1 : from.line, C::ProductColumn};
}

GridCell EndCell(const GridCell& from, bool wholeGrid)
{
    return {wholeGrid ? int(C::kLineCount) : from.line, C::RemarkColumn};
}

std::optional<IncompleteLine> FindIncompleteLine(const ReceiptLinesModel& lines)
{
    // Lines are checked top-down, and within a line in kRequired order. A line holding only a unit
    // and a price reports its missing product, not its quantity.
    for (int line = 1; line <= C::kLineCount; ++line) {
        if (LineIsEmpty(lines, line))
            continue;
        for (const int column : kRequired) {
            if (lines.cell(line, column).trimmed().isEmpty())
                return IncompleteLine{{line, column},
                                      QStringLiteral("第%1行缺少%2：请补上，或清空这一行。")
                                          .arg(line)
                                          .arg(ReceiptLinesModel::heading(column))};
        }
    }
    return std::nullopt;
}
