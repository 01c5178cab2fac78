#pragma once

#include <QStyledItemDelegate>

/// Draws the lines of a statistics grid itself: a line under every row, and between the
/// columns only when asked (the sales grid has them, the receipt grids do not).
class GridLineDelegate : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY(GridLineDelegate)

public:
    GridLineDelegate(bool verticalLines, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    bool m_verticalLines;
};
