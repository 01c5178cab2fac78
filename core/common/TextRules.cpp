/*
 * Two text rules: trimming the characters up to U+0020 from both ends, and shortening a midnight
 * date-time to its date.
 */
#include "core/common/TextRules.h"

QString TrimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= ' ')
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= ' ')
        --end;
    return text.mid(begin, end - begin);
}

QStringView StoredDateShown(QStringView text)
{
    if (text.size() != 19 || !text.endsWith(QLatin1String(" 00:00:00")))
        return text;
    for (int i = 0; i < 10; ++i) {
        const bool dash = i == 4 || i == 7;
        // Positions 4 and 7 must be '-' and the other eight must be digits; anything else comes
        // back whole.
        if (dash ? text.at(i) != QLatin1Char('-') : !text.at(i).isDigit())
            return text;
    }
    return text.first(10);
}
