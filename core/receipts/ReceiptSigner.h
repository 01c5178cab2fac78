#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

/// This computer's Ed25519 key for the codes printed on receipts, and the check of a signature.
/// The private key lives only in a file of the data folder, readable by its owner alone, never in
/// the settings file or the database; the public key and its id are stored in tb_SignKey, so every
/// workstation sharing the database can check every other's receipts. A lost key file only means
/// that new receipts are signed with a new key.
class ReceiptSigner
{
public:
    ReceiptSigner(const ReceiptSigner& other) = default;
    ReceiptSigner& operator=(const ReceiptSigner& other) = default;
    ~ReceiptSigner();

    /// <program>/Data/ReceiptSigning.key
    static QString keyFilePath();

    /// This computer's key: read from its file, or made at first need and written with owner-only
    /// permissions. Its public key is recorded in tb_SignKey when it is not there yet. Throws
    /// AppError (DatabaseError for the database) with the reason; nothing is signed then.
    static ReceiptSigner forThisComputer();

    const QString& keyId() const { return m_keyId; }
    const QByteArray& publicKey() const { return m_publicKey; }
    /// The 64-byte signature of the message.
    QByteArray sign(const QByteArray& message) const;

    /// The id of a public key: the first 4 bytes of its BLAKE2b hash, in hexadecimal.
    static QString keyIdOf(const QByteArray& publicKey);
    static bool verify(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey);
    /// The public key stored under the id; nothing when there is none. Throws DatabaseError.
    static std::optional<QByteArray> storedPublicKey(const QString& keyId);

private:
    ReceiptSigner() = default;

    QByteArray m_secret; ///< libsodium's 64-byte secret key
    QByteArray m_publicKey;
    QString m_keyId;
};
