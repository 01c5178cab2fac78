#pragma once

#include <QString>
#include <QStringList>

/// What a scanned receipt code says about the paper it came from.
enum class CodeVerdict
{
    Genuine,         ///< signed by a key of this database, and the stored receipt matches
    StoredDiffers,   ///< signed by us, but the stored receipt now differs in the named fields
    StoredDeleted,   ///< signed by us, but no receipt is stored under its number any more
    StoredVoid,      ///< signed by us, but the stored receipt has been voided since
    BadSignature,    ///< the signature does not fit the text: altered or forged
    UnknownKey,      ///< signed by a key this database does not know
    Unreadable,      ///< not a complete receipt code at all
    DatabaseFailure, ///< the check could not be made; nothing is claimed
};

struct CodeCheckResult
{
    CodeVerdict verdict = CodeVerdict::Unreadable;
    QString headline;        ///< the answer in a few large words
    QString details;         ///< what the code says, what differs, or why it could not be read
    QStringList differences; ///< the names of the fields that differ (StoredDiffers)
    QString receiptNO;       ///< as the code carries it, when it could be read
};

/// Checks a scanned or pasted code text against the keys and receipts of the current database.
/// Never throws: a database failure gives DatabaseFailure with the reason.
CodeCheckResult CheckReceiptCode(const QString& text);

/// Checks a signed PDF of receipts: its signature over the whole file, the signing certificate
/// against this installation's (made here or imported), then every receipt the file holds as its
/// code would be checked. The answers are the code check's: BadSignature for a file changed after
/// signing, UnknownKey for another certificate, Unreadable for a file without signature or
/// receipts, DatabaseFailure when the file or the database could not be read; for several
/// receipts the worst answer, with every receipt's in the details. Never throws.
CodeCheckResult CheckReceiptPdf(const QString& path);

/// The code text to print on a stored receipt, signed with this computer's key (made and recorded
/// at first need). Throws AppError when the receipt is not stored or the key cannot be had.
QString SignedReceiptCode(const QString& receiptNO);

/// The exit code of `receipts --verify` for a verdict: 0 genuine, 3 … 8 for the other answers,
/// 1 when the database failed.
int VerdictExitCode(CodeVerdict verdict);
