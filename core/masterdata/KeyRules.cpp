/*
 * Judges each typed character only by the character itself and, for the price box, the box's whole
 * current text.
 */
#include "core/masterdata/KeyRules.h"

namespace {
bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
} // namespace

bool AcceptPriceKey(const QString& boxText, QChar typed)
{
    if (typed == QLatin1Char('\b') || isAsciiDigit(typed))
        return true;
    // With "3.5" in the box, a second "." is refused.
    if (typed == QLatin1Char('.'))
        return !boxText.contains(QLatin1Char('.'));
    if (typed == QLatin1Char('-'))
        return boxText.isEmpty();
    return false;
}

bool AcceptRunningNumberKey(QChar typed)
{
    return typed == QLatin1Char('\b') || isAsciiDigit(typed);
}
