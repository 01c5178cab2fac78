#include "core/storage/ServerParameters.h"

#include "core/common/Money.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <QUuid>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>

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

/// The shortest digits of `d` written out without an exponent, as QByteArray::number(d, 'f',
/// QLocale::FloatingPointShortest) writes them, for the magnitudes where both give the same
/// characters: below 10^15 the digits that read back as `d` are as few either way, and from
/// 10^-4 no leading zeros tell them apart. Nothing for other values.
std::optional<QByteArray> plainShortest(double d)
{
    const double magnitude = std::fabs(d);
    if (!(magnitude >= 1e-4 && magnitude < 1e15))
        return std::nullopt;
    char digits[48];
    // Most values are amounts in cents. Below 10^11 two texts of at most two decimals never read
    // as the same double, so the cents' text that reads back as `d` is its only shortest one,
    // once the zeros ending its decimals are dropped ("12.50" is 12.5, "12.00" is 12).
    if (magnitude < 1e11) {
        const qint64 cents = std::llround(d * 100);
        if (double(cents) / 100 == d) {
            char* const end = digits + sizeof digits;
            const char* const start = WriteCents(cents, end);
            const char* last = end;
            while (last[-1] == '0')
                --last;
            if (last[-1] == '.')
                --last;
            return QByteArray(start, last - start);
        }
    }
    const std::to_chars_result written =
        std::to_chars(digits, digits + sizeof digits, d, std::chars_format::fixed);
    if (written.ec != std::errc())
        return std::nullopt;
    return QByteArray(digits, written.ptr - digits);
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
        return QByteArrayLiteral("0");     // the server's constant -0 is 0
    if (v.typeId() == QMetaType::Double) { // the same shortest digits as the driver's text
        if (std::optional<QByteArray> plain = plainShortest(d)) // every amount: a receipt has many
            return *std::move(plain);
        return QByteArray::number(d, 'f', QLocale::FloatingPointShortest);
    }
    return withoutExponent(v.toString().toLatin1());
}

} // namespace

QByteArray ServerParameters::text(const QVariant& v, bool* isNull)
{
    *isNull = boundAsNull(v);
    if (*isNull)
        return {};
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QString& text = *static_cast<const QString*>(v.constData());
        return text.isEmpty() ? QByteArray() : text.toUtf8(); // a line's empty digit boxes are many
    }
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

namespace {

/// `text` as UTF-8 at `out`, which has room for three bytes a character; answers the end. The
/// same bytes as QString::toUtf8, which writes the rare texts holding surrogates.
char* writeUtf8(const QString& text, char* out)
{
    char* const start = out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            *out++ = char(u);
        } else if (u < 0x800) {
            *out++ = char(0xC0 | (u >> 6));
            *out++ = char(0x80 | (u & 0x3F));
        } else if (!QChar::isSurrogate(u)) {
            *out++ = char(0xE0 | (u >> 12));
            *out++ = char(0x80 | ((u >> 6) & 0x3F));
            *out++ = char(0x80 | (u & 0x3F));
        } else {
            const QByteArray utf8 = text.toUtf8(); // a pair takes four bytes, a lone one three
            std::memcpy(start, utf8.constData(), size_t(utf8.size()));
            return start + utf8.size();
        }
    }
    return out;
}

} // namespace

ServerParameters::ServerParameters(const QVariantList& values)
{
    // Every text goes into one buffer, each ended by a NUL as libpq reads it: a receipt line has
    // seventeen values, and a buffer each cost more than writing them.
    const auto count = size_t(values.size());
    m_values.assign(count, nullptr);
    m_lengths.assign(count, 0);
    m_formats.assign(count, 0);
    std::vector<QByteArray> others(count); // the texts of values other than strings
    std::vector<bool> isNull(count, false);
    qsizetype room = 0;
    for (size_t i = 0; i < count; ++i) {
        const QVariant& v = values.at(qsizetype(i));
        bool null = false;
        if (v.typeId() == QMetaType::QString && !boundAsNull(v))
            room += 3 * static_cast<const QString*>(v.constData())->size();
        else if (others[i] = text(v, &null); !null)
            room += others[i].size();
        isNull[i] = null;
        ++room;
    }
    m_buffer.resize(room);
    char* out = m_buffer.data();
    for (size_t i = 0; i < count; ++i) {
        if (isNull[i])
            continue;
        char* const start = out;
        const QVariant& v = values.at(qsizetype(i));
        if (v.typeId() == QMetaType::QString) {
            out = writeUtf8(*static_cast<const QString*>(v.constData()), out);
        } else {
            std::memcpy(out, others[i].constData(), size_t(others[i].size()));
            out += others[i].size();
        }
        m_values[i] = start;
        m_lengths[i] = int(out - start);
        *out++ = '\0';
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
