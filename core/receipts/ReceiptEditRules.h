#pragma once

#include <QString>

/// The rules of loading stored receipts for editing, storing them again and deleting them,
/// as plain values in and out.

/// Loading stored receipts for editing, storing them again and deleting them is for
/// administrators only (RequireAdministrator in core/users/Session.h).

/// How the number field relates to the receipt loaded for editing.
enum class EditNumber
{
    Same,       ///< the loaded receipt's own number (letter case ignored): it is replaced
    FreeNumber, ///< another number that no receipt carries: the receipt is renumbered on request
    TakenNumber ///< the number of another stored receipt: refused, both stay as they are
};
/// `numberFieldStored`: whether a stored receipt carries the number field's number.
EditNumber ClassifyEditNumber(const QString& loadedNO, const QString& numberField, bool numberFieldStored);

/// The refusal when the number field holds the number of another stored receipt.
QString NumberTakenMessage(const QString& receiptNO);
/// The question when "添加收据" is pressed with a loaded receipt in the entry area: a new receipt
/// with a new number is stored, the loaded one stays as it is.
QString AddLoadedReceiptQuestion(const QString& loadedNO);
/// The question before a loaded receipt is stored again under another, free number.
QString RenumberQuestion(const QString& loadedNO, const QString& newNO);
