/*
 * Orders grid rows by classifying each cell text on its own as a number, a date or plain text.
 * lessThan builds a SortKey for both sides on every comparison, then compares by kind first and by
 * value within the kind.
 */
#include "core/statistics/StatSortProxy.h"

#include <QDateTime>

namespace {

struct SortKey
{
    int kind = 2; // 0 number, 1 date, 2 text
    double number = 0.0;
    QDateTime date;
};

SortKey keyOf(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    const double number = t.toDouble(&ok);
    if (ok && !t.isEmpty())
        return {0, number, {}};
    // The length check and the hyphen at index 4 rule out most texts before any date parse. The
    // full timestamp form is tried first, then the bare date at midnight.
    if (t.size() >= 10 && t.at(4) == u'-') {
        QDateTime date = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!date.isValid())
            date = QDateTime(QDate::fromString(t, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
        if (date.isValid())
            return {1, 0.0, date};
    }
    return {};
}

} // namespace

StatSortProxy::StatSortProxy(QObject* parent) : QSortFilterProxyModel(parent) {}

bool StatSortProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const QString a = left.data().toString();
    const QString b = right.data().toString();
    const SortKey x = keyOf(a);
    const SortKey y = keyOf(b);
    if (x.kind != y.kind)
        return x.kind < y.kind;
    if (x.kind == 0)
        return x.number < y.number;
    if (x.kind == 1)
        return x.date < y.date;
    // Texts whose case-folded forms compare equal, such as "a" and "A", fall back to the exact
    // comparison, so they still get a fixed order.
    const int folded = QString::localeAwareCompare(a.toCaseFolded(), b.toCaseFolded());
    return folded != 0 ? folded < 0 : QString::compare(a, b) < 0;
}
