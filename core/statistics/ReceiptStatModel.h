#pragma once

#include "core/common/Decimal.h"
#include "core/common/PagedRowsModel.h"
#include "core/common/TextGrid.h"
#include "core/statistics/StatConditions.h"

#include <QList>
#include <QStringList>
#include <QVariantList>

class LiteQuery;

/// The result grid of the receipt statistics: 0 序号, 1 收据编号, 2 开单日期, 3 交款单位, 4 付款方式,
/// 5 会计, 6 收款人, 7 总金额, 8 收据备注. A run counts and totals the matching receipts with one
/// aggregate statement; the rows are read a page at a time when the grid first shows them (the first
/// page just over a screen), so a run does not grow with the number of receipts. The total is exact: the sum
/// of the amounts as shown with two decimals. Sorting by a heading runs in the database in the order the
/// other grids sort in: numbers as numbers, dates as dates, texts ignoring letter case, in a mixed column
/// numbers first, then dates, then texts; equal values keep their running order. Before the first
/// run the grid holds one empty row.
class ReceiptStatModel : public PagedRowsModel
{
    Q_OBJECT
    Q_DISABLE_COPY(ReceiptStatModel)

public:
    static constexpr int kColumnCount = 9;

    explicit ReceiptStatModel(QObject* parent = nullptr);

    void setHeadings(const QStringList& headings);
    /// Runs the statistics for `conditions`. When the statement fails the failure is reported as
    /// every read reports it and AppError is thrown; the model then keeps what it showed.
    void open(const StatConditions& conditions);
    int count() const { return listed(); }
    Decimal total() const { return m_total; }
    /// "统计结果 - 记录总数: N    销售总额: T" of the last run.
    QString caption() const;

    /// The text of a cell as shown, in the shown order.
    QString text(int row, int column) const;
    /// Every row as shown, in the shown order, read with one statement and formed straight into
    /// one grid of texts; for the exports, the chart and copies. Throws DatabaseError.
    TextGrid shownRows() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    /// Sorts in the database; the selected receipt stays selected. Column -1 is the running order.
    /// Throws DatabaseError.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

protected:
    Page readPage(int first, int rows, const Page* previous) const override;
    void prepareSort(int column, Qt::SortOrder order) override;
    void sortChanged() override;
    int positionOf(qint64 id) const override;

private:
    static void readRow(const LiteQuery& query, Page& page);
    /// The order clause of the rows sorted by `column` (-1 for the running order).
    static QString sortKey(int column, Qt::SortOrder order);
    /// The running number of a receipt: its place in storing order among the matching receipts.
    int numberOf(int index, qint64 id) const;

    QStringList m_headings;
    bool m_run = false;
    QString m_where;
    QVariantList m_values;
    Decimal m_total;
    QList<qint64> m_sortedIds;    // the shown order while sorted by a heading
    QList<qint64> m_ascendingIds; // the same receipts in storing order, for their running numbers
    QList<qint64> m_preparedIds;  // the order being sorted into
};
