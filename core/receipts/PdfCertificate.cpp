/*
 * Keeps the one signing identity of this installation: an unencrypted PKCS#8 private key, then the
 * signer certificate and any chain certificates, all in a single owner-only PEM file, plus DER
 * copies of the certificates it replaced. forThisInstallation makes a self-signed ECDSA P-256
 * certificate when the file is missing, then splits the file at the first certificate marker into
 * key text and certificate text. importPkcs12 checks a .p12/.pfx file's password, key match and
 * expiry, archives the current certificate under its fingerprint and then rewrites the file.
 * knownFingerprints and currentSubject only read the file and the archive folder.
 */
#include "core/receipts/PdfCertificate.h"

#include "core/common/AppError.h"
#include "core/receipts/PrintSettings.h"
#include "core/report/OpenSslHandles.h"
#include "core/settings/AppPaths.h"
#include "core/settings/SafeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <memory>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

namespace {

using openssl::Bio;
using openssl::Cert;
using openssl::Key;

// Every group and other permission bit; a file with any of them set is narrowed to owner read and
// write before it is read.
constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                             QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                             QFileDevice::WriteOther | QFileDevice::ExeOther;
const QByteArray kCertificateBegin = "-----BEGIN CERTIFICATE-----";

// Copies out everything written to a memory BIO so far; QByteArray takes its own copy of the
// bytes, so the BIO may be freed right after.
QByteArray bioBytes(BIO* bio)
{
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    return QByteArray(data, qsizetype(length));
}

/// The key in PKCS#8 PEM, then the certificates: the signer's first.
QByteArray identityText(EVP_PKEY* key, X509* signer, STACK_OF(X509) * chain)
{
    // The order matters because forThisInstallation splits this text at the first certificate
    // marker, so the key must come before every certificate; the key is written with no cipher and
    // no passphrase.
    const Bio bio(BIO_new(BIO_s_mem()));
    bool ok = PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1 &&
              PEM_write_bio_X509(bio.get(), signer) == 1;
    // chain may be null, as it is for the self-signed certificate; when given, its certificates
    // follow the signer in stack order.
    for (int i = 0; ok && chain != nullptr && i < sk_X509_num(chain); ++i)
        ok = PEM_write_bio_X509(bio.get(), sk_X509_value(chain, i)) == 1;
    if (!ok)
        throw AppError(QStringLiteral("无法生成签名证书文件的内容。"));
    return bioBytes(bio.get());
}

/// A self-signed certificate for signing documents, valid for twenty years, naming the company.
QByteArray makeSelfSigned(const QString& company)
{
    // ECDSA P-256: made at once, signs fast, and every current PDF reader checks it.
    const Key key(EVP_EC_gen("P-256"));
    const Cert cert(X509_new());
    if (!key || !cert)
        throw AppError(QStringLiteral("无法生成签名密钥。"));
    X509_set_version(cert.get(), X509_VERSION_3);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // Sets a random 128-bit serial; clearing the top bit keeps the DER integer positive, so a
    // first byte of 0xC3 becomes 0x43.
    serial[0] &= 0x7F;
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert.get()));
    BN_free(number);
    // The certificate is valid from 86,400 seconds before now until 630,720,000 seconds after now,
    // which is 20 × 365 days with leap days not counted.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -24L * 3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 20L * 365 * 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    const QByteArray utf8 = company.toUtf8();
    // The company name, as UTF-8, becomes both the common name and the organization.
    for (const int nid : {NID_commonName, NID_organizationName})
        X509_NAME_add_entry_by_NID(name, nid, MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(utf8.constData()), int(utf8.size()),
                                   -1, 0);
    // Issuer equals subject; together with signing by its own key below, this makes the
    // certificate self-signed.
    X509_set_issuer_name(cert.get(), name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Issuer and subject are both this certificate, so the subject key identifier's hash is taken
    // from its own public key.
    X509V3_set_ctx(&context, cert.get(), cert.get(), nullptr, nullptr, 0);
    const std::pair<int, const char*> extensions[] = {
        {NID_basic_constraints, "critical,CA:FALSE"},
        {NID_key_usage, "critical,digitalSignature,nonRepudiation"},
        {NID_subject_key_identifier, "hash"},
    };
    for (const auto& [nid, value] : extensions) {
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
        // X509_add_ext stores a copy, so each extension is freed after adding; on failure it is
        // freed before the throw.
        if (extension == nullptr || X509_add_ext(cert.get(), extension, -1) != 1) {
            X509_EXTENSION_free(extension);
            throw AppError(QStringLiteral("无法生成签名证书。"));
        }
        X509_EXTENSION_free(extension);
    }
    // Signs with SHA-256 using the ECDSA key; a return of zero or less counts as a failure.
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) <= 0)
        throw AppError(QStringLiteral("无法生成签名证书。"));
    return identityText(key.get(), cert.get(), nullptr);
}

