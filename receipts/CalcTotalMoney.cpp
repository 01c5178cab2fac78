/*
 * Recomputes a receipt grid's total after an edit. When the edit was in the quantity or price
 * column and both cells are filled, the line amount becomes their product. All amount cells are
 * then summed with that new amount standing in, and only after that is the amount written back.
 */
#include "receipts/CalcTotalMoney.h"

#include "common/Decimal.h"
#include "common/Money.h"
#include "receipts/ReceiptLinesModel.h"

namespace {

/// Blanks and control characters around a cell's text are ignored.
QString cleaned(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= ' ')
        ++begin;
    // Trims every character up to U+0020 at both ends, so tabs and line breaks are removed as well
    // as spaces.
    while (end > begin && text.at(end - 1).unicode() <= ' ')
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

std::optional<QString> CalcTotalMoney(ReceiptLinesModel& grid, int currentLine, int currentColumn)
{
    using C = ReceiptLinesModel;
    const QString quantity = cleaned(grid.cell(currentLine, C::QuantityColumn));
    const QString price = cleaned(grid.cell(currentLine, C::PriceColumn));
    if (price == QLatin1String("-"))
        return std::nullopt;

    // Everything is parsed before anything is written, so a bad text leaves the grid as it was.
    std::optional<QString> lineAmount;
    if ((currentColumn == C::QuantityColumn || currentColumn == C::PriceColumn) && !quantity.isEmpty() &&
        !price.isEmpty())
        lineAmount = AmountText(Decimal::parse(quantity) * Decimal::parse(price));

    Decimal total;
    // Lines run from 1 to kLineCount. Blank amounts are skipped, and a blank quantity or price
    // leaves the stored amount counting, e.g. quantity 2 with price 1.5 counts the product 3, but
    // with no price the old cell is used.
    for (int line = 1; line <= C::kLineCount; ++line) {
        const QString amount =
            line == currentLine && lineAmount ? *lineAmount : cleaned(grid.cell(line, C::AmountColumn));
        if (!amount.isEmpty())
            total = total + Decimal::parse(amount);
    }
    if (lineAmount)
        grid.setCell(currentLine, C::AmountColumn, *lineAmount);
    return AmountText(total);
}
