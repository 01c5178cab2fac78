/*
 * Reads products, unit names and remark names from the database for the receipt editor.
 * SearchProducts builds one statement, filtered by a bound LIKE pattern when text is given, and
 * turns each returned row into a ProductPick.
 */
#include "core/masterdata/ProductSearch.h"

#include "core/common/Decimal.h"
#include "core/common/Money.h"
#include "core/common/TextRules.h"
#include "core/storage/AdoHelper.h"

std::optional<QList<ProductPick>> SearchProducts(const QString& text)
{
    const QString search = TrimBlanks(text);
    Statement sql{QStringLiteral(" select Code, Name, Unit, Price, Remark "),
                  QStringLiteral(" from tb_Product ")};
    if (!search.isEmpty()) {
        // Wrapped in % on both sides, so "12" matches any code or name holding 12 anywhere; the
        // same pattern is bound once for each placeholder.
        const QString pattern = QLatin1Char('%') + search + QLatin1Char('%');
        sql.line(QStringLiteral(" where Code like ? or    Name like ?")).bind(pattern).bind(pattern);
    }
    sql.line(QStringLiteral(" order by id desc "));
    ResultSet rs;
    GetQuery(rs, sql);
    if (!rs.isOpen())
        return std::nullopt;
    // Positions are looked up by field name once, so the loop does not depend on the order of
    // columns in the select.
    const int code = rs.fieldIndex(QStringLiteral("Code"));
    const int name = rs.fieldIndex(QStringLiteral("Name"));
    const int unit = rs.fieldIndex(QStringLiteral("Unit"));
    const int price = rs.fieldIndex(QStringLiteral("Price"));
    const int remark = rs.fieldIndex(QStringLiteral("Remark"));
    QList<ProductPick> products;
    products.reserve(rs.recordCount());
    for (const QVariantList& row : rs.rows()) {
        // A NULL price becomes the amount text of zero rather than an empty cell.
        const QVariant& p = row.at(price);
        products.append({row.at(code).toString(), row.at(name).toString(), row.at(unit).toString(),
                         StoredAmountText(p.isNull() ? 0.0 : p.toDouble()), row.at(remark).toString()});
    }
    return products;
}

QStringList GetProductUnitNames()
{
    return GetQueryList(Statement{QStringLiteral(" select Name "), QStringLiteral(" from tb_ProductUnit")});
}

QStringList GetRemarkNames()
{
    return GetQueryList(Statement{QStringLiteral(" select Name "), QStringLiteral(" from tb_Remark ")});
}
