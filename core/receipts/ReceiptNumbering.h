#pragma once

#include <QString>

/// Receipt numbers: custom prefix + date "yyMMdd" (when on) + running number with its leading
/// zeros. With the local database the three values live in Data/Config.ini, read at every call;
/// with the server kind they live in the shared table tb_ReceiptNumbering, so every workstation
/// numbers from the same running number, taken and advanced in one statement.

inline const QString kNumberingSection = QStringLiteral("Main");
inline const QString kKeyPreCustom = QStringLiteral("ReceiptNOPreCustom");
inline const QString kKeyPreDate = QStringLiteral("ReceiptNOPreDate");
inline const QString kKeyBeginNum = QStringLiteral("ReceiptNOBeginNum");

/// The next receipt number. Throws ConvertError when ReceiptNOPreDate is not a boolean.
QString GetNewReceiptNO();
/// The stored running number, unchanged.
QString GetReceiptNOBeginNum();
/// The stored custom prefix.
QString GetReceiptNOPreCustom();
/// Advances the running number by one, keeping its width (000009 -> 000010, 999 -> 1000).
/// Throws ConvertError, leaving the stored value, when it is not a 32-bit integer, and AppError
/// naming the settings file and the reason when the advanced number cannot be written.
void IncReceiptNOBeginNum();
/// The message of a running number that could not be written; `why` names the file and the reason.
QString NumberNotAdvancedMessage(const QString& why);

/// Whether the stored date-prefix setting is on; throws ConvertError when it is not a boolean.
bool ReceiptNumberUsesDate();

/// Stores the three values as the numbering window saves them ("-1"/"0" for the date prefix).
/// False when the settings file cannot be written; a server that refuses throws DatabaseError.
bool SaveReceiptNumbering(const QString& preCustom, const QString& preDate, const QString& beginNum);

/// Whether the numbering is the one shared by all workstations (the server kind).
bool ReceiptNumberingIsShared();

/// Shared numbering only: takes the next number and advances the running number in one
/// statement, inside the caller's transaction, so two workstations never take the same number
/// and a receipt that is not stored gives its number back. Throws ConvertError as above.
QString TakeSharedReceiptNO();

/// The step after a receipt was added with the running number: the local numbering advances
/// now; the shared one advanced already, inside the receipt's transaction. Throws as
/// IncReceiptNOBeginNum; the receipt stays stored.
void AdvanceAfterAddedReceipt();
