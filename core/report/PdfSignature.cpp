/*
 * Signs PDF files with a CMS signature added as an incremental update, and checks such signatures.
 * signFile reads the classic cross-reference table and trailer of the last section, finds the
 * catalog and the first page, and appends five things: a signature dictionary with a zero-filled
 * /Contents, an invisible widget, the catalog with an /AcroForm, the first page's annotations
 * extended, and a new cross-reference section with its trailer. Once those are on disk, it
 * computes a detached CAdES signature over every byte except /Contents and writes the hex into
 * that reserved space. check reads the last /ByteRange, compares it with the file length, reads
 * the receipt codes and time, and verifies the CMS over the covered bytes. subjectName and
 * fingerprint describe a signer certificate given as DER.
 */
#include "core/report/PdfSignature.h"

#include "core/report/OpenSslHandles.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTimeZone>
#include <algorithm>
#include <cctype>
#include <memory>
#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

namespace report {

namespace {

using openssl::Bio;
using openssl::Cert;
using openssl::CertStack;
using openssl::Cms;
using openssl::Key;

/// The last OpenSSL error as text, for a message that tells the reason.
QString openSslReason()
{
    // The last error code is peeked, then the whole queue is cleared, so later calls do not report
    // stale errors.
    const unsigned long code = ERR_peek_last_error();
    ERR_clear_error();
    if (code == 0)
        return QStringLiteral("未知原因");
    // ERR_error_string_n truncates to the buffer and always null-terminates the text.
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return QString::fromLatin1(text);
}

Bio memoryBio(const QByteArray& bytes)
{
    // A read-only memory BIO uses the QByteArray's data without copying it, so the bytes must
    // outlive the BIO.
    return Bio(BIO_new_mem_buf(bytes.constData(), int(bytes.size())));
}

constexpr int kNumberWidth = 10;
// "/ByteRange [0 " followed by 32 spaces and "]". The spaces hold three numbers of up to 10 digits
// each, plus the two spaces between them. Filling it in later keeps the same byte length.
const QByteArray kRangePlaceholder = "/ByteRange [0 " + QByteArray(kNumberWidth * 3 + 2, ' ') + "]";
// The digest reads the file in pieces of 1 MiB.
constexpr qint64 kChunk = 1 << 20;

/// A PDF text string: UTF-16BE with its byte order mark, in hexadecimal.
QByteArray textString(const QString& text)
{
    // Example: "A" gives FE FF 00 41, written as "<FEFF0041>". Characters outside the BMP are
    // already two QChars, so they pass through as a surrogate pair.
    QByteArray bytes("\xFE\xFF", 2);
    for (const QChar c : text) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xFF));
    }
    return '<' + bytes.toHex().toUpper() + '>';
}

/// The cross-reference of the file's last section and its trailer, as far as signing needs it.
struct PdfTail
{
    // Offset of the last cross-reference section. The new trailer's /Prev points to it.
    qint64 startXref = -1;
    QMap<int, qint64> offsets; ///< object number -> offset of the objects in use
    // The trailer's /Size. The new objects take the numbers from here on.
    int size = 0;
    // Object number of the catalog.
    int root = -1;
    QByteArray info; ///< "n g R" of the /Info entry, when there is one
    QByteArray ids;  ///< the /ID array as written, when there is one
    // Whether the trailer has a /Prev, meaning the file already holds an earlier section.
    bool previous = false;
};

