#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QVariant>

class ResultSet;

/// The receipt list: one row per stored receipt with nine columns, 0 序号 (running number from 1),
/// 1 收据单号, 2 收据日期, 3 总金额, 4 交款单位, 5 付款方式, 6 会计, 7 收款人, 8 收据备注.
/// Rows are taken over from a query in one pass; texts are formed only when a cell is shown.
/// Qt::UserRole gives the value to sort on (numbers for 序号 and 总金额).
class ReceiptListModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY(ReceiptListModel)

public:
    enum Column
    {
        NumberColumn,
        ReceiptNOColumn,
        DateColumn,
        TotalColumn,
        PayUnitColumn,
        PayTypeColumn,
        AccountantColumn,
        PayeeColumn,
        RemarkColumn
    };
    static constexpr int kColumnCount = 9;
    static constexpr int SortRole = Qt::UserRole;

    explicit ReceiptListModel(QObject* parent = nullptr);

    static QString heading(int column);
    /// Column widths in pixels.
    static int width(int column);

    /// Shows the rows of " select ReceiptNO, ReceiptDate, TotalMoney, PayUnit, PayType, Accountant,
    /// Payee, Remark ..." in query order. `rs` must be open.
    void setRows(const ResultSet& rs);
    void clear();

    /// The text of a cell as the list shows it.
    QString text(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<QVariantList> m_rows;
    int m_field[kColumnCount] = {}; // position of each column's field in a row (-1: none)
};
