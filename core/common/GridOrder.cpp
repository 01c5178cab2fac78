/*
 * Classifies each trimmed cell text as a number, a date shape or text, then orders first by class
 * and then within it. Keys are recomputed at every comparison.
 */
#include "core/common/GridOrder.h"

namespace {

enum class Kind
{
    Number,
    Date,
    Text
};

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isPlainNumber(QStringView t)
{
    // One leading sign is allowed; "+.5" and "3." are numbers, while "-" or "." alone are not,
    // since a digit is required.
    qsizetype i = t.startsWith(u'+') || t.startsWith(u'-') ? 1 : 0;
    int digits = 0;
    int points = 0;
    for (; i < t.size(); ++i) {
        if (isDigit(t.at(i)))
            ++digits;
        else if (t.at(i) == u'.' && ++points == 1)
            continue;
        else
            return false;
    }
    return digits > 0;
}

/// 'yyyy-MM-dd' or 'yyyy-MM-dd HH:mm:ss' by its shape.
bool isDateShape(QStringView t)
{
    static const QString date = QStringLiteral("0000-00-00");
    static const QString dateTime = QStringLiteral("0000-00-00 00:00:00");
    // The shape is chosen by length; any other length fails the size check.
    const QString& shape = t.size() == date.size() ? date : dateTime;
    if (t.size() != shape.size())
        return false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        // A '0' in the shape accepts any digit and other characters must match, so only the shape
        // is checked, not the calendar.
        if (shape.at(i) == u'0' ? !isDigit(t.at(i)) : t.at(i) != shape.at(i))
            return false;
    }
    return true;
}

struct Key
{
    Kind kind = Kind::Text;
    double number = 0.0;
    QString moment; // a date with its time, midnight when it has none
};

Key keyOf(const QString& text)
{
    const QString t = text.trimmed();
    if (isPlainNumber(t))
        return {Kind::Number, t.toDouble(), {}};
    if (isDateShape(t))
        return {Kind::Date, 0.0, t.size() == 10 ? t + QStringLiteral(" 00:00:00") : t};
    return {};
}

} // namespace

namespace GridOrder {

bool less(const QString& a, const QString& b)
{
    const Key x = keyOf(a);
    const Key y = keyOf(b);
    // The enum order Number, Date, Text puts numbers first in a mixed column.
    if (x.kind != y.kind)
        return x.kind < y.kind;
    if (x.kind == Kind::Number)
        return x.number < y.number;
    if (x.kind == Kind::Date)
        return x.moment < y.moment;
    const int folded = QString::localeAwareCompare(a.toCaseFolded(), b.toCaseFolded());
    // Ties after case folding fall back to an exact comparison, so "a" and "A" still get a fixed
    // order.
    return folded != 0 ? folded < 0 : QString::compare(a, b) < 0;
}

} // namespace GridOrder
