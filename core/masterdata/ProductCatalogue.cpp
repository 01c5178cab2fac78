#include "core/masterdata/ProductCatalogue.h"

#include "core/common/AdoHelper.h"
#include "core/common/Dialogs.h"
#include "core/masterdata/NameLists.h"
#include "core/masterdata/TextTableModel.h"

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
    static const QRegularExpression number(QStringLiteral("^-?0*(\\d*)(\\.\\d*)?$"));
    const QRegularExpressionMatch match = number.match(price);
    static const QRegularExpression digit(QStringLiteral("\\d"));
    const bool hasDigit = price.contains(digit);
    if (!match.hasMatch() || !hasDigit) {
        ErrorReport(operation, QStringLiteral("ConvertError"),
                    QStringLiteral("单价“%1”不是有效的数字。").arg(price));
        return std::nullopt;
    }
    if (match.captured(1).size() > kMaxPriceWholeDigits) {
        ErrorReport(operation, QStringLiteral("ConvertError"),
                    QStringLiteral("单价“%1”超出范围：整数部分最多十位。").arg(price));
        return std::nullopt;
    }
    return price.toDouble();
}

} // namespace

bool FillProductGrid(TextTableModel& grid, QString& caption)
{
    ResultSet rs;
    GetQuery(rs, Statement{QStringLiteral(" select * "), QStringLiteral(" from tb_Product "),
                           QStringLiteral(" order by ID desc ")});
    if (!rs.isOpen())
        return false;
    static const QStringList fields{QStringLiteral("ID"),    QStringLiteral("Code"),
                                    QStringLiteral("Name"),  QStringLiteral("Unit"),
                                    QStringLiteral("Price"), QStringLiteral("Remark")};
    QList<int> columns;
    for (const QString& field : fields)
        columns.append(rs.fieldIndex(field));
    QList<QStringList> rows;
    rows.reserve(rs.recordCount());
    for (const QVariantList& row : rs.rows()) {
        QStringList cells{QString::number(rows.size() + 1)};
        for (qsizetype i = 0; i < fields.size(); ++i)
            cells.append(ResultSet::textOf(row.at(columns.at(i)), fields.at(i)));
        rows.append(cells);
    }
    grid.setRows(std::move(rows));
    caption =
        QStringLiteral("产品列表 （产品总数: ") + QString::number(rs.recordCount()) + QStringLiteral(" ）");
    return true;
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
    const std::optional<qlonglong> row = RowId(id);
    if (!row)
        return false;
    return ExecDelete(
        Statement{QStringLiteral(" delete from tb_Product "), QStringLiteral(" where ID=?")}.bind(*row));
}
