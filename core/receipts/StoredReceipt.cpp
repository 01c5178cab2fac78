/*
 * Loads a stored receipt by number by reading its header row into a ReceiptHeader and parsing its
 * date. It then fetches its lines through LoadReceiptLines. A query that fails at either step
 * yields nothing, while a header query that opens but finds no row throws.
 */
#include "core/receipts/StoredReceipt.h"

#include "core/common/AppError.h"
#include "core/common/Decimal.h"
#include "core/common/Money.h"
#include "core/receipts/ReceiptStore.h"
#include "core/storage/AdoHelper.h"
#include "core/storage/ResultSet.h"
#include "core/storage/Statement.h"

std::optional<StoredReceipt> LoadStoredReceipt(const QString& receiptNO)
{
    ResultSet rs;
    GetQuery(rs, Statement{QStringLiteral(" select ReceiptNO, ReceiptDate, PayUnit, PayType, Accountant, "),
                           QStringLiteral(" Payee, TotalMoney, TotalMoneyBig, Remark "),
                           QStringLiteral(" from tb_ReceiptMain "), QStringLiteral(" where ReceiptNO=?")}
                     .bind(receiptNO));
    // A result set that did not open means the query failed, so nothing is returned.
    if (!rs.isOpen())
        return std::nullopt;
    rs.first();
    if (rs.eof())
        throw AppError(QStringLiteral("收据“%1”已不存在，可能已被删除。").arg(receiptNO));

    StoredReceipt receipt;
    ReceiptHeader& h = receipt.header;
    h.receiptNO = rs.asString(QStringLiteral("ReceiptNO"));
    h.receiptDate = rs.value(QStringLiteral("ReceiptDate")).toString();
    h.payUnit = rs.asString(QStringLiteral("PayUnit"));
    h.payType = rs.asString(QStringLiteral("PayType"));
    h.accountant = rs.asString(QStringLiteral("Accountant"));
    h.payee = rs.asString(QStringLiteral("Payee"));
    const QVariant total = rs.value(QStringLiteral("TotalMoney"));
    // A null total counts as 0. The double goes through StoredAmountText before parsing, so the
    // decimal is built from the stored amount's text.
    h.totalMoney = Decimal::parse(StoredAmountText(total.isNull() ? 0.0 : total.toDouble()));
    h.totalMoneyBig = rs.asString(QStringLiteral("TotalMoneyBig"));
    h.remark = rs.asString(QStringLiteral("Remark"));
    // The date is parsed from the text just kept in the header, so both views of the date agree.
    receipt.receiptDate = ReceiptHeader::parseDateText(h.receiptDate);

    // Lines are fetched by the number as stored, not by the caller's text, which may differ in
    // letter case.
    std::optional<QList<ReceiptLine>> lines = LoadReceiptLines(h.receiptNO);
    if (!lines)
        return std::nullopt;
    receipt.lines = std::move(*lines);
    return receipt;
}
