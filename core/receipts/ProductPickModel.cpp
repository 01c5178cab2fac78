/*
 * A read-only table model over a list of ProductPick values, with static header texts and column
 * widths looked up by column number.
 */
#include "core/receipts/ProductPickModel.h"

ProductPickModel::ProductPickModel(QObject* parent) : QAbstractTableModel(parent) {}

QString ProductPickModel::heading(int column)
{
    static const QString headings[kColumnCount] = {
        QStringLiteral("序号"), QStringLiteral("助记码"), QStringLiteral("名称及规格"),
        QStringLiteral("单位"), QStringLiteral("单价"),   QStringLiteral("明细备注"),
    };
    // Columns outside 0–5 get an empty heading; width gives 0 for them.
    return column >= 0 && column < kColumnCount ? headings[column] : QString();
}

int ProductPickModel::width(int column)
{
    static const int widths[kColumnCount] = {45, 100, 200, 70, 100, 100};
    return column >= 0 && column < kColumnCount ? widths[column] : 0;
}

void ProductPickModel::setProducts(QList<ProductPick> products)
{
    // The list is replaced as a whole between begin and end reset, so attached views re-read every
    // row.
    beginResetModel();
    m_products = std::move(products);
    endResetModel();
}

int ProductPickModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_products.size());
}

int ProductPickModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant ProductPickModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    // The row comes from a valid index of this model, so it lies within m_products.
    const ProductPick& p = m_products.at(index.row());
    switch (index.column()) {
    case 0:
        // The 序号 column shows the 1-based row position, not a stored value: row 0 shows 1.
        return QString::number(index.row() + 1);
    case 1:
        return p.code;
    case 2:
        return p.name;
    case 3:
        return p.unit;
    case 4:
        return p.price;
    case 5:
        return p.remark;
    default:
        return {};
    }
}

QVariant ProductPickModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return heading(section);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}
