/*
 * Recomputes the edited line's amount from its quantity and price texts, then sums every line's
 * amount text into the receipt total. The freshly computed amount replaces the current line's
 * stored one in the sum. Lines are counted from one while the list is indexed from zero.
 */
#include "core/receipts/CalcTotalMoney.h"

#include "core/common/Decimal.h"
#include "core/common/Money.h"
#include "core/common/TextRules.h"
#include "core/receipts/ReceiptLinesModel.h"

std::optional<TotalMoney> CalcTotalMoney(const QList<LineNumberTexts>& lines, int currentLine,
                                         int currentColumn)
{
    using C = ReceiptLinesModel;
    // When currentLine is out of range, value() gives an all-empty entry, so no line amount is
    // produced and no stored amount is replaced.
    const LineNumberTexts current = lines.value(currentLine - 1);
    const QString quantity = TrimBlanks(current.quantity);
    const QString price = TrimBlanks(current.price);
    if (price == QLatin1String("-"))
        return std::nullopt;

    // Everything is parsed before anything is answered, so a bad text changes nothing.
    TotalMoney result;
    if ((currentColumn == C::QuantityColumn || currentColumn == C::PriceColumn) && !quantity.isEmpty() &&
        !price.isEmpty())
        result.lineAmount = AmountText(Decimal::parse(quantity) * Decimal::parse(price));

    Decimal total;
    for (int line = 1; line <= lines.size(); ++line) {
        const QString amount = line == currentLine && result.lineAmount ? *result.lineAmount
                                                                        : TrimBlanks(lines[line - 1].amount);
        if (!amount.isEmpty())
            total = total + Decimal::parse(amount);
    }
    result.total = AmountText(total);
    return result;
}
