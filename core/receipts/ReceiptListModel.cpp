#include "core/receipts/ReceiptListModel.h"

#include "core/common/Decimal.h"
#include "core/common/Money.h"
#include "core/common/ResultSet.h"

namespace {

const QString kFields[ReceiptListModel::kColumnCount] = {
    QString(),
    QStringLiteral("ReceiptNO"),
    QStringLiteral("ReceiptDate"),
    QStringLiteral("TotalMoney"),
    QStringLiteral("PayUnit"),
    QStringLiteral("PayType"),
    QStringLiteral("Accountant"),
    QStringLiteral("Payee"),
    QStringLiteral("Remark"),
};

} // namespace

ReceiptListModel::ReceiptListModel(QObject* parent) : QAbstractTableModel(parent)
{
    for (int& f : m_field)
        f = -1;
}

QString ReceiptListModel::heading(int column)
{
    static const QString headings[kColumnCount] = {
        QStringLiteral("序号"),   QStringLiteral("收据单号"), QStringLiteral("收据日期"),
        QStringLiteral("总金额"), QStringLiteral("交款单位"), QStringLiteral("付款方式"),
        QStringLiteral("会计"),   QStringLiteral("收款人"),   QStringLiteral("收据备注"),
    };
    return column >= 0 && column < kColumnCount ? headings[column] : QString();
}

int ReceiptListModel::width(int column)
{
    static const int widths[kColumnCount] = {45, 110, 150, 90, 260, 90, 85, 85, 200};
    return column >= 0 && column < kColumnCount ? widths[column] : 0;
}

void ReceiptListModel::setRows(const ResultSet& rs)
{
    beginResetModel();
    m_rows = rs.rows(); // shared, not copied
    for (int column = 1; column < kColumnCount; ++column)
        m_field[column] = rs.fieldIndex(kFields[column]);
    endResetModel();
}

void ReceiptListModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

QString ReceiptListModel::text(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= kColumnCount)
        return {};
    if (column == NumberColumn)
        return QString::number(row + 1);
    const int field = m_field[column];
    if (field < 0)
        return {};
    const QVariant& value = m_rows.at(row).at(field);
    if (column == TotalColumn)
        return value.isNull() ? QString() : AmountText(Decimal::fromDouble(value.toDouble()));
    return ResultSet::textOf(value, kFields[column]);
}

int ReceiptListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ReceiptListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant ReceiptListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return text(index.row(), index.column());
    case SortRole:
        if (index.column() == NumberColumn)
            return index.row();
        if (index.column() == TotalColumn) {
            const int field = m_field[TotalColumn];
            return field < 0 ? QVariant() : QVariant(m_rows.at(index.row()).at(field).toDouble());
        }
        return text(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    default:
        return {};
    }
}

QVariant ReceiptListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return heading(section);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}
