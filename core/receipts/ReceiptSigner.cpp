/*
 * Keeps one libsodium Ed25519 signing key per installation and publishes its public half in the
 * shared table tb_SignKey. forThisComputer creates the key file on first use, reads the seed back
 * from disk, derives the key pair, wipes the seed and records the public key under an id hashed
 * from it. sign uses the derived secret. verify and storedPublicKey let any workstation check a
 * signature against the keys in the database. requireSodium must run before libsodium is used, and
 * each static entry calls it first.
 */
#include "core/receipts/ReceiptSigner.h"

#include "core/common/AppError.h"
#include "core/settings/AppPaths.h"
#include "core/settings/SafeFileWriter.h"
#include "core/storage/AdoHelper.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSysInfo>
#include <QVariant>
#include <sodium.h>

namespace {

// Owner read and write only, applied when a key file is found open to others; kOthers gathers
// every group and other bit readSeed checks.
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                             QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                             QFileDevice::WriteOther | QFileDevice::ExeOther;

void requireSodium()
{
    // The function-local static runs sodium_init once per process, so a failed start throws on
    // every later call without retrying.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw AppError(QStringLiteral("无法初始化签名库 libsodium。"));
}

/// The seed of a key file, or an error naming the file.
QByteArray readSeed(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("无法读取签名密钥文件“%1”：%2").arg(path, file.errorString()));
    // At most 256 bytes are read: a 32-byte seed is 44 base64 characters plus a newline, so
    // anything longer fails the size check.
    const QByteArray text = file.read(256).trimmed();
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    // A decoding error or a seed of another length throws rather than quietly deriving a different
    // key.
    if (!decoded || decoded.decoded.size() != crypto_sign_SEEDBYTES)
        throw AppError(QStringLiteral("签名密钥文件“%1”已损坏。把它移走或删除后，程序会为本机生成新的密钥"
                                      "（已打印的收据仍可用原来的公钥验证）。")
                           .arg(path));
    // The permission check comes after the seed is valid, and failing to tighten it throws, so no
    // signer is built from a file others can read.
    if ((file.permissions() & kOthers) && !file.setPermissions(kOwnerOnly))
        throw AppError(QStringLiteral("签名密钥文件“%1”可被其他用户读取，且无法改为仅本人可读：%2")
                           .arg(path, file.errorString()));
    return decoded.decoded;
}

/// Writes a new seed, owner-only; when another copy of the program was faster, its key is used.
void writeNewSeed(const QString& path)
{
    QByteArray seed(crypto_sign_SEEDBYTES, '\0');
    randombytes_buf(seed.data(), size_t(seed.size()));
    QByteArray text = seed.toBase64() + '\n';
    // The seed and its base64 text are zeroed as soon as they are no longer needed, whether or not
    // the write succeeds.
    sodium_memzero(seed.data(), size_t(seed.size()));
    QString why;
    const bool written = SafeFileWriter::writeNew(path, text, &why);
    sodium_memzero(text.data(), size_t(text.size()));
    if (!written)
        throw AppError(QStringLiteral("无法写入签名密钥文件“%1”：%2").arg(path, why));
}

void recordPublicKey(const QString& keyId, const QByteArray& publicKey)
{
    // Looked up first: a read needs no write transaction, and the key is there after its first use.
    if (const std::optional<QByteArray> known = ReceiptSigner::storedPublicKey(keyId); known == publicKey)
        return;
    // Stored as base64 text, the form storedPublicKey decodes.
    const QString stored = QString::fromLatin1(publicKey.toBase64());
    // The guarded insert leaves a single row when two workstations register the same id at once;
    // keyId is bound twice, once for each placeholder.
    RunQuery(Statement{QStringLiteral(" insert into tb_SignKey (KeyID, PublicKey, Computer, CreateDate) "),
                       QStringLiteral(" select ?, ?, ?, ? "),
                       QStringLiteral(" where not exists (select 1 from tb_SignKey where KeyID = ?) ")}
                 .bind(keyId)
                 .bind(stored)
                 .bind(QSysInfo::machineHostName())
                 .bind(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                 .bind(keyId));
    // The read-back decides the outcome: no row means the insert did not land, and a different key
    // means another key already holds this id.
    const std::optional<QByteArray> found = ReceiptSigner::storedPublicKey(keyId);
    if (!found)
        throw DatabaseError(QStringLiteral("本机的签名公钥未能存入数据库。"));
    if (*found != publicKey)
        throw AppError(QStringLiteral("数据库中已有另一把编号为 %1 的公钥。请移走签名密钥文件“%2”，"
                                      "程序会为本机生成新的密钥。")
                           .arg(keyId, ReceiptSigner::keyFilePath()));
}

} // namespace

