/*
 * Parses a boolean from text: any number Decimal::tryParse accepts is true unless zero, otherwise
 * trimmed true or false in any case, else ConvertError.
 */
#include "core/common/BoolText.h"

#include "core/common/AppError.h"
#include "core/common/Decimal.h"

bool ParseBoolText(const QString& text)
{
    if (const auto number = Decimal::tryParse(text))
        return !number->isZero();
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    throw ConvertError(QStringLiteral("“%1”不是有效的布尔值（应为 -1、0、True 或 False）。").arg(text));
}
