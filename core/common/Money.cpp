#include "core/common/Money.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

const QString kCapitals = QStringLiteral("零壹贰叁肆伍陆柒捌玖");

/// The unit after the digit of each place, from -2 (分) to 11 (千 of the 亿 group).
QString unitOf(int place)
{
    static const QString units[] = {
        QStringLiteral("分"), QStringLiteral("角"), QStringLiteral("元"), QStringLiteral("拾"),
        QStringLiteral("佰"), QStringLiteral("千"), QStringLiteral("万"), QStringLiteral("拾"),
        QStringLiteral("佰"), QStringLiteral("千"), QStringLiteral("亿"), QStringLiteral("十"),
        QStringLiteral("佰"), QStringLiteral("千"),
    };
    if (place <= 11)
        return units[place + 2];
    // Past the table: 万, 拾, 佰, 千 of the next group, then 亿 again, and so on.
    static const QString beyond[] = {QStringLiteral("万"), QStringLiteral("拾"), QStringLiteral("佰"),
                                     QStringLiteral("千"), QStringLiteral("亿"), QStringLiteral("十"),
                                     QStringLiteral("佰"), QStringLiteral("千")};
    return beyond[(place - 12) % 8];
}

} // namespace

QString AmountText(const Decimal& amount)
{
    return amount.toFixed(2);
}

QString AmountText(const QString& number)
{
    return AmountText(Decimal::parse(number));
}

// The shortest text of the double is read to nine decimals (the tenth rounding a half away from
// zero), then rounded to two the same way, as Decimal::fromDouble and AmountText do without
// building a Decimal. Beyond 10^15 the shortest text could differ from the one Qt writes: the
// exact road takes those.
std::optional<qint64> StoredAmountCents(double value)
{
    if (!(std::fabs(value) < 1e15))
        return std::nullopt;
    // Most stored amounts lie within a thousandth of a cent of a whole cent; below 10^7 the
    // shortest text of such an amount reads as that cent however it is rounded, so the text
    // need not be made. Amounts near half a cent take the road below.
    if (std::fabs(value) < 1e7) {
        const double scaled = value * 100;
        const double nearest = std::nearbyint(scaled);
        if (std::fabs(scaled - nearest) < 1e-3)
            return qint64(nearest);
    }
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

char* WriteCents(__int128 cents, char* end)
{
    char* p = end;
    const bool negative = cents < 0;
    unsigned __int128 magnitude = negative ? -cents : cents;
    int written = 0;
    const auto digit = [&](unsigned value) {
        *--p = char('0' + value);
        if (++written == 2)
            *--p = '.';
    };
    while (magnitude > std::numeric_limits<quint64>::max()) {
        digit(unsigned(magnitude % 10));
        magnitude /= 10;
    }
    // The rest in 64 bits: each division of 128 bits is a call of its own.
    quint64 rest = quint64(magnitude);
    do {
        digit(unsigned(rest % 10));
        rest /= 10;
    } while (rest > 0 || written < 3);
    if (negative)
        *--p = '-';
    return p;
}

QString CentsText(__int128 cents)
{
    char buffer[48];
    char* const end = buffer + sizeof buffer;
    const char* start = WriteCents(cents, end);
    return QString::fromLatin1(start, end - start);
}

QString StoredAmountText(double stored)
{
    if (const std::optional<qint64> cents = StoredAmountCents(stored))
        return CentsText(*cents);
    return AmountText(Decimal::fromDouble(stored));
}

QString StoredAmountText(const QVariant& stored)
{
    if (stored.isNull())
        return {};
    bool ok = false;
    const double d = stored.toDouble(&ok);
    if (!ok)
        return AmountText(stored.toString()); // throws ConvertError naming the text
    return StoredAmountText(d);
}

QString GetMoneyBig(const Decimal& amount)
{
    const QString text = AmountText(amount.abs());
    QString result;
    int place = -2;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        const QChar c = text.at(i);
        if (c == u'.')
            continue;
        result.prepend(kCapitals.at(c.unicode() - u'0') + unitOf(place));
        ++place;
    }
    // A total that rounds to zero carries no sign.
    if (amount.isNegative() && text != QLatin1String("0.00"))
        result.prepend(QStringLiteral("负"));
    return result;
}

QString GetMoneyBig(double amount)
{
    return GetMoneyBig(Decimal::fromDouble(amount));
}

QString GetMoneyDigit(const QString& amountText, int position)
{
    const qsizetype n = amountText.size();
    if (position >= 1 && position <= n)
        return amountText.at(n - position);
    if (position == n + 1)
        return QStringLiteral("￥");
    return {};
}
