/*
 * Paints each cell normally and then draws a light grey line along its bottom edge, plus one along
 * its right edge when the delegate was built with vertical lines.
 */
#include "ui/statistics/GridLineDelegate.h"

#include <QPainter>

GridLineDelegate::GridLineDelegate(bool verticalLines, QObject* parent)
    : QStyledItemDelegate(parent), m_verticalLines(verticalLines)
{
}

void GridLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    // Save and restore keep the grey pen from leaking into the painting of the next cell.
    painter->save();
    painter->setPen(QColor(0xc8, 0xc8, 0xc8));
    const QRect r = option.rect;
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    if (m_verticalLines)
        painter->drawLine(r.topRight(), r.bottomRight());
    painter->restore();
}
