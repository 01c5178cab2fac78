/*
 * Orders rows by each cell's display text: as doubles when both cells parse, numbers before texts
 * when only one does, otherwise case-folded locale order.
 */
#include "core/common/GridSortProxy.h"

#include <optional>

namespace {
std::optional<double> numberOf(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Blank cells are not numbers, so they sort among texts rather than as zero.
    if (!ok || text.trimmed().isEmpty())
        return std::nullopt;
    return value;
}
} // namespace

GridSortProxy::GridSortProxy(QObject* parent) : QSortFilterProxyModel(parent) {}

bool GridSortProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const QString a = left.data().toString();
    const QString b = right.data().toString();
    const std::optional<double> x = numberOf(a);
    const std::optional<double> y = numberOf(b);
    if (x && y)
        return *x < *y;
    // Only one side is a number, and that side sorts first.
    if (x || y)
        return x.has_value();
    const int folded = QString::localeAwareCompare(a.toCaseFolded(), b.toCaseFolded());
    return folded != 0 ? folded < 0 : QString::compare(a, b) < 0;
}
