#pragma once

#include <QString>
#include <optional>

/// A signed decimal number held exactly (nine decimals), so that money is computed as people
/// compute it on paper: 3 × 0.1 is 0.3 and 1.005 rounds to 1.01. Operations that would leave
/// the range throw ConvertError.
class Decimal
{
public:
    static constexpr int kScaleDigits = 9;

    constexpr Decimal() = default;
    static Decimal fromInt(long long value);
    /// The shortest decimal text of the double, as a number typed with those digits.
    static Decimal fromDouble(double value);

    /// Optional sign, digits with at most one point ("5", "-1.50", ".5", "5."); blanks around are allowed.
    static std::optional<Decimal> tryParse(const QString& text);
    /// As tryParse; throws ConvertError naming the text when it is not a number.
    static Decimal parse(const QString& text);
    /// A plain text ("-12.50": a minus or not, at most fifteen digits before the point and nine
    /// after it, no blanks) read straight as parse(text).toDouble() reads it; nothing for any
    /// other text. Every amount of a stored receipt line passes here.
    static std::optional<double> plainToDouble(QStringView text);

    Decimal operator+(const Decimal& other) const;
    Decimal operator-(const Decimal& other) const;
    Decimal operator*(const Decimal& other) const;
    Decimal operator-() const;
    bool operator==(const Decimal& other) const = default;
    auto operator<=>(const Decimal& other) const = default;

    bool isZero() const { return m_units == 0; }
    bool isNegative() const { return m_units < 0; }
    Decimal abs() const;

    /// Rounded to `decimals` places, a half away from zero.
    Decimal rounded(int decimals) const;
    /// Exactly `decimals` decimals, a point, no separators, "-" when negative.
    QString toFixed(int decimals) const;
    /// The shortest exact text (2.50 gives 2.5, 3.00 gives 3).
    QString toString() const;
    double toDouble() const;

private:
    using Units = __int128;
    static constexpr Units kScale = 1000000000; // 10^kScaleDigits
    explicit constexpr Decimal(Units units) : m_units(units) {}

    Units m_units = 0;
};
