#pragma once

#include <QSortFilterProxyModel>

/// Sorting of the list grids by a heading click: numbers as numbers, texts as texts. In a
/// column that mixes both, numbers come before texts; texts ignore letter case.
class GridSortProxy : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_DISABLE_COPY(GridSortProxy)

public:
    explicit GridSortProxy(QObject* parent = nullptr);

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};
