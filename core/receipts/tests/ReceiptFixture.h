/*
 * Test helper that writes a receipt straight into the tables with literal SQL. It inserts every
 * detail row first and the header row last, computing each line's amount and the running total
 * with Decimal.
 */
#pragma once

#include "core/common/Decimal.h"
#include "core/common/Money.h"
#include "tests/support/TestEnvironment.h"

#include <QString>
#include <QStringList>

/// Stores a receipt straight into the tables, the way the receipt store writes one:
/// `lines` lines named 产品01, 产品02 ... priced 1.50 × line number, quantity 2.
inline void InsertReceipt(const TestEnvironment& env, const QString& receiptNO, int lines,
                          const QString& remark = QStringLiteral("办公用品"))
{
    Decimal total;
    for (int i = 1; i <= lines; ++i) {
        const Decimal price = Decimal::parse(QStringLiteral("1.5")) * Decimal::fromInt(i);
        const Decimal subTotal = price * Decimal::fromInt(2);
        total = total + subTotal;
        const QString amount = AmountText(subTotal);
        QStringList digits;
        // One quoted digit per digit box position of the line amount, joined below as the values
        // for Money1 to Money9.
        for (int position : kDigitBoxPositions)
            digits.append(QLatin1Char('\'') + GetMoneyDigit(amount, position) + QLatin1Char('\''));
        // The first .arg fills both %1 places, the index and the remark 备注%1; %3 is the two-digit
        // line number, giving products such as 产品03 规格A.
        env.exec(
            QStringLiteral(
                "insert into tb_ReceiptDetail (\"index\", ReceiptNO, Product, ProUnit, Price, Num, SubTotal, "
                "Remark, Money1, Money2, Money3, Money4, Money5, Money6, Money7, Money8, Money9) values "
                "(%1, '%2', '产品%3 规格A', '件', %4, 2, %5, '备注%1', %6)")
                .arg(i)
                .arg(receiptNO, QString::number(i).rightJustified(2, QLatin1Char('0')), price.toFixed(2),
                     subTotal.toFixed(2), digits.join(QLatin1Char(','))));
    }
    // Fixed date and header texts. The total and its big-letter form come from the summed lines,
    // and the remark is pasted in as is, so it must hold no single quote.
    env.exec(QStringLiteral(
                 "insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, PayUnit, PayType, Accountant, Payee, "
                 "TotalMoney, TotalMoneyBig, Remark) values ('%1', '2026-03-05 14:07:09', '澄川贸易公司', "
                 "'转账', '王会计', '李出纳', %2, '%3', '%4')")
                 .arg(receiptNO, total.toFixed(2), GetMoneyBig(total), remark));
}