// Copies share m_secret through QByteArray's implicit sharing; calling data() on a shared array
// would detach and wipe only a fresh copy, so the sole holder does the zeroing.
ReceiptSigner::~ReceiptSigner()
{
    if (!m_secret.isEmpty() && !m_secret.isDetached())
        return; // another copy still holds the bytes
    if (!m_secret.isEmpty())
        sodium_memzero(m_secret.data(), size_t(m_secret.size()));
}

QString ReceiptSigner::keyFilePath()
{
    return AppPaths::dataFolder() + QStringLiteral("/ReceiptSigning.key");
}

ReceiptSigner ReceiptSigner::forThisComputer()
{
    requireSodium();
    const QString path = keyFilePath();
    if (!QFileInfo::exists(path))
        writeNewSeed(path);
    // The file is always read back after writing, so the key in use is the one on disk.
    QByteArray seed = readSeed(path);
    ReceiptSigner signer;
    signer.m_secret = QByteArray(crypto_sign_SECRETKEYBYTES, '\0');
    signer.m_publicKey = QByteArray(crypto_sign_PUBLICKEYBYTES, '\0');
    crypto_sign_seed_keypair(reinterpret_cast<unsigned char*>(signer.m_publicKey.data()),
                             reinterpret_cast<unsigned char*>(signer.m_secret.data()),
                             reinterpret_cast<const unsigned char*>(seed.constData()));
    // The seed is wiped once the secret key exists.
    sodium_memzero(seed.data(), size_t(seed.size()));
    signer.m_keyId = keyIdOf(signer.m_publicKey);
    // This can throw, so no signer is returned whose public key is not stored.
    recordPublicKey(signer.m_keyId, signer.m_publicKey);
    return signer;
}

// Produces a detached 64-byte signature; the message is not embedded, so verify needs it passed
// separately.
QByteArray ReceiptSigner::sign(const QByteArray& message) const
{
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(message.constData()),
                         static_cast<unsigned long long>(message.size()),
                         reinterpret_cast<const unsigned char*>(m_secret.constData()));
    return signature;
}

QString ReceiptSigner::keyIdOf(const QByteArray& publicKey)
{
    requireSodium();
    unsigned char hash[crypto_generichash_BYTES];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(publicKey.constData()),
                       static_cast<unsigned long long>(publicKey.size()), nullptr, 0);
    // Keeps the first 4 of the hash's 32 bytes as 8 lowercase hex characters, e.g. bytes 1a 2b 3c
    // 4d give "1a2b3c4d".
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(hash), 4).toHex());
}

bool ReceiptSigner::verify(const QByteArray& message, const QByteArray& signature,
                           const QByteArray& publicKey)
{
    requireSodium();
    // Inputs of the wrong size are rejected before libsodium reads fixed lengths from them.
    if (signature.size() != crypto_sign_BYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                       reinterpret_cast<const unsigned char*>(message.constData()),
                                       static_cast<unsigned long long>(message.size()),
                                       reinterpret_cast<const unsigned char*>(publicKey.constData())) == 0;
}

std::optional<QByteArray> ReceiptSigner::storedPublicKey(const QString& keyId)
{
    QSqlQuery q = RunQuery(
        Statement{QStringLiteral(" select PublicKey from tb_SignKey "), QStringLiteral(" where KeyID = ? ")}
            .bind(keyId));
    if (!q.next())
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(q.value(0).toString().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // A malformed stored key throws instead of being treated as a different key.
    if (!decoded || decoded.decoded.size() != crypto_sign_PUBLICKEYBYTES)
        throw DatabaseError(QStringLiteral("数据库中编号为 %1 的公钥已损坏。").arg(keyId));
    return decoded.decoded;
}
