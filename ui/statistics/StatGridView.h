#pragma once

#include "core/statistics/StatSheet.h"

#include <QTableView>

class ReceiptStatModel;
class GridSortProxy;
class TextTableModel;

/// A statistics grid: fixed headings, whole-row selection, adjustable widths, both scroll bars,
/// column 0 centred and the rest left-aligned; a heading click sorts by that column (numbers,
/// dates and texts each as themselves) when there are two rows or more.
class StatGridView : public QTableView
{
    Q_OBJECT
    Q_DISABLE_COPY(StatGridView)

public:
    StatGridView(const QString& name, bool verticalLines, QWidget* parent = nullptr);

    /// Headings and column widths in pixels.
    void setColumns(const QStringList& headings, const QList<int>& widths);
    /// Replaces the rows in one pass; the rows come in their own order again.
    void setRows(QList<QStringList> rows);
    /// Shows `model` instead of rows held by the grid: it reads its rows as they are shown and
    /// sorts in the database. The grid does not own it.
    void setPagedModel(ReceiptStatModel* model);
    /// A new run of the paged model: the rows come in their own order again.
    void pagedModelRun();
    int rowCountShown() const;
    /// The text of a cell as shown (in the shown order).
    QString text(int row, int column) const;
    /// The grid as shown, for the exports; `numeric` names the columns that hold numbers.
    StatSheet sheet(const QString& title, const QList<bool>& numeric) const;

private:
    void headingClicked(int column);

    TextTableModel* m_model;
    ReceiptStatModel* m_paged = nullptr;
    GridSortProxy* m_proxy;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