/// The number after `key` in a dictionary's text ("/Size 12"), or -1.
int intAfter(const QString& text, const QString& key)
{
    // Example: "/Size 12" gives 12. Only the first match in the text counts.
    const QRegularExpression re(QRegularExpression::escape(key) + QStringLiteral("\\s+(\\d+)"));
    const QRegularExpressionMatch m = re.match(text);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

/// The object number of the reference after `key` ("/Root 1 0 R"), or -1.
int refAfter(const QString& text, const QString& key)
{
    // Only references with generation 0 match.
    const QRegularExpression re(QRegularExpression::escape(key) + QStringLiteral("\\s+(\\d+)\\s+0\\s+R"));
    const QRegularExpressionMatch m = re.match(text);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

bool readTail(QFile& file, PdfTail* tail, QString* why)
{
    const qint64 size = file.size();
    // startxref is searched for in the last 1024 bytes, or in the whole file if it is smaller.
    // lastIndexOf takes the final one.
    if (!file.seek(std::max<qint64>(0, size - 1024))) {
        *why = file.errorString();
        return false;
    }
    const QString end = QString::fromLatin1(file.read(1024));
    const qsizetype at = end.lastIndexOf(QLatin1String("startxref"));
    if (at < 0) {
        *why = QStringLiteral("文件末尾没有交叉引用表的位置");
        return false;
    }
    tail->startXref = intAfter(end.mid(at), QStringLiteral("startxref"));
    if (tail->startXref <= 0 || tail->startXref >= size || !file.seek(tail->startXref)) {
        *why = QStringLiteral("交叉引用表的位置不对");
        return false;
    }
    // Reads everything from the table to the end of the file: the table, the trailer and %%EOF.
    const QByteArray section = file.read(size - tail->startXref);
    // Cross-reference streams are refused, because only a table can be extended with a table
    // section.
    if (!section.startsWith("xref")) {
        *why = QStringLiteral("交叉引用不是表格形式（无法追加签名）");
        return false;
    }
    const qsizetype trailerAt = section.indexOf("trailer");
    if (trailerAt < 0) {
        *why = QStringLiteral("没有文件尾字典");
        return false;
    }
    // Subsections: "first count" followed by count entries of 20 bytes each.
    qsizetype pos = 4;
    const auto skipSpace = [&] {
        while (pos < trailerAt &&
               (section.at(pos) == ' ' || section.at(pos) == '\r' || section.at(pos) == '\n'))
            ++pos;
    };
    skipSpace();
    while (pos < trailerAt) {
        const qsizetype lineEnd = section.indexOf('\n', pos);
        if (lineEnd < 0 || lineEnd > trailerAt)
            break;
        // A header line such as "0 12" means the first object is 0 and there are 12 entries. The
        // split is on single spaces, so extra inner spaces make the header unreadable.
        const QList<QByteArray> head = section.mid(pos, lineEnd - pos).trimmed().split(' ');
        bool okFirst = false;
        bool okCount = false;
        const int first = head.value(0).toInt(&okFirst);
        const int count = head.size() == 2 ? head.value(1).toInt(&okCount) : -1;
        if (!okFirst || !okCount || count < 0) {
            *why = QStringLiteral("交叉引用表无法读取");
            return false;
        }
        pos = lineEnd + 1;
        // Each entry takes 20 bytes: a 10-digit offset, a space, a 5-digit generation, a space,
        // the type n or f, and a two-byte line end. Only the entries marked 'n' are recorded.
        for (int i = 0; i < count; ++i, pos += 20) {
            if (pos + 20 > trailerAt) {
                *why = QStringLiteral("交叉引用表不完整");
                return false;
            }
            const QByteArray entry = section.mid(pos, 18);
            if (entry.at(17) == 'n')
                tail->offsets.insert(first + i, entry.left(10).toLongLong());
        }
        skipSpace();
    }
    const QString trailer = QString::fromLatin1(section.mid(trailerAt));
    tail->size = intAfter(trailer, QStringLiteral("/Size"));
    tail->root = refAfter(trailer, QStringLiteral("/Root"));
    tail->previous = trailer.contains(QLatin1String("/Prev"));
    const QRegularExpressionMatch info =
        QRegularExpression(QStringLiteral("/Info\\s+(\\d+\\s+\\d+\\s+R)")).match(trailer);
    if (info.hasMatch())
        tail->info = info.captured(1).toLatin1();
    const QRegularExpressionMatch ids =
        QRegularExpression(QStringLiteral("/ID\\s*(\\[[^\\]]*\\])")).match(trailer);
    if (ids.hasMatch())
        tail->ids = ids.captured(1).toLatin1();
    // /Size is needed to number the new objects, and /Root to find the catalog.
    if (tail->size <= 0 || tail->root < 0) {
        *why = QStringLiteral("文件尾字典缺少 /Size 或 /Root");
        return false;
    }
    return true;
}

/// The body of object `number` as written ("<< … >>", "[ … ]"), read at its offset; empty when it
/// cannot be read or holds a stream.
QByteArray readObject(QFile& file, const PdfTail& tail, int number)
{
    const auto found = tail.offsets.constFind(number);
    if (found == tail.offsets.cend() || !file.seek(*found))
        return {};
    // Reads at most 64 KiB. An object whose endobj lies beyond that reads as empty.
    const QByteArray text = file.read(64 * 1024);
    const QByteArray head = QByteArray::number(number) + " 0 obj";
    const qsizetype end = text.indexOf("endobj");
    // The text at the offset must start exactly with "N 0 obj". Objects holding a stream are
    // refused, because only dictionary or array text is rewritten.
    if (!text.startsWith(head) || end < 0 || text.left(end).contains("stream"))
        return {};
    // Example: "5 0 obj\n<< /Type /Catalog >>\nendobj" gives "<< /Type /Catalog >>".
    return text.mid(head.size(), end - head.size()).trimmed();
}

/// The dictionary of object `number`; empty when it is not one.
QByteArray readDictionary(QFile& file, const PdfTail& tail, int number)
{
    const QByteArray body = readObject(file, tail, number);
    return body.startsWith("<<") && body.endsWith(">>") ? body : QByteArray();
}

/// The dictionary with `entry` added before its closing ">>".
QByteArray withEntry(const QByteArray& dictionary, const QByteArray& entry)
{
    // Example: "<< /Type /Catalog >>" with "/AcroForm << … >>" gives "<< /Type /Catalog /AcroForm
    // << … >>\n>>". The dictionary must end in ">>", which readDictionary ensures.
    return dictionary.left(dictionary.size() - 2) + entry + "\n>>";
}

QByteArray objectText(int number, const QByteArray& body)
{
    return QByteArray::number(number) + " 0 obj\n" + body + "\nendobj\n";
}

Key readKey(const QByteArray& pem)
{
    const Bio bio = memoryBio(pem);
    return Key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
}

CertStack readCertificates(const QByteArray& pem)
{
    CertStack certs(sk_X509_new_null());
    const Bio bio = memoryBio(pem);
    // Reads every certificate in order. The first one becomes the signer, and the rest are added
    // to the CMS as the chain.
    while (X509* cert = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr))
        sk_X509_push(certs.get(), cert);
    ERR_clear_error(); // the end of the text reads as an error
    return certs;
}

/// Feeds bytes [from, to) of the file to the digest.
bool feed(QFile& file, qint64 from, qint64 to, BIO* into)
{
    if (!file.seek(from))
        return false;
    // An empty read before `to` is reached means the file ended early or failed, and it counts as
    // failure.
    while (from < to) {
        const QByteArray chunk = file.read(std::min(kChunk, to - from));
        if (chunk.isEmpty() || BIO_write(into, chunk.constData(), int(chunk.size())) != int(chunk.size()))
            return false;
        from += chunk.size();
    }
    return true;
}

QString commonName(X509* cert)
{
    X509_NAME* subject = X509_get_subject_name(cert);
    // Only the first common-name entry is used. The result is empty when the subject has none.
    const int at = X509_NAME_get_index_by_NID(subject, NID_commonName, -1);
    if (at < 0)
        return {};
    unsigned char* utf8 = nullptr;
    const int length = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, at)));
    if (length < 0)
        return {};
    const QString name = QString::fromUtf8(reinterpret_cast<const char*>(utf8), length);
    OPENSSL_free(utf8);
    return name;
}

} // namespace

