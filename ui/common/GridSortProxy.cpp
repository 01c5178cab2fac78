/*
 * Sorts a grid's rows by comparing the display text of two cells with GridOrder::less, in either
 * sort direction.
 */
#include "ui/common/GridSortProxy.h"

#include "core/common/GridOrder.h"

GridSortProxy::GridSortProxy(QObject* parent) : QSortFilterProxyModel(parent) {}

bool GridSortProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    return GridOrder::less(left.data().toString(), right.data().toString());
}
