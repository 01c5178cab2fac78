#include "core/common/Decimal.h"

#include "core/common/AppError.h"

#include <QLocale>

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

QString digitsOf(Units v) // v >= 0
{
    if (v == 0)
        return QStringLiteral("0");
    QString s;
    while (v > 0) {
        s.prepend(QChar(u'0' + int(v % 10)));
        v /= 10;
    }
    return s;
}

} // namespace

Decimal Decimal::fromInt(long long value)
{
    return Decimal(checked(Units(value) * kScale));
}

Decimal Decimal::fromDouble(double value)
{
    return parse(QString::number(value, 'f', QLocale::FloatingPointShortest));
}

std::optional<Decimal> Decimal::tryParse(const QString& text)
{
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        negative = t[i] == u'-';
        ++i;
    }
    Units whole = 0;
    Units fraction = 0;
    int fractionDigits = 0;
    int digits = 0;
    bool seenPoint = false;
    bool roundUp = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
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
    return Decimal(negative ? -units : units);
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
    QString digits = digitsOf(magnitude);
    if (decimals > 0) {
        if (digits.size() <= decimals)
            digits = QString(decimals + 1 - digits.size(), u'0') + digits;
        digits.insert(digits.size() - decimals, u'.');
    }
    return scaled < 0 ? QLatin1Char('-') + digits : digits;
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
    return toString().toDouble();
}
