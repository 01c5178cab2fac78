#pragma once

#include <QString>

/// Passwords are kept only as libsodium Argon2id hashes (crypto_pwhash_str). A stored value
/// that is not such a hash is a legacy plain password: it is still accepted once, exactly,
/// and the sign-in replaces it by its hash.
namespace PasswordHash {

/// The hash to store for `password` (the empty password is hashed too). Throws AppError when
/// the hashing library fails (out of memory).
QString make(const QString& password);

/// True when `stored` has the form of a hash made by make().
bool isHash(const QString& stored);

/// True when `password` matches `stored`: a hash is verified, a legacy plain value compared exactly.
bool verify(const QString& stored, const QString& password);

/// True when a matching `stored` value should be replaced by a fresh hash (legacy plain value,
/// or a hash made with weaker limits).
bool needsUpgrade(const QString& stored);

} // namespace PasswordHash
