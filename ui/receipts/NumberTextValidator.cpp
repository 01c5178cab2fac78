/*
 * Normalizes the typed text in place before the pattern judges it, so the editor shows and keeps
 * the plain form; fixup only normalizes and leaves acceptance to the pattern.
 */
#include "ui/receipts/NumberTextValidator.h"

#include "core/common/NumberInput.h"

NumberTextValidator::NumberTextValidator(QObject* parent)
    : QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d{0,10}(\\.\\d{0,4})?")), parent)
{
}

QValidator::State NumberTextValidator::validate(QString& input, int& pos) const
{
    input = NormalizeNumberInput(input);
    return QRegularExpressionValidator::validate(input, pos);
}

void NumberTextValidator::fixup(QString& input) const
{
    input = NormalizeNumberInput(input);
}
