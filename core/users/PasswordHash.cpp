/*
 * Makes and checks password hashes with libsodium's crypto_pwhash string format at the interactive
 * limits. A stored value without the hash prefix is handled as plain text: verify compares it
 * exactly and needsUpgrade reports it. Each entry point that calls the library first runs
 * ensureSodium.
 */
#include "core/users/PasswordHash.h"

#include "core/common/AppError.h"

#include <sodium.h>

namespace {

void ensureSodium()
{
    // sodium_init runs once, on first use. A failure is remembered, so every later call throws
    // again.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw AppError(QStringLiteral("密码库初始化失败。"));
}

const QByteArray kPrefix = QByteArrayLiteral(crypto_pwhash_STRPREFIX);

} // namespace

namespace PasswordHash {

QString make(const QString& password)
{
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw AppError(QStringLiteral("无法保存密码：内存不足。"));
    // The library writes a NUL-terminated ASCII string into out, so Latin-1 decoding keeps it as
    // it is.
    return QString::fromLatin1(out);
}

bool isHash(const QString& stored)
{
    // A string made by make() is always shorter than crypto_pwhash_STRBYTES, since that buffer
    // also holds the terminating NUL.
    return stored.startsWith(QLatin1String(kPrefix)) && stored.size() < crypto_pwhash_STRBYTES;
}

bool verify(const QString& stored, const QString& password)
{
    if (!isHash(stored))
        return stored == password;
    ensureSodium();
    const QByteArray hash = stored.toLatin1();
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

bool needsUpgrade(const QString& stored)
{
    if (!isHash(stored))
        return true;
    ensureSodium();
    const QByteArray hash = stored.toLatin1();
    // A non-zero result, meaning different limits or an unreadable hash, asks for a fresh hash.
    return crypto_pwhash_str_needs_rehash(hash.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0;
}

} // namespace PasswordHash