// Throws when the file cannot be opened, or when group or others can reach it and it cannot be
// made owner-only; once narrowed, the file is read as usual.
QByteArray readIdentityFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("无法读取签名证书文件“%1”：%2").arg(path, file.errorString()));
    if ((file.permissions() & kOthers) &&
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw AppError(QStringLiteral("签名证书文件“%1”可被其他用户读取，且无法改为仅本人可读：%2")
                           .arg(path, file.errorString()));
    return file.readAll();
}

/// The DER of the first certificate in PEM text; empty when there is none.
QByteArray firstCertificateDer(const QByteArray& pem)
{
    // Searching for the marker first skips the private key block that comes before the
    // certificates in the identity file.
    const qsizetype at = pem.indexOf(kCertificateBegin);
    if (at < 0)
        return {};
    const QByteArray text = pem.mid(at);
    const Bio bio(BIO_new_mem_buf(text.constData(), int(text.size())));
    const Cert cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    // Clears the OpenSSL error queue whether or not the read worked, so a failed parse leaves
    // nothing queued for later OpenSSL calls.
    ERR_clear_error();
    if (!cert)
        return {};
    unsigned char* der = nullptr;
    // Given a null pointer, i2d_X509 allocates the DER buffer; it is copied into the QByteArray
    // and then freed.
    const int length = i2d_X509(cert.get(), &der);
    QByteArray bytes = length > 0 ? QByteArray(reinterpret_cast<const char*>(der), length) : QByteArray();
    OPENSSL_free(der);
    return bytes;
}

QString companyFromSettings()
{
    // With no settings row the title is empty, and companyName gives its fallback name.
    const std::optional<PrintSettings> settings = PrintSettings::read();
    return PdfCertificate::companyName(settings ? settings->receiptTitle : QString());
}

} // namespace

QString PdfCertificate::identityFilePath()
{
    return AppPaths::dataFolder() + QStringLiteral("/PdfSigning.pem");
}

QString PdfCertificate::previousFolder()
{
    return AppPaths::dataFolder() + QStringLiteral("/PdfCertificates");
}

QString PdfCertificate::companyName(const QString& receiptTitle)
{
    // Removes whitespace only when Han characters stand on both sides: "ABC  澄 川 " simplifies to
    // "ABC 澄 川" and then becomes "ABC 澄川", keeping the space after the Latin letters.
    static const QRegularExpression spacedHan(QStringLiteral("(?<=\\p{Han})\\s+(?=\\p{Han})"));
    QString name = receiptTitle.simplified();
    name.remove(spacedHan);
    return name.isEmpty() ? QStringLiteral("收据电子签名") : name;
}

report::PdfSigningIdentity PdfCertificate::forThisInstallation()
{
    const QString path = identityFilePath();
    // Only a missing file leads to generation; an existing file is never overwritten here, even a
    // damaged one.
    if (!QFileInfo::exists(path)) {
        QString why; // another copy of the program that was faster keeps its certificate
        if (!SafeFileWriter::writeNew(path, makeSelfSigned(companyFromSettings()), &why))
            throw AppError(QStringLiteral("无法写入签名证书文件“%1”：%2").arg(path, why));
    }
    const QByteArray text = readIdentityFile(path);
    // The file must hold a certificate marker and the text "PRIVATE KEY-----" somewhere;
    // everything before the first certificate is returned as the key text, and the rest as the
    // certificate text.
    const qsizetype certificates = text.indexOf(kCertificateBegin);
    if (certificates < 0 || !text.contains("PRIVATE KEY-----"))
        throw AppError(QStringLiteral("签名证书文件“%1”已损坏。把它移走后，程序会生成新的自签名证书，"
                                      "或重新导入单位证书。")
                           .arg(path));
    return {text.left(certificates), text.mid(certificates)};
}

