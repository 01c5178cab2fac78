/*
 * Turns the receipt grid into stored lines. Rows with a blank or zero amount are skipped, and kept
 * rows are numbered from 1 without gaps. Each kept row copies the trimmed product, unit and
 * remark, the formatted price, quantity and amount, and the amount's digit for each of nine boxes.
 */
#include "receipts/ReceiptLine.h"

#include "common/Decimal.h"
#include "common/Money.h"
#include "receipts/ReceiptLinesModel.h"

QList<ReceiptLine> ReceiptLine::fromGrid(const ReceiptLinesModel& grid, const QString& receiptNO)
{
    using C = ReceiptLinesModel;
    QList<ReceiptLine> lines;
    for (int row = 1; row <= C::kLineCount; ++row) {
        const QString amount = grid.cell(row, C::AmountColumn).trimmed();
        if (amount.isEmpty())
            continue;
        const Decimal subTotal = Decimal::parse(amount);
        if (subTotal.isZero())
            continue;
        ReceiptLine line;
        line.index = int(lines.size()) + 1;
        line.receiptNO = receiptNO;
        line.product = grid.cell(row, C::ProductColumn).trimmed();
        line.proUnit = grid.cell(row, C::UnitColumn).trimmed();
        line.price = AmountText(grid.cell(row, C::PriceColumn));
        line.num = AmountText(grid.cell(row, C::QuantityColumn));
        line.subTotal = AmountText(subTotal);
        line.remark = grid.cell(row, C::RemarkColumn).trimmed();
        for (int box = 0; box < 9; ++box)
            line.money[box] = GetMoneyDigit(line.subTotal, kDigitBoxPositions[box]);
        lines.append(line);
    }
    return lines;
}
