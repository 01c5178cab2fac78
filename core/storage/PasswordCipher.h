#pragma once

#include <QString>

// The cipher of the server password in Data/Config.ini. It only keeps the password from being read
// at a glance: the key is a setting (DecryptKey) with a built-in default, so anyone who can read
// the settings file can recover the password. Leaving Password empty and letting libpq find it is
// the safer way.

/// Deciphers a stored server password (hexadecimal pairs; the first pair is the start offset).
/// On bad input shows the report and returns an empty text.
QString DecryptString(const QString& source, const QString& key);

/// The inverse of DecryptString: `plain` enciphered under `key`, starting from a random offset,
/// so DecryptString(EncryptString(p, k), k) == p. Throws ConvertError for an empty key and for
/// characters beyond U+00FF or U+0000, which the stored form cannot carry.
QString EncryptString(const QString& plain, const QString& key);
/// The key the settings give the server password's cipher: DecryptKey, or the built-in default.
QString PasswordCipherKey();
/// A server password as Data/Config.ini stores it, and back, under the key of the settings.
QString EncipherPassword(const QString& plain);
QString DecipherPassword(const QString& stored);
