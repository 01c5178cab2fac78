/*
 * Reads and writes tb_Product for the product window. The price arrives as text, and priceValue
 * validates it before any statement runs: it refuses non-numbers and prices with more than ten
 * whole digits, and reports the reason through ErrorReport under the operation's name. IDs go
 * through RowId. Reads fetch every column by name and turn each value into text.
 */
#include "core/masterdata/ProductCatalogue.h"

#include "core/common/Dialogs.h"
#include "core/masterdata/NameLists.h"
#include "core/storage/AdoHelper.h"

#include <QRegularExpression>
#include <optional>

namespace {

/// A receipt line takes prices of at most ten whole digits; a larger catalogue price could
/// never be picked into a line.
constexpr int kMaxPriceWholeDigits = 10;

/// The price as the statement takes it; the report names the operation when it is no number
/// or too large for a receipt line.
std::optional<double> priceValue(const QString& price, const QString& operation)
{
    // Allows an optional "-", leading zeros, digits, and one "." followed by digits. The leading
    // zeros sit outside the capture, so "-00012.5" counts two whole digits.
    static const QRegularExpression number(QStringLiteral("^-?0*(\\d*)(\\.\\d*)?$"));
    const QRegularExpressionMatch match = number.match(price);
    static const QRegularExpression digit(QStringLiteral("\\d"));
    // The pattern also matches "", "." and "-", none of which holds a digit; this second test
    // refuses them.
    const bool hasDigit = price.contains(digit);
    if (!match.hasMatch() || !hasDigit) {
        ErrorReport(operation, QStringLiteral("ConvertError"),
                    QStringLiteral("单价“%1”不是有效的数字。").arg(price));
        return std::nullopt;
    }
    // "12345678901" has eleven whole digits and is refused. "0001234567890.5" passes, because its
    // leading zeros are not counted.
    if (match.captured(1).size() > kMaxPriceWholeDigits) {
        ErrorReport(operation, QStringLiteral("ConvertError"),
                    QStringLiteral("单价“%1”超出范围：整数部分最多十位。").arg(price));
        return std::nullopt;
    }
    return price.toDouble();
}

} // namespace

std::optional<QList<ProductEntry>> ReadProducts()
{
    ResultSet rs;
    GetQuery(rs, Statement{QStringLiteral(" select * "), QStringLiteral(" from tb_Product "),
                           QStringLiteral(" order by ID desc ")});
    // A query that did not open yields no list, not an empty one.
    if (!rs.isOpen())
        return std::nullopt;
    const auto column = [&rs](const char* field) { return rs.fieldIndex(QLatin1String(field)); };
    const int id = column("ID");
    const int code = column("Code");
    const int name = column("Name");
    const int unit = column("Unit");
    const int price = column("Price");
    const int remark = column("Remark");
    QList<ProductEntry> products;
    products.reserve(rs.recordCount());
    for (const QVariantList& row : rs.rows()) {
        const auto text = [&row](int field, const char* fieldName) {
            return ResultSet::textOf(row.at(field), QLatin1String(fieldName));
        };
        products.append({text(id, "ID"), text(code, "Code"), text(name, "Name"), text(unit, "Unit"),
                         text(price, "Price"), text(remark, "Remark")});
    }
    return products;
}

bool InsertProduct(const QString& code, const QString& name, const QString& unit, const QString& price,
                   const QString& remark)
{
    const std::optional<double> value = priceValue(price, QStringLiteral("InsertProduct"));
    if (!value)
        return false;
    return ExecInsert(Statement{QStringLiteral(" insert into tb_Product(Code, Name, Unit, Price, Remark) "),
                                QStringLiteral(" values(?,?,?,?,?)")}
                          .bind(code)
                          .bind(name)
                          .bind(unit)
                          .bind(*value)
                          .bind(remark));
}

bool UpdateProduct(const QString& id, const QString& code, const QString& name, const QString& unit,
                   const QString& price, const QString& remark)
{
    // Both checks run before either result is tested, so a bad price is reported even when the ID
    // is also invalid.
    const std::optional<double> value = priceValue(price, QStringLiteral("UpdateProduct"));
    const std::optional<qlonglong> row = RowId(id);
    if (!value || !row)
        return false;
    return ExecUpdate(Statement{QStringLiteral(" update tb_Product "), QStringLiteral(" set Code=?"),
                                QStringLiteral("    ,Name=?"), QStringLiteral("    ,Unit=?"),
                                QStringLiteral("    ,Price=?"), QStringLiteral("    ,Remark=?"),
                                QStringLiteral(" where ID=?")}
                          .bind(code)
                          .bind(name)
                          .bind(unit)
                          .bind(*value)
                          .bind(remark)
                          .bind(*row));
}

bool DeleteProduct(const QString& id)
{
    // A non-numeric ID answers false without running any statement.
    const std::optional<qlonglong> row = RowId(id);
    if (!row)
        return false;
    return ExecDelete(
        Statement{QStringLiteral(" delete from tb_Product "), QStringLiteral(" where ID=?")}.bind(*row));
}
