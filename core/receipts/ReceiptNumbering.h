#pragma once

#include <QString>

/// Receipt numbers: custom prefix + date "yyMMdd" (when on) + running number with its leading
/// zeros, all three read from Data/Config.ini at every call.

inline const QString kNumberingSection = QStringLiteral("Main");
inline const QString kKeyPreCustom = QStringLiteral("ReceiptNOPreCustom");
inline const QString kKeyPreDate = QStringLiteral("ReceiptNOPreDate");
inline const QString kKeyBeginNum = QStringLiteral("ReceiptNOBeginNum");

/// The next receipt number. Throws ConvertError when ReceiptNOPreDate is not a boolean.
QString GetNewReceiptNO();
/// The stored running number, unchanged.
QString GetReceiptNOBeginNum();
/// Advances the running number by one, keeping its width (000009 -> 000010, 999 -> 1000).
/// Throws ConvertError, leaving the stored value, when it is not a 32-bit integer.
void IncReceiptNOBeginNum();

/// Whether the stored date-prefix setting is on; throws ConvertError when it is not a boolean.
bool ReceiptNumberUsesDate();