void PdfCertificate::importPkcs12(const QString& path, const QString& password)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("无法读取证书文件“%1”：%2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    const Bio bio(BIO_new_mem_buf(bytes.constData(), int(bytes.size())));
    PKCS12* p12 = d2i_PKCS12_bio(bio.get(), nullptr);
    if (p12 == nullptr) {
        ERR_clear_error();
        throw AppError(QStringLiteral("“%1”不是 .p12/.pfx 证书文件，或文件已损坏。").arg(path));
    }
    const QByteArray secret = password.toUtf8();
    // A file without a password may have been sealed with no password at all rather than an empty one.
    const char* pass = secret.constData();
    // With an empty password, the MAC is first tried with an empty string and, if that fails, with
    // a null pointer, which OpenSSL treats as a different password; the choice left in pass is
    // reused for parsing.
    if (secret.isEmpty() && PKCS12_verify_mac(p12, pass, 0) != 1)
        pass = nullptr;
    if (PKCS12_verify_mac(p12, pass, pass ? int(secret.size()) : 0) != 1) {
        PKCS12_free(p12);
        ERR_clear_error();
        throw AppError(QStringLiteral("证书文件的密码不对。"));
    }
    EVP_PKEY* rawKey = nullptr;
    X509* rawCert = nullptr;
    STACK_OF(X509)* chain = nullptr;
    bool parsed = PKCS12_parse(p12, pass, &rawKey, &rawCert, &chain) == 1;
    if (!parsed) {
        // Files made by older systems are encrypted with ciphers OpenSSL keeps in its legacy part.
        ERR_clear_error();
        // In OpenSSL 3, loading any provider explicitly stops the default one from loading
        // automatically, so both are loaded before the retry.
        OSSL_PROVIDER_load(nullptr, "legacy");
        OSSL_PROVIDER_load(nullptr, "default");
        parsed = PKCS12_parse(p12, pass, &rawKey, &rawCert, &chain) == 1;
    }
    // From here on, the key, certificate and chain belong to the holders below, so every throw
    // after this point frees them.
    PKCS12_free(p12);
    const Key key(rawKey);
    const Cert cert(rawCert);
    const std::unique_ptr<STACK_OF(X509), void (*)(STACK_OF(X509)*)> certs(
        chain, [](STACK_OF(X509) * s) { sk_X509_pop_free(s, X509_free); });
    ERR_clear_error();
    if (!parsed)
        throw AppError(QStringLiteral("证书文件“%1”无法解开（加密方式不受支持或文件已损坏）。").arg(path));
    if (!key || !cert)
        throw AppError(QStringLiteral("证书文件“%1”中没有私钥和与之相配的证书。").arg(path));
    if (X509_check_private_key(cert.get(), key.get()) != 1) {
        ERR_clear_error();
        throw AppError(QStringLiteral("证书文件“%1”中的私钥与证书不相配。").arg(path));
    }
    // X509_cmp_current_time returns 0 or less for an end date at or before now (0 also when it
    // cannot compare), and such a certificate is refused.
    if (X509_cmp_current_time(X509_get0_notAfter(cert.get())) <= 0)
        throw AppError(QStringLiteral("证书文件“%1”中的证书已过期。").arg(path));
    const QByteArray text = identityText(key.get(), cert.get(), certs.get());

    // The certificate in use stays known, so the files it signed still check as ours.
    const QString target = identityFilePath();
    if (QFileInfo::exists(target)) {
        // The current certificate is archived before the new file is written, so a failed archive
        // leaves the current identity as it was; a file with no readable certificate archives
        // nothing.
        const QByteArray old = firstCertificateDer(readIdentityFile(target));
        if (!old.isEmpty()) {
            QString why;
            const QString folder = previousFolder();
            // The archive name is the fingerprint with its colons removed, cut to 32 hex digits,
            // which is the first 16 bytes of the hash; archiving the same certificate twice writes
            // the same file.
            const QString name = report::PdfSignature::fingerprint(old).remove(QLatin1Char(':')).left(32);
            if (!QDir().mkpath(folder) ||
                !SafeFileWriter::write(folder + QLatin1Char('/') + name + QStringLiteral(".der"), old, &why))
                throw AppError(QStringLiteral("无法保留原来的签名证书：%1").arg(why));
        }
    }
    QString why;
    if (!SafeFileWriter::write(target, text, &why))
        throw AppError(QStringLiteral("无法写入签名证书文件“%1”：%2").arg(target, why));
}

QStringList PdfCertificate::knownFingerprints()
{
    QStringList known;
    // Reading the identity file may throw and may narrow its permissions; an archive file that
    // cannot be opened is skipped, and a missing folder lists no files.
    if (QFileInfo::exists(identityFilePath())) {
        const QByteArray current = firstCertificateDer(readIdentityFile(identityFilePath()));
        if (!current.isEmpty())
            known.append(report::PdfSignature::fingerprint(current));
    }
    const QDir folder(previousFolder());
    for (const QString& name : folder.entryList({QStringLiteral("*.der")}, QDir::Files)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            known.append(report::PdfSignature::fingerprint(file.readAll()));
    }
    return known;
}

QString PdfCertificate::currentSubject()
{
    if (!QFileInfo::exists(identityFilePath()))
        return {};
    return report::PdfSignature::subjectName(firstCertificateDer(readIdentityFile(identityFilePath())));
}
