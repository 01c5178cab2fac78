#include "core/report/ReportExpression.h"

#include "core/common/Decimal.h"
#include "core/report/ReportData.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>

namespace report {

namespace {

const QRegularExpression& referencePattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("\\[([A-Za-z_][A-Za-z0-9_]*)\\.\"([^\"\\]]*)\"\\]"));
    return pattern;
}

QString groupThousands(const QString& fixed)
{
    const bool negative = fixed.startsWith(QLatin1Char('-'));
    QString digits = negative ? fixed.mid(1) : fixed;
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? digits : digits.left(point);
    const QString rest = point < 0 ? QString() : digits.mid(point);
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(','));
    return (negative ? QStringLiteral("-") : QString()) + whole + rest;
}

QString formatNumber(const QString& valueText, const QRegularExpressionMatch& m)
{
    const std::optional<Decimal> number = Decimal::tryParse(valueText);
    if (!number)
        return valueText;
    const int decimals = m.captured(2).isEmpty() ? 2 : qBound(0, m.captured(2).toInt(), 9);
    const QString fixed = number->toFixed(decimals);
    return m.captured(3).compare(QLatin1String("n"), Qt::CaseInsensitive) == 0 ? groupThousands(fixed)
                                                                               : fixed;
}

/// The number of `count` digits at `at`, -1 when a character there is no ASCII digit.
int digitsAt(const QString& text, qsizetype at, int count)
{
    int number = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        number = number * 10 + (c - u'0');
    }
    return number;
}

/// "yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss", the way the database writes its times, read without the
/// general parser (a batch formats a date on every page); anything else gives an invalid time and
/// goes the general way.
QDateTime storedTime(const QString& valueText, Qt::TimeSpec zone)
{
    const qsizetype size = valueText.size();
    if ((size != 10 && size != 19) || valueText.at(4) != u'-' || valueText.at(7) != u'-')
        return {};
    const int year = digitsAt(valueText, 0, 4);
    const int month = digitsAt(valueText, 5, 2);
    const int dayOfMonth = digitsAt(valueText, 8, 2);
    const QDate day = year > 0 && month > 0 && dayOfMonth > 0 ? QDate(year, month, dayOfMonth) : QDate();
    if (!day.isValid())
        return {};
    if (size == 10)
        return QDateTime(day, QTime(0, 0), zone);
    if (valueText.at(10) != u' ' || valueText.at(13) != u':' || valueText.at(16) != u':')
        return {};
    // QTime refuses a negative part, the mark of a character that is no digit.
    const QTime time(digitsAt(valueText, 11, 2), digitsAt(valueText, 14, 2), digitsAt(valueText, 17, 2));
    return time.isValid() ? QDateTime(day, time, zone) : QDateTime();
}

QString formatDate(const QString& valueText, const QString& format)
{
    // A stored time is the wall-clock time it was written at, shown as it stands: never moved through
    // the local time zone, where a time the clocks skipped in spring is no time at all (and every
    // move asks the C library for the zone again). Only a format that names the zone ("t") needs it.
    const Qt::TimeSpec zone = format.contains(QLatin1Char('t')) ? Qt::LocalTime : Qt::UTC;
    QDateTime when = storedTime(valueText, zone);
    const qsizetype space = when.isValid() ? -1 : valueText.indexOf(QLatin1Char(' '));
    if (space > 0) {
        const QDate day = QDate::fromString(valueText.left(space), QStringLiteral("yyyy-MM-dd"));
        const QTime time = QTime::fromString(valueText.mid(space + 1), QStringLiteral("HH:mm:ss"));
        if (day.isValid() && time.isValid())
            when = QDateTime(day, time, zone);
    }
    if (!when.isValid())
        when = QDateTime(QDate::fromString(valueText, QStringLiteral("yyyy-MM-dd")), QTime(0, 0), zone);
    if (!when.isValid())
        when = QDateTime::fromString(valueText, Qt::ISODate);
    return when.isValid() ? when.toString(format) : valueText;
}

} // namespace

QList<ExpressionPart> parseExpressionText(const QString& text)
{
    QList<ExpressionPart> parts;
    qsizetype pos = 0;
    auto it = referencePattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart() > pos)
            parts.append({false, text.mid(pos, m.capturedStart() - pos), {}, {}});
        parts.append({true, m.captured(0), m.captured(1), m.captured(2)});
        pos = m.capturedEnd();
    }
    if (pos < text.size())
        parts.append({false, text.mid(pos), {}, {}});
    return parts;
}

QString formatValue(const QString& valueText, const QString& format)
{
    if (format.isEmpty() || valueText.isEmpty())
        return valueText;
    static const QRegularExpression numeric(QStringLiteral("^%(\\d*)(?:\\.(\\d+))?([nNfF])$"));
    const QRegularExpressionMatch m = numeric.match(format);
    return m.hasMatch() ? formatNumber(valueText, m) : formatDate(valueText, format);
}

QString evaluateText(const QString& text, const QString& format, const ReportData& data)
{
    if (!text.contains(QLatin1Char('[')))
        return text;
    // A template's few expressions are evaluated for every row and page: each is parsed once.
    thread_local QHash<QString, QList<ExpressionPart>> parsed;
    auto found = parsed.constFind(text);
    if (found == parsed.constEnd()) {
        if (parsed.size() >= 1024)
            parsed.clear();
        found = parsed.insert(text, parseExpressionText(text));
    }
    const QList<ExpressionPart> parts = found.value();
    QString result;
    for (const ExpressionPart& part : parts) {
        if (!part.isField) {
            result += part.text;
            continue;
        }
        const ReportDataSource* source = data.find(part.source);
        const int column = source ? source->column(part.field) : -1;
        if (column < 0)
            continue;
        result += formatValue(source->textAt(data.currentRow(part.source), column, part.field), format);
    }
    return result;
}

} // namespace report
