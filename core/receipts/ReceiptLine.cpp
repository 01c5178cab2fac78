/*
 * Builds the receipt lines to store from the entry grid. A line is taken only when its amount cell
 * holds a non-zero number, and the lines are numbered consecutively. Each number is normalised
 * through AmountText, and any unparsable cell throws ConvertError naming the line and the column
 * heading.
 */
#include "core/receipts/ReceiptLine.h"

#include "core/common/AppError.h"
#include "core/common/Decimal.h"
#include "core/common/Money.h"
#include "core/receipts/ReceiptLinesModel.h"

namespace {

/// The number in a cell of a line to be stored; a text that is none names the line and column,
/// so the operator knows where to correct it.
Decimal numberIn(const ReceiptLinesModel& grid, int line, int column)
{
    const QString text = grid.cell(line, column).trimmed();
    if (const std::optional<Decimal> number = Decimal::tryParse(text))
        return *number;
    const QString where = QStringLiteral("第%1行的%2").arg(line).arg(ReceiptLinesModel::heading(column));
    // An empty cell and a non-numeric one get different messages, so the operator knows whether to
    // fill the cell in or correct it.
    if (text.isEmpty())
        throw ConvertError(where + QStringLiteral("为空，无法保存收据。"));
    throw ConvertError(where + QStringLiteral("“%1”不是有效的数字。").arg(text));
}

} // namespace

QList<ReceiptLine> ReceiptLine::fromGrid(const ReceiptLinesModel& grid, const QString& receiptNO)
{
    using C = ReceiptLinesModel;
    QList<ReceiptLine> lines;
    for (int row = 1; row <= C::kLineCount; ++row) {
        const QString amount = grid.cell(row, C::AmountColumn).trimmed();
        // Whether a line is stored depends on its amount cell alone; an empty or zero amount skips
        // the line whatever else it holds.
        if (amount.isEmpty())
            continue;
        const Decimal subTotal = numberIn(grid, row, C::AmountColumn);
        if (subTotal.isZero())
            continue;
        ReceiptLine line;
        line.index = int(lines.size()) + 1;
        line.receiptNO = receiptNO;
        line.product = grid.cell(row, C::ProductColumn).trimmed();
        line.proUnit = grid.cell(row, C::UnitColumn).trimmed();
        // Price and quantity are parsed only for lines that are stored, so a bad text in a skipped
        // line never throws.
        line.price = AmountText(numberIn(grid, row, C::PriceColumn));
        line.num = AmountText(numberIn(grid, row, C::QuantityColumn));
        line.subTotal = AmountText(subTotal);
        line.remark = grid.cell(row, C::RemarkColumn).trimmed();
        // Fills the nine digit boxes from the subtotal text, each box taking the digit at its
        // position from kDigitBoxPositions.
        for (int box = 0; box < 9; ++box)
            line.money[box] = GetMoneyDigit(line.subTotal, kDigitBoxPositions[box]);
        lines.append(std::move(line));
    }
    return lines;
}
