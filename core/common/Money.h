#pragma once

#include "core/common/Decimal.h"

#include <QString>
#include <QVariant>
#include <optional>

/// An amount written with exactly two decimals, rounded a half away from zero (12.50, -5.00).
QString AmountText(const Decimal& amount);
/// Parses a text as a number and writes it as an amount text; throws ConvertError naming the text.
QString AmountText(const QString& number);

/// A stored amount as every list, cell, snapshot and total shows it: the shortest decimal that
/// reads back as the stored double, rounded to two decimals a half away from zero (1.005 gives
/// 1.01, -0.004 gives 0.00). The SQL of a shown total (SqlDialect::shownCents) follows the same
/// cases; the table of cases is tests/support/StoredAmountCases.h.
QString StoredAmountText(double stored);
/// The same for a value as the database hands it: a double, an integer or a number stored as
/// text; NULL gives an empty text. A text that is no number throws ConvertError naming it.
QString StoredAmountText(const QVariant& stored);
/// The stored amount's shown text as a count of cents, for totals that must equal the sum of
/// the shown texts; empty where only the exact decimal road gives the same text (beyond 10^15).
std::optional<qint64> StoredAmountCents(double stored);
/// Cents as an amount text: "12.50", "-0.05"; no sign on zero.
QString CentsText(__int128 cents);
/// CentsText written backwards from `end` (at most 44 characters); answers where it starts.
char* WriteCents(__int128 cents, char* end);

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
