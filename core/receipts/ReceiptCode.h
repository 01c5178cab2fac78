#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <optional>

/// The text a receipt's QR code carries, in one line:
///     SJ1|number|yyyyMMdd|paying unit|total|line count|key id|signature
/// "SJ1" names the layout. Number and paying unit are written as stored, with "%", "|" and control
/// characters as %XX; the total is the stored amount text (two decimals). The signature is the
/// Ed25519 signature of the UTF-8 bytes before the last "|", in unpadded base64url.
class ReceiptCode
{
public:
    static inline const QString kVersion = QStringLiteral("SJ1");
    /// Longer texts are refused unread: no stored receipt gives one.
    static constexpr int kMaxLength = 1200;

    QString receiptNO;
    QDate date;
    QString payUnit;
    QString totalMoney; ///< an amount text
    int lineCount = 0;
    QString keyId;        ///< 8 lower-case hexadecimal digits naming the public key
    QByteArray signature; ///< 64 bytes

    /// The signed part: every field up to and including the key id, without the signature.
    QByteArray signedBytes() const;
    /// The whole text, signature included.
    QString text() const;

    /// Reads a scanned or pasted text. A scanner's closing line break and surrounding blanks are
    /// ignored. Nothing, with the reason in Chinese in `why`, for a text that is not a complete
    /// code: wrong layout, a bad field, a signature that is not base64url of 64 bytes.
    /// `signedPart` receives the bytes the signature covers, exactly as they were read.
    static std::optional<ReceiptCode> parse(const QString& text, QString* why, QByteArray* signedPart);
};
