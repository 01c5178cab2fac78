#pragma once

#include "core/common/PagedRowsModel.h"

#include <QList>
#include <QStringList>
#include <QVariant>
#include <array>

/// The receipt list: one row per stored receipt with ten columns, 0 序号 (running number from 1),
/// 1 收据单号, 2 收据日期, 3 总金额, 4 交款单位, 5 付款方式, 6 会计, 7 收款人, 8 收据备注, 9 状态
/// (正常 or 作废; a void receipt's row is grey).
/// Opening a list counts its receipts with one statement; rows are read from the database a page
/// at a time when the view first asks for them (the first page just over a screen, the later
/// ones growing to a few thousand rows as the reader goes on), their texts formed once, and only
/// a bounded number of pages is kept. So opening and memory do not grow with
/// the number of stored receipts.
/// Sorting by a heading runs in the database through its indexes: texts by their characters,
/// 总金额 as numbers, 序号 in list order; equal values stand in storing order (newest first when
/// sorted descending).
class ReceiptListModel : public PagedRowsModel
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
        RemarkColumn,
        StatusColumn
    };
    static constexpr int kColumnCount = 10;
    static const QString kStatusNormal; ///< "正常"
    static const QString kStatusVoid;   ///< "作废"

    explicit ReceiptListModel(QObject* parent = nullptr);

    static QString heading(int column);
    /// Column widths in pixels.
    static int width(int column);

    /// Lists the receipts of tb_ReceiptMain that `condition` selects (" where ReceiptDate between
    /// ? and ?" with its values, or empty for all), newest first. Throws DatabaseError when the
    /// count fails; the model then keeps what it listed.
    void open(const QString& condition, const QVariantList& values);
    void clear();

    /// The text of a cell as the list shows it.
    QString text(int row, int column) const;
    /// Whether the receipt of the row is void.
    bool isVoid(int row) const;
    /// The numbers of every listed receipt in list order, read with one statement. Throws
    /// DatabaseError.
    QStringList receiptNumbers() const;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    Page readPage(int first, int rows, const Page* previous) const override;
    int positionOf(qint64 id) const override;

private:
    QString orderBy() const;

    QString m_condition;
    QVariantList m_values;
};
