#pragma once

#include <QSortFilterProxyModel>

/// Sorting of the statistics grids by a heading click: each cell's kind is recognised by itself,
/// numbers as numbers, dates (yyyy-MM-dd, with or without a time) as dates, the rest as texts
/// ignoring letter case. In a mixed column numbers come first, then dates, then texts.
class StatSortProxy : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_DISABLE_COPY(StatSortProxy)

public:
    explicit StatSortProxy(QObject* parent = nullptr);

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};
