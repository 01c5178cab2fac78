#pragma once

#include "core/common/Decimal.h"

#include <QString>

/// An amount written with exactly two decimals, rounded a half away from zero (12.50, -5.00).
QString AmountText(const Decimal& amount);
/// Parses a text as a number and writes it as an amount text; throws ConvertError naming the text.
QString AmountText(const QString& number);

/// The amount spelled in Chinese financial capitals, every digit with its unit:
/// 100 gives 壹佰零拾零元零角零分, -1.5 gives 负壹元伍角零分.
/// Beyond the 千亿 place the units go on in groups of 万 and 亿 (10^12 is 壹万千...).
QString GetMoneyBig(const Decimal& amount);
QString GetMoneyBig(double amount);

/// The character of the digit box at `position` counted from the right of the amount text
/// (1 is the last character); "￥" just left of the text; empty further left.
QString GetMoneyDigit(const QString& amountText, int position);

/// The positions in the amount text of the digit boxes Money1 ... Money9 (3 is the point).
inline constexpr int kDigitBoxPositions[9] = {1, 2, 4, 5, 6, 7, 8, 9, 10};
