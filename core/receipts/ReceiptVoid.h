#pragma once

#include <QString>

/// Voiding a stored receipt: it stays stored, marked with who voided it, when and why, and can be
/// neither edited nor voided again. Voiding is final; a mistaken void is answered by writing the
/// receipt anew.
class ReceiptVoid
{
public:
    /// Why a reason is refused ("" when it is accepted): it is required and one line.
    static QString reasonProblem(const QString& reason);
    /// Whether the receipt is stored and void. Throws DatabaseError.
    static bool isVoid(const QString& receiptNO);
    /// Voids the receipt for the signed-in user, with its change log row, in one transaction.
    /// The same right as editing a stored receipt (administrators; others see the rights tip).
    /// A refused reason, a missing or already void receipt are shown as errors; a failing
    /// statement as the error report. True only when the receipt was voided.
    static bool voidReceipt(const QString& receiptNO, const QString& reason);
};
