#pragma once

#include <QSortFilterProxyModel>

/// The one proxy every grid sorts through by a heading click, in the order of GridOrder:
/// numbers as numbers, dates as dates, then texts ignoring letter case.
class GridSortProxy : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_DISABLE_COPY(GridSortProxy)

public:
    explicit GridSortProxy(QObject* parent = nullptr);

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};
