/*
 * Builds the bound SQL statements for receipt statistics, sale statistics and one receipt's lines.
 * conditionText appends each ticked condition as an " and" piece and binds that piece's value to
 * the same Statement, so the ? marks and the values stay in step. ReceiptStatStatement copies the
 * where lines and values built by ReceiptStatWhere into its select. SaleStatStatement appends the
 * pieces after its fixed join condition instead.
 */
#include "core/statistics/StatStatements.h"

#include "core/common/TextRules.h"

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

/// A null text would be bound as NULL and match nothing; an empty condition compares with ''.
QString textValue(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

/// The condition pieces in their fixed order, each beginning " and", their values bound to
/// `sql` in the same order. `receiptNOField` differs between the two statements.
QString conditionText(const StatConditions& c, const QString& receiptNOField, Statement& sql)
{
    QString text;
    if (c.useDate) {
        text += QStringLiteral(" and (ReceiptDate between ? and ?)");
        // The 00:00:00 start and 23:59:59 end make both days inclusive against stored texts like
        // "2026-12-01 10:00:00". A range of 2026-12-01 to 2026-12-01 therefore still matches that
        // receipt.
        sql.bind(QString(c.begin.toString(kDateFormat) + QStringLiteral(" 00:00:00")));
        sql.bind(QString(c.end.toString(kDateFormat) + QStringLiteral(" 23:59:59")));
    }
    const auto piece = [&](bool on, const QString& field, const QString& value) {
        if (!on)
            return;
        text += QStringLiteral(" and ") + field + QStringLiteral(" =?");
        // Each value is trimmed of blanks before it is bound. The pieces are called in a fixed
        // order so that the bound values line up with their ? marks.
        sql.bind(textValue(TrimBlanks(value)));
    };
    piece(c.useReceiptNO, receiptNOField, c.receiptNO);
    piece(c.usePayUnit, QStringLiteral("PayUnit"), c.payUnit);
    piece(c.usePayType, QStringLiteral("PayType"), c.payType);
    piece(c.useAccountant, QStringLiteral("Accountant"), c.accountant);
    piece(c.usePayee, QStringLiteral("Payee"), c.payee);
    // Leaving out voided receipts, those with a non-null VoidTime, binds no value, so the text and
    // the bindings stay aligned.
    if (!c.includeVoid)
        text += QStringLiteral(" and VoidTime is null");
    return text;
}

} // namespace

Statement ReceiptStatStatement(const StatConditions& conditions)
{
    Statement sql{QStringLiteral(" select ReceiptNO, ReceiptDate, PayUnit,  PayType, "),
                  QStringLiteral(" Accountant, Payee, TotalMoney, Remark "),
                  QStringLiteral(" from tb_ReceiptMain ")};
    const Statement where = ReceiptStatWhere(conditions);
    for (const QString& line : where.lines())
        sql.line(line);
    for (const QVariant& value : where.values())
        sql.bind(value);
    return sql;
}

Statement ReceiptStatWhere(const StatConditions& conditions)
{
    Statement where;
    // With only includeVoid off, the text " and VoidTime is null" becomes " where  VoidTime is
    // null". When nothing is ticked but includeVoid is on, the text is empty and no line is added.
    const QString text = conditionText(conditions, QStringLiteral("ReceiptNO"), where);
    // The leading " and" of the first piece goes; the blank after it stays.
    if (!text.trimmed().isEmpty())
        where.line(QStringLiteral(" where ") + text.mid(4));
    return where;
}

Statement SaleStatStatement(const StatConditions& conditions)
{
    Statement sql{QStringLiteral(" select Product, ProUnit, Price,  "),
                  QStringLiteral(" sum(Num) as TotalNum,  sum(SubTotal) as SubTotal "),
                  QStringLiteral(" from tb_ReceiptMain as m, tb_ReceiptDetail as d "),
                  QStringLiteral(" where m.ReceiptNO = d.ReceiptNO ")};
    // The pieces follow the join line, so their leading " and" joins them onto it. The field is
    // qualified as m.ReceiptNO because both joined tables carry a ReceiptNO column.
    sql.line(conditionText(conditions, QStringLiteral("m.ReceiptNO"), sql));
    sql.line(QStringLiteral(" group by Product, ProUnit, Price  "));
    return sql;
}

Statement ReceiptDetailStatement(const QString& receiptNO)
{
    Statement sql{QStringLiteral(" select * "), QStringLiteral(" from tb_ReceiptDetail "),
                  QStringLiteral(" where ReceiptNO =?")};
    // A null number binds as '' through textValue, not as NULL.
    sql.bind(textValue(receiptNO));
    return sql;
}
