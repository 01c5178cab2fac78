#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

class QFile;

namespace report {

/// Who signs a PDF: a private key and its certificate (first) with the certificates of its chain,
/// all in PEM. The key is only ever held in memory for one signing.
struct PdfSigningIdentity
{
    QByteArray privateKeyPem;
    QByteArray certificatesPem;
};

/// What the signature says besides the digest: shown by PDF readers (name, reason, time) and read
/// back by the program (the receipt codes of the receipts the file holds).
struct PdfSignatureFields
{
    QString signerName;
    QString reason;
    QDateTime time;
    QStringList receiptCodes;
};

/// A PDF signature in the standard form: an incremental update appended to the finished file with
/// a signature field and a CMS (CAdES) detached signature, SHA-256, over the byte ranges of the
/// whole file but the signature itself (/SubFilter /ETSI.CAdES.detached). Any PDF reader checks it.
///
/// What the check is made against, and how:
/// - a byte of the signed file changed: the digest over the byte ranges no longer fits (Altered);
/// - a byte of the signature changed: the CMS no longer parses or no longer verifies (Altered);
/// - an update appended after the signing (new pages, a changed field, a second signature): the
///   ranges no longer reach the end of the file (ChangedAfterSigning);
/// - a file signed anew with another key: valid as a signature, but its certificate is not this
///   installation's; the caller compares `signerCertificate`'s fingerprint;
/// - receipt codes swapped in the signature: they lie inside the signed ranges (Altered).
class PdfSignature
{
public:
    /// Signs the finished PDF in `file` (open for reading and writing, the PDF written by the
    /// report writer: a classic cross-reference table) in place by appending the update. On
    /// failure returns false with the reason; the file may then hold a partial update and must be
    /// thrown away.
    static bool signFile(QFile& file, const PdfSigningIdentity& identity, const PdfSignatureFields& fields,
                         QString* error);

    enum class State
    {
        Unsigned,            ///< a PDF without a signature
        Valid,               ///< the signature covers the whole file and fits it
        Altered,             ///< the digest or the signature does not fit the file
        ChangedAfterSigning, ///< the file was changed after it was signed
        Unreadable,          ///< not a PDF, or a signature that cannot be read
    };
    struct Check
    {
        State state = State::Unreadable;
        QByteArray signerCertificate; ///< DER, when the signature could be read
        QString signerName;           ///< the certificate's subject common name
        QDateTime time;               ///< the signing time written in the signature
        QStringList receiptCodes;     ///< as the signature carries them
        QString details;              ///< why, for every state but Valid
    };
    /// Checks the last signature of the PDF bytes against the bytes.
    static Check check(const QByteArray& pdf);

    /// The common name of a DER certificate's subject; empty when it has none or cannot be read.
    static QString subjectName(const QByteArray& certificateDer);

    /// The SHA-256 fingerprint of a DER certificate, as uppercase hexadecimal pairs joined by ':'.
    static QString fingerprint(const QByteArray& certificateDer);
};

} // namespace report
