#include "ui/common/InputNames.h"

QString AccessibleNameOf(const QString& labelText)
{
    QString name = labelText;
    if (name.endsWith(QLatin1Char(':')) || name.endsWith(QChar(0xFF1A))) // ASCII or full-width colon
        name.chop(1);
    return name;
}
