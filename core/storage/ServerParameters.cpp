#include "core/storage/ServerParameters.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <QUuid>

namespace {

/// Whether the Qt driver binds the value as NULL: no value, or a null text, bytes, date or time.
bool boundAsNull(const QVariant& v)
{
    if (v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString*>(v.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray*>(v.constData())->isNull();
    case QMetaType::QDate:
        return !static_cast<const QDate*>(v.constData())->isValid();
    case QMetaType::QTime:
        return !static_cast<const QTime*>(v.constData())->isValid();
    case QMetaType::QDateTime:
        return !static_cast<const QDateTime*>(v.constData())->isValid();
    case QMetaType::QUuid:
        return static_cast<const QUuid*>(v.constData())->isNull();
    default:
        return false;
    }
}

/// A number the driver writes as "1.5e+20" is a numeric constant to the server: the text a text
/// column keeps of it is written out in full ("150000000000000000000"), the number the same.
QByteArray withoutExponent(const QByteArray& number)
{
    const qsizetype e = number.indexOf('e');
    if (e < 0)
        return number;
    QByteArray mantissa = number.left(e);
    const int exponent = number.mid(e + 1).toInt();
    const bool negative = mantissa.startsWith('-');
    if (negative)
        mantissa.remove(0, 1);
    qsizetype point = mantissa.indexOf('.');
    if (point < 0)
        point = mantissa.size();
    QByteArray digits = mantissa;
    digits.remove(point, 1);
    qsizetype newPoint = point + exponent;
    if (newPoint <= 0) {
        digits.prepend(QByteArray(-newPoint, '0'));
        newPoint = 0;
    } else if (newPoint > digits.size()) {
        digits.append(QByteArray(newPoint - digits.size(), '0'));
    }
    QByteArray whole = digits.left(newPoint);
    const QByteArray fraction = digits.mid(newPoint);
    if (whole.isEmpty())
        whole = "0";
    QByteArray out = negative ? QByteArray("-") : QByteArray();
    out += whole;
    if (!fraction.isEmpty())
        out += '.' + fraction;
    return out;
}

/// A floating value as the driver writes it: its shortest text, or the server's word for the
/// special values.
QByteArray floating(const QVariant& v, double d)
{
    if (qIsNaN(d))
        return QByteArrayLiteral("NaN");
    if (qIsInf(d))
        return d < 0 ? QByteArrayLiteral("-Infinity") : QByteArrayLiteral("Infinity");
    if (d == 0)
        return QByteArrayLiteral("0");   // the server's constant -0 is 0
    if (v.typeId() == QMetaType::Double) // the same shortest digits as the driver's text
        return QByteArray::number(d, 'f', QLocale::FloatingPointShortest);
    return withoutExponent(v.toString().toLatin1());
}

} // namespace

QByteArray ServerParameters::text(const QVariant& v, bool* isNull)
{
    *isNull = boundAsNull(v);
    if (*isNull)
        return {};
    switch (v.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString*>(v.constData())->toUtf8();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
        return QByteArray::number(v.toLongLong());
    case QMetaType::ULongLong:
        return QByteArray::number(v.toULongLong());
    case QMetaType::QByteArray: // as the driver escapes bytes: the server's hex form
        return QByteArrayLiteral("\\x") + v.toByteArray().toHex();
    case QMetaType::Bool:
        return v.toBool() ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
    case QMetaType::Double:
        return floating(v, v.toDouble());
    case QMetaType::Float:
        return floating(v, double(v.toFloat()));
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate).toUtf8();
    case QMetaType::QTime:
        return QLocale::c().toString(v.toTime(), u"hh:mm:ss.zzz").toUtf8();
    case QMetaType::QDateTime: // the driver sends the moment in UTC
        return (QLocale::c().toString(v.toDateTime().toUTC(), u"yyyy-MM-ddThh:mm:ss.zzz") + u'Z').toUtf8();
    default:
        return v.toString().toUtf8();
    }
}

ServerParameters::ServerParameters(const QVariantList& values)
{
    const auto count = size_t(values.size());
    m_texts.resize(count);
    m_values.assign(count, nullptr);
    m_lengths.assign(count, 0);
    m_formats.assign(count, 0);
    for (size_t i = 0; i < count; ++i) {
        bool isNull = false;
        m_texts[i] = text(values.at(qsizetype(i)), &isNull);
        m_values[i] = isNull ? nullptr : m_texts[i].constData();
        m_lengths[i] = int(m_texts[i].size());
    }
}

QByteArray ServerParameters::numberedMarkers(const QString& sql)
{
    // Quotes and markers are ASCII: they stand as single bytes in the UTF-8 text.
    const QByteArray text = sql.toUtf8();
    QByteArray out;
    out.reserve(text.size() + 16);
    int marker = 0;
    char quote = 0;
    qsizetype copied = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (quote) {
            if (c == quote)
                quote = 0; // a doubled quote closes and opens again: the same text
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '?') {
            out.append(text.constData() + copied, i - copied);
            out.append('$');
            out.append(QByteArray::number(++marker));
            copied = i + 1;
        }
    }
    out.append(text.constData() + copied, text.size() - copied);
    return out;
}
