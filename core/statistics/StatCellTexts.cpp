#include "core/statistics/StatCellTexts.h"

#include "core/common/Decimal.h"
#include "core/common/TextRules.h"
#include "core/statistics/StatResults.h"
#include "core/storage/LiteQuery.h"
#include "core/storage/ResultSet.h"

#include <QLocale>
#include <charconv>
#include <cmath>
#include <sqlite3.h>

namespace StatCells {

QString fieldText(const QVariant& value, const QString& field)
{
    if (value.typeId() == QMetaType::Double) {
        const QString shortest = QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest);
        if (const std::optional<Decimal> number = Decimal::tryParse(shortest))
            return number->toString();
    }
    return ResultSet::textOf(value, field);
}

// The shortest text of the double is read to nine decimals (the tenth rounding a half away from
// zero), then rounded to two the same way. Beyond 10^15 the shortest text could differ from the
// one Qt writes: the slow road takes those.
std::optional<qint64> shownCents(double value)
{
    if (!(std::fabs(value) < 1e15))
        return std::nullopt;
    char digits[64];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed);
    if (error != std::errc())
        return std::nullopt;
    const char* p = digits;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    qint64 whole = 0;
    for (; p < end && *p != '.'; ++p)
        whole = whole * 10 + (*p - '0');
    if (p < end)
        ++p;
    qint64 nanos = 0;
    int places = 0;
    for (; p < end && places < 9; ++p, ++places)
        nanos = nanos * 10 + (*p - '0');
    for (; places < 9; ++places)
        nanos *= 10;
    if (p < end && *p >= '5')
        ++nanos;
    constexpr qint64 perCent = 10000000;
    const qint64 cents = whole * 100 + nanos / perCent + (nanos % perCent * 2 >= perCent ? 1 : 0);
    return negative ? -cents : cents;
}

QString centsText(__int128 cents)
{
    char buffer[48];
    char* const end = buffer + sizeof buffer;
    char* p = end;
    const bool negative = cents < 0;
    unsigned __int128 magnitude = negative ? -cents : cents;
    int written = 0;
    do {
        *--p = char('0' + int(magnitude % 10));
        magnitude /= 10;
        if (++written == 2)
            *--p = '.';
    } while (magnitude > 0 || written < 3);
    if (negative)
        *--p = '-';
    return QString::fromLatin1(p, end - p);
}

QString dateText(QString text)
{
    // The shown date is the stored text or its start: cut in place, no second text made.
    text.truncate(StoredDateShown(text).size());
    return text;
}

QString cellText(const LiteQuery& query, int column, CellForm form, const QString& field)
{
    const int type = column < 0 ? SQLITE_NULL : query.type(column);
    if (form == CellForm::TwoDecimals) {
        if (type == SQLITE_NULL)
            return QStringLiteral("0.00");
        if (type == SQLITE_FLOAT || type == SQLITE_INTEGER) {
            if (const std::optional<qint64> cents = shownCents(query.real(column)))
                return centsText(*cents);
        }
        return Statistics::TwoDecimals(query.value(column));
    }
    if (type == SQLITE_NULL)
        return QString();
    if (type == SQLITE_TEXT)
        return form == CellForm::Date ? dateText(query.text(column)) : query.text(column);
    return fieldText(query.value(column), field);
}

} // namespace StatCells