bool PdfSignature::signFile(QFile& file, const PdfSigningIdentity& identity, const PdfSignatureFields& fields,
                            QString* error)
{
    // Every failure is wrapped in the same sentence, and the function returns false.
    const auto fail = [error](const QString& why) {
        *error = QStringLiteral("无法为 PDF 签名：%1。").arg(why);
        return false;
    };
    const Key key = readKey(identity.privateKeyPem);
    const CertStack certs = readCertificates(identity.certificatesPem);
    if (!key || sk_X509_num(certs.get()) < 1)
        return fail(QStringLiteral("签名证书或私钥无法读取（%1）").arg(openSslReason()));
    X509* signer = sk_X509_value(certs.get(), 0);
    // The key must belong to the first certificate, which is the one named as signer.
    if (X509_check_private_key(signer, key.get()) != 1)
        return fail(QStringLiteral("私钥与签名证书不相配"));
    const QString signerName = fields.signerName.isEmpty() ? commonName(signer) : fields.signerName;

    PdfTail tail;
    QString why;
    if (!readTail(file, &tail, &why))
        return fail(why);
    // Only a file with a single cross-reference section is signed. The trailer this function
    // writes has /Prev, so a file it has already signed is refused.
    if (tail.previous)
        return fail(QStringLiteral("文件已有增量更新"));
    const QByteArray catalog = readDictionary(file, tail, tail.root);
    // A catalog that already has /AcroForm is refused, because a new /AcroForm entry is added to
    // it below.
    if (catalog.isEmpty() || catalog.contains("/AcroForm"))
        return fail(QStringLiteral("文档目录无法读取，或已带有表单"));
    // The first page carries the signature's (invisible) widget.
    int page = refAfter(QString::fromLatin1(catalog), QStringLiteral("/Pages"));
    QByteArray pageDict;
    // Follows the first /Kids reference of each page-tree node, at most 16 levels deep, until it
    // reaches a node without /Kids.
    for (int depth = 0; depth < 16 && page >= 0; ++depth) {
        pageDict = readDictionary(file, tail, page);
        const QString text = QString::fromLatin1(pageDict);
        if (!text.contains(QLatin1String("/Kids")))
            break;
        const QRegularExpressionMatch kid =
            QRegularExpression(QStringLiteral("/Kids\\s*\\[\\s*(\\d+)\\s+0\\s+R")).match(text);
        page = kid.hasMatch() ? kid.captured(1).toInt() : -1;
    }
    if (page < 0 || pageDict.isEmpty() || !pageDict.contains("/Type /Page"))
        return fail(QStringLiteral("找不到第一页"));
    // The page's annotations: a list of its own (as Qt writes it), a list inside the page, or none.
    const qsizetype annots = pageDict.indexOf("/Annots");
    const int annotsObject = refAfter(QString::fromLatin1(pageDict), QStringLiteral("/Annots"));
    QByteArray annotsList;
    if (annotsObject >= 0) {
        annotsList = readObject(file, tail, annotsObject);
        if (!annotsList.startsWith('[') || !annotsList.endsWith(']'))
            return fail(QStringLiteral("第一页的批注无法读取"));
    } else if (annots >= 0) {
        const qsizetype open = pageDict.indexOf('[', annots);
        if (open < 0 || pageDict.mid(annots + 7, open - annots - 7).trimmed().size() != 0)
            return fail(QStringLiteral("第一页的批注无法读取"));
    }

    // The two new objects take the next numbers: /Size 12 gives signature 12 and field 13, and the
    // new /Size is 14.
    const int sigObject = tail.size;
    const int fieldObject = tail.size + 1;
    const qint64 base = file.size();
    QByteArray update;
    if (!file.seek(base - 1))
        return fail(file.errorString());
    // When the file does not end in a newline, one is added so the update starts on a line of its
    // own.
    if (file.read(1) != "\n")
        update += '\n';

    // Room for the CMS: the certificates, the signature and the signed attributes.
    const qsizetype reserved = 8192 + identity.certificatesPem.size();
    QByteArray codes;
    for (const QString& code : fields.receiptCodes)
        codes += '<' + code.toUtf8().toHex() + "> ";
    const QDateTime utc = fields.time.toUTC();
    // Maps each written object number to its offset in the final file. QMap keeps the numbers
    // sorted, which the subsections below need.
    QMap<int, qint64> written;
    written.insert(sigObject, base + update.size());
    update += QByteArray::number(sigObject) +
              " 0 obj\n<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter "
              "/ETSI.CAdES.detached\n" +
              kRangePlaceholder + "\n/M (D:" + utc.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() +
              "+00'00')\n/Name " + textString(signerName) + "\n/Reason " + textString(fields.reason) +
              "\n/ReceiptCodes [" + codes + "]\n/Contents ";
    // contentsAt is the offset of '<' and contentsEnd is just past '>'. Example: contentsAt 5000
    // with reserved 10000 gives contentsEnd 25002.
    const qint64 contentsAt = base + update.size();
    update += '<' + QByteArray(reserved * 2, '0') + ">\n>>\nendobj\n";
    const qint64 contentsEnd = contentsAt + reserved * 2 + 2;

    written.insert(fieldObject, base + update.size());
    update += objectText(fieldObject, "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Signature1) /V " +
                                          QByteArray::number(sigObject) + " 0 R /F 132 /Rect [0 0 0 0] /P " +
                                          QByteArray::number(page) + " 0 R >>");
    // The catalog is written again under its own number. The new table entry points to this copy.
    written.insert(tail.root, base + update.size());
    update +=
        objectText(tail.root, withEntry(catalog, "/AcroForm << /Fields [" + QByteArray::number(fieldObject) +
                                                     " 0 R] /SigFlags 3 >>"));
    const QByteArray fieldRef = QByteArray::number(fieldObject) + " 0 R ";
    if (annotsObject >= 0) {
        written.insert(annotsObject, base + update.size());
        update += objectText(annotsObject, annotsList.left(annotsList.size() - 1) + ' ' + fieldRef + ']');
    } else if (annots >= 0) {
        written.insert(page, base + update.size());
        QByteArray changed = pageDict;
        // The field reference goes right after the '[' of the page's inline /Annots array.
        changed.insert(pageDict.indexOf('[', annots) + 1, fieldRef);
        update += objectText(page, changed);
    } else {
        written.insert(page, base + update.size());
        update += objectText(page, withEntry(pageDict, "/Annots [" + fieldRef + "]"));
    }

    const qint64 xrefAt = base + update.size();
    update += "xref\n";
    // Groups consecutive object numbers into subsections. Written objects {3, 12, 13} give "3 1"
    // and "12 2". Each entry is 10 digits plus " 00000 n \n", 20 bytes in all.
    for (auto it = written.cbegin(); it != written.cend();) {
        auto run = it;
        int count = 0;
        while (run != written.cend() && run.key() == it.key() + count) {
            ++run;
            ++count;
        }
        update += QByteArray::number(it.key()) + ' ' + QByteArray::number(count) + '\n';
        for (; it != run; ++it)
            update += QByteArray::number(*it).rightJustified(10, '0') + " 00000 n \n";
    }
    // The new trailer keeps /Root, /Info and /ID, grows /Size by two, and points /Prev at the old
    // table.
    update += "trailer\n<< /Size " + QByteArray::number(tail.size + 2) + " /Root " +
              QByteArray::number(tail.root) + " 0 R";
    if (!tail.info.isEmpty())
        update += " /Info " + tail.info;
    if (!tail.ids.isEmpty())
        update += " /ID " + tail.ids;
    update += " /Prev " + QByteArray::number(tail.startXref) + " >>\nstartxref\n" +
              QByteArray::number(xrefAt) + "\n%%EOF\n";

    const qint64 total = base + update.size();
    // The first range covers 0 to contentsAt, and the second runs from contentsEnd to the end of
    // the file. The text is padded with spaces to the placeholder's length, so every offset
    // computed above stays correct.
    const QByteArray ranges = "/ByteRange [0 " + QByteArray::number(contentsAt) + ' ' +
                              QByteArray::number(contentsEnd) + ' ' + QByteArray::number(total - contentsEnd);
    const qsizetype rangeAt = update.indexOf(kRangePlaceholder);
    update.replace(rangeAt, kRangePlaceholder.size(),
                   QByteArray(ranges.leftJustified(kRangePlaceholder.size() - 1, ' ') + ']'));
    // The update is flushed before the digest, because the digest reads the bytes back from the
    // file.
    if (!file.seek(base) || file.write(update) != update.size() || !file.flush())
        return fail(QStringLiteral("写入失败（%1）").arg(file.errorString()));

    // The digest runs over the file as it is on the disk, the signature's place left out.
    constexpr unsigned kFlags = CMS_DETACHED | CMS_BINARY | CMS_PARTIAL | CMS_NOSMIMECAP;
    // CMS_PARTIAL leaves the structure open for adding the signer. CMS_DETACHED keeps the PDF
    // bytes out of the CMS.
    const Cms cms(CMS_sign(nullptr, nullptr, nullptr, nullptr, kFlags));
    if (!cms ||
        !CMS_add1_signer(cms.get(), signer, key.get(), EVP_sha256(), CMS_BINARY | CMS_NOSMIMECAP | CMS_CADES))
        return fail(QStringLiteral("无法生成签名（%1）").arg(openSslReason()));
    for (int i = 1; i < sk_X509_num(certs.get()); ++i)
        CMS_add1_cert(cms.get(), sk_X509_value(certs.get(), i));
    {
        const Bio digest(CMS_dataInit(cms.get(), nullptr));
        bool digested =
            digest && feed(file, 0, contentsAt, digest.get()) && feed(file, contentsEnd, total, digest.get());
        if (digested) {
            (void)BIO_flush(digest.get());
            digested = CMS_dataFinal(cms.get(), digest.get()) == 1;
        }
        if (!digested)
            return fail(
                QStringLiteral("无法计算摘要（%1）")
                    .arg(file.error() != QFileDevice::NoError ? file.errorString() : openSslReason()));
    }
    unsigned char* der = nullptr;
    // With der null, i2d allocates the buffer itself, and it is freed after copying.
    const int derLength = i2d_CMS_ContentInfo(cms.get(), &der);
    if (derLength <= 0)
        return fail(QStringLiteral("无法生成签名（%1）").arg(openSslReason()));
    const QByteArray hex = QByteArray(reinterpret_cast<const char*>(der), derLength).toHex().toUpper();
    OPENSSL_free(der);
    if (hex.size() > reserved * 2)
        return fail(QStringLiteral("签名比预留的位置大"));
    // The +1 skips '<'. A shorter signature leaves zeros after it. d2i reads one DER structure
    // from the front, so those zeros are not parsed.
    if (!file.seek(contentsAt + 1) || file.write(hex) != hex.size() || !file.flush())
        return fail(QStringLiteral("写入失败（%1）").arg(file.errorString()));
    return true;
}

