/*
 * Builds and reads the one-line QR text of a receipt. signedBytes joins the seven fields with '|',
 * escaping the two free-text ones, and text appends the base64url signature. parse checks the form
 * of every field and hands back the exact bytes the signature covers, so the caller can verify
 * them.
 */
#include "core/receipts/ReceiptCode.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

constexpr int kFieldCount = 8;
const QString kDateFormat = QStringLiteral("yyyyMMdd");

bool needsEscape(QChar c)
{
    // The characters that would break the layout: the escape sign itself, the field separator, C0
    // controls and DEL.
    return c == QLatin1Char('%') || c == QLatin1Char('|') || c.unicode() < 0x20 || c.unicode() == 0x7f;
}

QString escaped(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        if (needsEscape(c))
            out += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
    return out;
}

std::optional<QString> unescaped(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        bool ok = false;
        // A % needs two following characters that read as hex and decode to a character
        // needsEscape accepts; "%41", or a "%7" at the end of the field, is refused.
        const uint code = i + 2 < value.size() ? value.mid(i + 1, 2).toUInt(&ok, 16) : 0;
        if (!ok || !needsEscape(QChar(char16_t(code))))
            return std::nullopt;
        out += QChar(char16_t(code));
        i += 2;
    }
    return out;
}

bool isHexKeyId(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{8}$"));
    return pattern.match(text).hasMatch();
}

bool isAmountText(const QString& text)
{
    // Accepts an optional minus, 1 to 15 digits and exactly two decimals: "-12.50" passes, and
    // "12.5" does not.
    static const QRegularExpression pattern(QStringLiteral("^-?[0-9]{1,15}\\.[0-9]{2}$"));
    return pattern.match(text).hasMatch();
}

} // namespace

QByteArray ReceiptCode::signedBytes() const
{
    const QStringList fields = {kVersion,
                                escaped(receiptNO),
                                date.toString(kDateFormat),
                                escaped(payUnit),
                                totalMoney,
                                QString::number(lineCount),
                                keyId};
    return fields.join(QLatin1Char('|')).toUtf8();
}

QString ReceiptCode::text() const
{
    return QString::fromUtf8(signedBytes()) + QLatin1Char('|') +
           QString::fromLatin1(
               signature.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

std::optional<ReceiptCode> ReceiptCode::parse(const QString& input, QString* why, QByteArray* signedPart)
{
    // why and signedPart are written without a null check, so both must point to valid objects.
    const auto refuse = [why](const QString& reason) -> std::optional<ReceiptCode> {
        *why = reason;
        return std::nullopt;
    };
    // The length limit applies before trimming; control characters are checked after it, so a
    // scanner's trailing CR LF is trimmed away while any control character inside refuses the
    // text.
    if (input.size() > kMaxLength)
        return refuse(QStringLiteral("文本太长（%1 个字符），不是收据二维码。").arg(input.size()));
    const QString text = input.trimmed();
    if (text.isEmpty())
        return refuse(QStringLiteral("没有输入内容。"));
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return refuse(QStringLiteral("文本中含有控制字符或无效字符，不是完整的收据二维码。"));
    const QStringList fields = text.split(QLatin1Char('|'));
    if (fields.size() != kFieldCount || fields.first() != kVersion)
        return refuse(QStringLiteral("不是本程序的收据二维码，或内容不完整。"));

    ReceiptCode code;
    const std::optional<QString> number = unescaped(fields.at(1));
    const std::optional<QString> unit = unescaped(fields.at(3));
    if (!number || number->isEmpty() || !unit)
        return refuse(QStringLiteral("收据编号或交款单位无法读取。"));
    code.receiptNO = *number;
    code.payUnit = *unit;
    code.date = QDate::fromString(fields.at(2), kDateFormat);
    // Besides being a valid date, the field must be exactly eight characters.
    if (!code.date.isValid() || fields.at(2).size() != 8)
        return refuse(QStringLiteral("日期“%1”无效。").arg(fields.at(2)));
    if (!isAmountText(fields.at(4)))
        return refuse(QStringLiteral("金额“%1”无效。").arg(fields.at(4)));
    code.totalMoney = fields.at(4);
    // Accepts 0 to 9999 with no leading zeros, so each count has a single spelling.
    static const QRegularExpression count(QStringLiteral("^(0|[1-9][0-9]{0,3})$"));
    if (!count.match(fields.at(5)).hasMatch())
        return refuse(QStringLiteral("明细行数“%1”无效。").arg(fields.at(5)));
    code.lineCount = fields.at(5).toInt();
    if (!isHexKeyId(fields.at(6)))
        return refuse(QStringLiteral("密钥编号“%1”无效。").arg(fields.at(6)));
    code.keyId = fields.at(6);

    const auto decoded = QByteArray::fromBase64Encoding(
        fields.at(7).toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals |
                                     QByteArray::AbortOnBase64DecodingErrors);
    // 64 bytes in unpadded base64 take 86 characters; both the decoded size and the text length
    // must match.
    if (!decoded || decoded.decoded.size() != 64 || fields.at(7).size() != 86)
        return refuse(QStringLiteral("签名部分不完整或不是有效的编码。"));
    code.signature = decoded.decoded;
    *signedPart = text.left(text.lastIndexOf(QLatin1Char('|'))).toUtf8();
    return code;
}
