#include "core/common/Decimal.h"

#include "core/common/AppError.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <limits>

namespace {

using Units = __int128;

constexpr Units kMaxUnits = Units(1) << 120; // keeps sums and products clear of overflow checks' edge

[[noreturn]] void outOfRange()
{
    throw ConvertError(QStringLiteral("数值超出可计算的范围。"));
}

Units checked(Units v)
{
    if (v > kMaxUnits || v < -kMaxUnits)
        outOfRange();
    return v;
}

Units pow10(int n)
{
    Units p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

/// Divides rounding a half away from zero.
Units divRound(Units value, Units divisor)
{
    const Units q = value / divisor;
    const Units r = value % divisor;
    const Units twice = (r < 0 ? -r : r) * 2;
    if (twice >= divisor)
        return value < 0 ? q - 1 : q + 1;
    return q;
}

/// Writes the digits of v (>= 0) so that they end at `end`; returns where they begin.
char* digitsBefore(char* end, Units v)
{
    // Most values fit 64 bits, whose division is far cheaper than the 128-bit one.
    if (v <= Units(std::numeric_limits<quint64>::max())) {
        quint64 small = quint64(v);
        do {
            *--end = char('0' + small % 10);
            small /= 10;
        } while (small > 0);
        return end;
    }
    do {
        *--end = char('0' + int(v % 10));
        v /= 10;
    } while (v > 0);
    return end;
}

/// Optional sign, digits with at most one point; nothing else. `View` is a QStringView or a
/// QLatin1String.
template <typename View> std::optional<Units> parseUnits(View t)
{
    constexpr int kScaleDigits = Decimal::kScaleDigits;
    constexpr Units kScale = 1000000000;
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (QChar(t[i]) == u'-' || QChar(t[i]) == u'+')) {
        negative = QChar(t[i]) == u'-';
        ++i;
    }
    Units whole = 0;
    Units fraction = 0;
    int fractionDigits = 0;
    int digits = 0;
    bool seenPoint = false;
    bool roundUp = false;
    for (; i < t.size(); ++i) {
        const QChar c(t[i]);
        if (c == u'.') {
            if (seenPoint)
                return std::nullopt;
            seenPoint = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int d = c.unicode() - u'0';
        ++digits;
        if (!seenPoint) {
            whole = whole * 10 + d;
            if (whole > kMaxUnits / kScale)
                return std::nullopt;
        } else if (fractionDigits < kScaleDigits) {
            fraction = fraction * 10 + d;
            ++fractionDigits;
        } else if (fractionDigits == kScaleDigits) {
            roundUp = d >= 5; // the first digit past the scale decides, a half away from zero
            ++fractionDigits;
        }
    }
    if (digits == 0)
        return std::nullopt;
    const int used = std::min(fractionDigits, kScaleDigits);
    Units units = whole * kScale + fraction * pow10(kScaleDigits - used);
    if (roundUp)
        ++units;
    return negative ? -units : units;
}

} // namespace

Decimal Decimal::fromInt(long long value)
{
    return Decimal(checked(Units(value) * kScale));
}

Decimal Decimal::fromDouble(double value)
{
    // The shortest digits that read back as the same double, written without an exponent.
    char buffer[400];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (error == std::errc())
        if (const std::optional<Units> units = parseUnits(QLatin1String(buffer, end - buffer)))
            return Decimal(*units);
    return parse(QString::number(value, 'f', QLocale::FloatingPointShortest));
}

std::optional<Decimal> Decimal::tryParse(const QString& text)
{
    if (const std::optional<Units> units = parseUnits(QStringView(text).trimmed()))
        return Decimal(*units);
    return std::nullopt;
}

std::optional<double> Decimal::plainToDouble(QStringView text)
{
    char latin1[32];
    qsizetype digitsBefore = 0;
    qsizetype digitsAfter = 0;
    bool point = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9')
            ++(point ? digitsAfter : digitsBefore);
        else if (c == u'.' && !point)
            point = true;
        else if (!(c == u'-' && i == 0))
            return std::nullopt;
        if (digitsBefore > 15 || digitsAfter > kScaleDigits)
            return std::nullopt;
        latin1[i] = char(c);
    }
    if (digitsBefore + digitsAfter == 0)
        return std::nullopt;
    // The digits stand for the same number a Decimal holds; from_chars rounds it to the nearest
    // double as toDouble does. A zero is positive there.
    double value = 0;
    const std::from_chars_result read = std::from_chars(latin1, latin1 + text.size(), value);
    if (read.ec != std::errc() || read.ptr != latin1 + text.size())
        return std::nullopt;
    return value == 0 ? 0.0 : value;
}

Decimal Decimal::parse(const QString& text)
{
    if (auto d = tryParse(text))
        return *d;
    throw ConvertError(QStringLiteral("“%1”不是有效的数字。").arg(text));
}

Decimal Decimal::operator+(const Decimal& other) const
{
    return Decimal(checked(m_units + other.m_units));
}

Decimal Decimal::operator-(const Decimal& other) const
{
    return Decimal(checked(m_units - other.m_units));
}

Decimal Decimal::operator-() const
{
    return Decimal(-m_units);
}

Decimal Decimal::operator*(const Decimal& other) const
{
    Units product = 0;
    if (__builtin_mul_overflow(m_units, other.m_units, &product))
        outOfRange();
    return Decimal(checked(divRound(product, kScale)));
}

Decimal Decimal::abs() const
{
    return Decimal(m_units < 0 ? -m_units : m_units);
}

Decimal Decimal::rounded(int decimals) const
{
    const Units step = pow10(kScaleDigits - decimals);
    return Decimal(divRound(m_units, step) * step);
}

QString Decimal::toFixed(int decimals) const
{
    const Units scaled = divRound(m_units, pow10(kScaleDigits - decimals));
    const Units magnitude = scaled < 0 ? -scaled : scaled;
    // Room for 2^127 in digits, a point, the leading zeros of a small fraction and a sign.
    char buffer[96];
    char* const end = buffer + sizeof buffer;
    char* begin = digitsBefore(end, magnitude);
    if (decimals > 0) {
        while (end - begin <= decimals)
            *--begin = '0';
        std::move(begin, end - decimals, begin - 1); // the whole part one place left, for the point
        --begin;
        *(end - decimals - 1) = '.';
    }
    if (scaled < 0)
        *--begin = '-';
    return QString::fromLatin1(begin, end - begin);
}

QString Decimal::toString() const
{
    QString s = toFixed(kScaleDigits);
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

double Decimal::toDouble() const
{
    // The shortest text read back correctly rounded, as QString::toDouble reads it, at a fraction
    // of its cost: an import turns thousands of prices into numbers.
    const QByteArray text = toString().toLatin1();
    double value = 0;
    std::from_chars(text.constData(), text.constData() + text.size(), value);
    return value;
}