PdfSignature::Check PdfSignature::check(const QByteArray& pdf)
{
    Check result;
    if (!pdf.startsWith("%PDF-")) {
        result.details = QStringLiteral("这不是 PDF 文件。");
        return result;
    }
    // The last /ByteRange belongs to the most recent signature.
    const qsizetype rangeAt = pdf.lastIndexOf("/ByteRange");
    if (rangeAt < 0) {
        result.state = State::Unsigned;
        result.details = QStringLiteral("这个 PDF 文件没有电子签名。");
        return result;
    }
    const QRegularExpressionMatch m =
        QRegularExpression(
            QStringLiteral("^/ByteRange\\s*\\[\\s*(\\d+)\\s+(\\d+)\\s+(\\d+)\\s+(\\d+)\\s*\\]"))
            .match(QString::fromLatin1(pdf.mid(rangeAt, 80)));
    const qint64 size = pdf.size();
    // With no match, r0 is −1 and the check below fails. The other captures then read as 0.
    const qint64 r0 = m.hasMatch() ? m.captured(1).toLongLong() : -1;
    const qint64 start = m.captured(2).toLongLong();
    const qint64 end = m.captured(3).toLongLong();
    const qint64 length = m.captured(4).toLongLong();
    // The layout must be what signFile writes: the first range starts at 0, start is the '<' and
    // end − 1 is the '>' of /Contents.
    if (r0 != 0 || start <= 0 || end <= start + 1 || end > size || pdf.at(start) != '<' ||
        pdf.at(end - 1) != '>') {
        result.details = QStringLiteral("签名的字节范围无法读取。");
        return result;
    }
    const QByteArray hex = pdf.mid(start + 1, end - start - 2);
    if (!std::all_of(hex.cbegin(), hex.cend(),
                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
        result.state = State::Altered;
        result.details = QStringLiteral("签名本身已被改动。");
        return result;
    }
    // Example: size 30000, end 25002, length 4998 is an exact fit. Bytes beyond the range were
    // appended after signing, while a range past the end means the numbers themselves are wrong.
    if (end + length != size) {
        result.state = end + length < size ? State::ChangedAfterSigning : State::Altered;
        result.details = end + length < size
                             ? QStringLiteral("文件在签名之后又被改动过（签名没有覆盖整个文件）。")
                             : QStringLiteral("签名的字节范围与文件长度不符。");
        return result;
    }

    // What the signature dictionary says; all of it but the signature lies inside the signed ranges.
    const qsizetype objectAt = pdf.lastIndexOf(" obj", rangeAt);
    const qsizetype objectEnd = pdf.indexOf("endobj", end);
    const QString dictionary = QString::fromLatin1(pdf.mid(objectAt, objectEnd - objectAt));
    const QRegularExpressionMatch codes =
        QRegularExpression(QStringLiteral("/ReceiptCodes\\s*\\[([^\\]]*)\\]")).match(dictionary);
    if (codes.hasMatch()) {
        const QRegularExpression one(QStringLiteral("<([0-9A-Fa-f]*)>"));
        for (auto it = one.globalMatch(codes.captured(1)); it.hasNext();)
            result.receiptCodes.append(
                QString::fromUtf8(QByteArray::fromHex(it.next().captured(1).toLatin1())));
    }
    const QRegularExpressionMatch when =
        QRegularExpression(QStringLiteral("/M\\s*\\(D:(\\d{14})")).match(dictionary);
    if (when.hasMatch()) {
        // /M is read as UTC. The "+00'00'" that signFile writes is not parsed.
        result.time = QDateTime::fromString(when.captured(1), QStringLiteral("yyyyMMddHHmmss"));
        result.time.setTimeZone(QTimeZone::utc());
    }

    const QByteArray der = QByteArray::fromHex(hex);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.constData());
    const Cms cms(d2i_CMS_ContentInfo(nullptr, &p, long(der.size())));
    if (!cms) {
        ERR_clear_error();
        result.state = State::Altered;
        result.details = QStringLiteral("签名本身已被改动，无法读取。");
        return result;
    }
    // The same bytes that signFile digested: everything except /Contents.
    const QByteArray signedBytes = pdf.left(start) + pdf.mid(end, length);
    const Bio data = memoryBio(signedBytes);
    const int verified =
        CMS_verify(cms.get(), nullptr, nullptr, data.get(), nullptr, CMS_BINARY | CMS_NO_SIGNER_CERT_VERIFY);
    if (verified != 1) {
        const unsigned long code = ERR_peek_last_error();
        ERR_clear_error();
        result.state = State::Altered;
        result.details = ERR_GET_REASON(code) == CMS_R_VERIFICATION_FAILURE ||
                                 ERR_GET_REASON(code) == CMS_R_CONTENT_VERIFY_ERROR
                             ? QStringLiteral("文件内容与签名不符（摘要不一致）：签名之后文件被改动过。")
                             : QStringLiteral("签名无法验证：签名或文件已被改动。");
        return result;
    }
    // get0 signers: the stack is new but the certificates are not owned, so only the stack is
    // freed, with sk_X509_free.
    STACK_OF(X509)* signers = CMS_get0_signers(cms.get());
    if (signers == nullptr || sk_X509_num(signers) < 1) {
        sk_X509_free(signers);
        result.state = State::Unreadable;
        result.details = QStringLiteral("签名中没有签名人的证书。");
        return result;
    }
    X509* signer = sk_X509_value(signers, 0);
    unsigned char* certDer = nullptr;
    const int certLength = i2d_X509(signer, &certDer);
    if (certLength > 0)
        result.signerCertificate = QByteArray(reinterpret_cast<const char*>(certDer), certLength);
    OPENSSL_free(certDer);
    result.signerName = commonName(signer);
    sk_X509_free(signers);
    result.state = State::Valid;
    return result;
}

QString PdfSignature::subjectName(const QByteArray& certificateDer)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(certificateDer.constData());
    // The error queue is cleared whether parsing worked or not. DER that cannot be parsed gives an
    // empty name.
    const Cert cert(d2i_X509(nullptr, &p, long(certificateDer.size())));
    ERR_clear_error();
    return cert ? commonName(cert.get()) : QString();
}

QString PdfSignature::fingerprint(const QByteArray& certificateDer)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // SHA-256 of the DER, as colon-separated upper-case hex: 32 bytes become 95 characters. The
    // result is empty if the digest fails.
    if (EVP_Digest(certificateDer.constData(), size_t(certificateDer.size()), digest, &length, EVP_sha256(),
                   nullptr) != 1)
        return {};
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex(':').toUpper());
}

} // namespace report
