/*
 * Copies the text and replaces each full-width digit, minus and full stop by its ASCII form, one
 * for one, so the length never changes.
 */
#include "core/common/NumberInput.h"

QString NormalizeNumberInput(const QString& text)
{
    QString plain = text;
    for (QChar& c : plain) {
        const char16_t u = c.unicode();
        if (u >= u'０' && u <= u'９')
            c = QChar(u'0' + (u - u'０'));
        else if (u == u'－')
            c = QLatin1Char('-');
        else if (u == u'．')
            c = QLatin1Char('.');
    }
    return plain;
}
