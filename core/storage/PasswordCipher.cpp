/*
 * Turns a server password into a chain of upper-case hexadecimal pairs and back. The first pair is
 * a random start offset; each later pair is one character shifted by the previous pair's value and
 * XORed with the next key character, cycling through the key. EncipherPassword and
 * DecipherPassword wrap the two with the key read from the settings, and map an empty or blank
 * input to an empty text.
 */
#include "core/storage/PasswordCipher.h"

#include "core/common/AppError.h"
#include "core/common/Dialogs.h"
#include "core/settings/IniHelper.h"
#include "core/storage/DatabaseKind.h"

#include <QRandomGenerator>

namespace {

} // namespace

QString PasswordCipherKey()
{
    // The built-in default of the key; a site may override it in Data/Config.ini.
    return ReadIniString(kConnectionSection, QStringLiteral("DecryptKey"), QStringLiteral("ReceiptKey.27"));
}

QString DecryptString(const QString& source, const QString& key)
{
    // Reads two hexadecimal digits starting at a 1-based position and throws ConvertError when
    // they are missing or not hexadecimal.
    auto hexPair = [&source](int position) -> int { // position counts from 1
        const QString pair = source.mid(position - 1, 2);
        bool ok = false;
        const int v = pair.toInt(&ok, 16);
        if (pair.isEmpty() || !ok)
            throw ConvertError(QStringLiteral("“%1”不是有效的十六进制数。").arg(pair));
        return v;
    };
    try {
        if (key.isEmpty())
            throw ConvertError(QStringLiteral("解密密钥为空。"));
        const int n = int(key.size());
        int offset = hexPair(1);
        int keyPos = 0;
        int srcPos = 3;
        QString result;
        // Runs at least once, so a source holding only the offset pair fails on the empty pair at
        // position 3 and returns an empty text.
        do {
            const int code = hexPair(srcPos);
            // The key position cycles through 1..n: with a three-character key it goes 1, 2, 3, 1,
            // 2 and so on.
            keyPos = keyPos < n ? keyPos + 1 : 1;
            const int t = code ^ key.at(keyPos - 1).unicode();
            // Undoes the wrap of EncryptString. With offset 10, 'A' (65) was stored as 75, which
            // gives 65; 250 was stored as 5, which gives 5 + 255 - 10 = 250.
            const int plain = t > offset ? t - offset : t + 255 - offset;
            result.append(QChar(plain));
            // Chains each character to the cipher pair before it.
            offset = code;
            srcPos += 2;
        } while (srcPos < source.size());
        return result;
    } catch (const AppError& e) {
        ErrorReport(QStringLiteral("DecryptString"), e.className(), e.message());
        return {};
    }
}

QString EncryptString(const QString& plain, const QString& key)
{
    if (key.isEmpty())
        throw ConvertError(QStringLiteral("加密密钥为空。"));
    const auto hex = [](int v) { return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper(); };
    const int n = int(key.size());
    int offset = int(QRandomGenerator::global()->bounded(256));
    QString result = hex(offset);
    int keyPos = 0;
    for (const QChar c : plain) {
        const int p = c.unicode();
        // A zero would give t equal to offset, which DecryptString reads back as 255, so zero is
        // refused along with values that do not fit one byte.
        if (p == 0 || p > 255)
            throw ConvertError(QStringLiteral("密码只能包含英文字母、数字和符号，不能包含字符“%1”。").arg(c));
        // DecryptString gives t - offset when t > offset, else t + 255 - offset.
        const int t = p + offset <= 255 ? p + offset : p + offset - 255;
        keyPos = keyPos < n ? keyPos + 1 : 1;
        const int code = t ^ key.at(keyPos - 1).unicode();
        result += hex(code);
        offset = code;
    }
    return result;
}

QString EncipherPassword(const QString& plain)
{
    return plain.isEmpty() ? QString() : EncryptString(plain, PasswordCipherKey());
}

QString DecipherPassword(const QString& stored)
{
    // Only the check trims; the text handed to DecryptString keeps its spaces.
    return stored.trimmed().isEmpty() ? QString() : DecryptString(stored, PasswordCipherKey());
}
