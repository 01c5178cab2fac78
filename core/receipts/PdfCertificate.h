#pragma once

#include "core/report/PdfSignature.h"

#include <QString>
#include <QStringList>

/// The certificate and private key that sign this installation's PDF files.
///
/// Both live in one file of the data folder, readable by its owner alone, never in the settings
/// file or the database: by default a self-signed certificate made at first need, whose subject
/// names the company of the print settings (the receipt title); an administrator may instead
/// import the company's own certificate and key from a .p12/.pfx file, whose password is used
/// once and never kept. A replaced certificate stays known (without its key), so the files it
/// signed still check as this installation's.
class PdfCertificate
{
public:
    /// <data>/PdfSigning.pem: the private key and the certificates, owner-only.
    static QString identityFilePath();
    /// <data>/PdfCertificates: the certificates this installation signed with before.
    static QString previousFolder();

    /// The signing key and certificates: read from their file, or a self-signed certificate made
    /// at first need and written owner-only. Throws AppError with the reason; nothing is signed then.
    static report::PdfSigningIdentity forThisInstallation();

    /// Replaces the signing key and certificate by those of a .p12/.pfx file. Throws AppError with
    /// the reason (a wrong password, a file without a key, an expired certificate, a failed write);
    /// the current ones are then left as they were.
    static void importPkcs12(const QString& path, const QString& password);

    /// The SHA-256 fingerprints (PdfSignature::fingerprint) of the current certificate and of every
    /// one signed with before; empty when none was made yet.
    static QStringList knownFingerprints();
    /// The subject common name of the current certificate; empty when none was made yet.
    static QString currentSubject();

    /// The company named in a certificate made here: the receipt title without the spaces set
    /// between its Chinese characters ("澄 川 软 件" names 澄川软件), or "收据电子签名" without one.
    static QString companyName(const QString& receiptTitle);
};
