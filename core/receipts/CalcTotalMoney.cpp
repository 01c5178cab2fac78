#include "core/receipts/CalcTotalMoney.h"

#include "core/common/Decimal.h"
#include "core/common/Money.h"
#include "core/common/TextRules.h"
#include "core/receipts/ReceiptLinesModel.h"

std::optional<QString> CalcTotalMoney(ReceiptLinesModel& grid, int currentLine, int currentColumn)
{
    using C = ReceiptLinesModel;
    const QString quantity = TrimBlanks(grid.cell(currentLine, C::QuantityColumn));
    const QString price = TrimBlanks(grid.cell(currentLine, C::PriceColumn));
    if (price == QLatin1String("-"))
        return std::nullopt;

    // Everything is parsed before anything is written, so a bad text leaves the grid as it was.
    std::optional<QString> lineAmount;
    if ((currentColumn == C::QuantityColumn || currentColumn == C::PriceColumn) && !quantity.isEmpty() &&
        !price.isEmpty())
        lineAmount = AmountText(Decimal::parse(quantity) * Decimal::parse(price));

    Decimal total;
    for (int line = 1; line <= C::kLineCount; ++line) {
        const QString amount =
            line == currentLine && lineAmount ? *lineAmount : TrimBlanks(grid.cell(line, C::AmountColumn));
        if (!amount.isEmpty())
            total = total + Decimal::parse(amount);
    }
    if (lineAmount)
        grid.setCell(currentLine, C::AmountColumn, *lineAmount);
    return AmountText(total);
}
