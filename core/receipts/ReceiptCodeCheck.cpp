/*
 * Checks receipts against the signing keys and the database, and makes the signed QR text.
 * CheckReceiptCode parses a code, finds the public key its key id names, verifies the signature
 * and compares the signed fields with those stored now, giving one verdict with a headline and
 * details. SignedReceiptCode builds the code from the stored fields and signs it. CheckReceiptPdf
 * checks the PDF's own signature and that its certificate is one of this installation's, then
 * checks every embedded receipt code and reports the worst. VerdictExitCode maps verdicts to
 * process exit codes.
 */
#include "core/receipts/ReceiptCodeCheck.h"

#include "core/common/AppError.h"
#include "core/common/Decimal.h"
#include "core/common/Money.h"
#include "core/receipts/PdfCertificate.h"
#include "core/receipts/ReceiptCode.h"
#include "core/receipts/ReceiptHeader.h"
#include "core/receipts/ReceiptSigner.h"
#include "core/storage/AdoHelper.h"

#include <QFile>
#include <QSqlQuery>
#include <QVariant>
#include <optional>

namespace {

const QString kUnreadable = QStringLiteral("无法识别");
const QString kBadSignature = QStringLiteral("签名不符");
const QString kCannotCheck = QStringLiteral("无法验证");

/// Who voided a stored receipt, when and why; empty while it is valid.
struct VoidMark
{
    QString time;
    QString user;
    QString reason;
};

/// The fields a code carries, as the database holds them now, and the receipt's void mark.
std::optional<ReceiptCode> storedFields(const QString& receiptNO, VoidMark* voidMark = nullptr)
{
    // Only header columns are read here; the line count comes from a second query, and keyId and
    // signature stay empty for the caller to fill.
    QSqlQuery q = RunQuery(
        Statement{QStringLiteral(
                      " select ReceiptNO, ReceiptDate, PayUnit, TotalMoney, VoidTime, VoidUser, VoidReason "),
                  QStringLiteral(" from tb_ReceiptMain "), QStringLiteral(" where ReceiptNO = ? ")}
            .bind(receiptNO));
    if (!q.next())
        return std::nullopt;
    // voidMark is optional; when given, it receives the three void columns as text, which are
    // empty for a valid receipt.
    if (voidMark)
        *voidMark = {q.value(4).toString(), q.value(5).toString(), q.value(6).toString()};
    ReceiptCode stored;
    stored.receiptNO = q.value(0).toString();
    stored.date = ReceiptHeader::parseDateText(q.value(1).toString()).date();
    stored.payUnit = q.value(2).toString();
    const QVariant total = q.value(3);
    // A null total counts as 0.0 and is formatted as stored amounts are, so the text can be
    // compared with a code's total.
    stored.totalMoney = StoredAmountText(total.isNull() ? 0.0 : total.toDouble());
    QSqlQuery lines = RunQuery(Statement{QStringLiteral(" select count(*) from tb_ReceiptDetail "),
                                         QStringLiteral(" where ReceiptNO = ? ")}
                                   .bind(stored.receiptNO));
    stored.lineCount = lines.next() ? lines.value(0).toInt() : 0;
    return stored;
}

QString describe(const ReceiptCode& code)
{
    return QStringLiteral("收据编号：%1\n日期：%2\n交款单位：%3\n金额：%4\n明细行数：%5")
        .arg(code.receiptNO, code.date.toString(QStringLiteral("yyyy-MM-dd")), code.payUnit, code.totalMoney)
        .arg(code.lineCount);
}

} // namespace

CodeCheckResult CheckReceiptCode(const QString& text)
{
    CodeCheckResult result;
    QString why;
    QByteArray signedPart;
    const std::optional<ReceiptCode> code = ReceiptCode::parse(text, &why, &signedPart);
    if (!code) {
        result.verdict = CodeVerdict::Unreadable;
        result.headline = kUnreadable;
        result.details = why;
        return result;
    }
    result.receiptNO = code->receiptNO;
    try {
        // The order of checks decides the verdict: unknown key first, then bad signature, then a
        // deleted receipt, then void, then differing fields; the first that applies wins.
        const std::optional<QByteArray> publicKey = ReceiptSigner::storedPublicKey(code->keyId);
        if (!publicKey) {
            result.verdict = CodeVerdict::UnknownKey;
            result.headline = QStringLiteral("未知密钥");
            result.details = QStringLiteral("签名所用的密钥 %1 不在本数据库中：这张收据不是由共用本数据库的"
                                            "电脑开具的，无法确认真伪。\n\n")
                                 .arg(code->keyId) +
                             describe(*code);
            return result;
        }
        if (!ReceiptSigner::verify(signedPart, code->signature, *publicKey)) {
            result.verdict = CodeVerdict::BadSignature;
            result.headline = kBadSignature;
            result.details = QStringLiteral("二维码的内容与签名不符：收据被改动过或是伪造的。");
            return result;
        }
        VoidMark voidMark;
        const std::optional<ReceiptCode> stored = storedFields(code->receiptNO, &voidMark);
        if (!stored) {
            result.verdict = CodeVerdict::StoredDeleted;
            result.headline = QStringLiteral("真实，但已删除");
            result.details =
                QStringLiteral("签名真实，但数据库中已没有这张收据（已被删除）。\n\n") + describe(*code);
            return result;
        }
        // Differences are gathered before the void check, so a voided receipt's details can still
        // list them.
        if (stored->date != code->date)
            result.differences << QStringLiteral("日期");
        if (stored->payUnit != code->payUnit)
            result.differences << QStringLiteral("交款单位");
        if (stored->totalMoney != code->totalMoney)
            result.differences << QStringLiteral("金额");
        if (stored->lineCount != code->lineCount)
            result.differences << QStringLiteral("明细行数");
        // A voided receipt is no longer valid, whatever else changed: that is the answer to give.
        if (!voidMark.time.isEmpty()) {
            result.verdict = CodeVerdict::StoredVoid;
            result.headline = QStringLiteral("真实，但已作废");
            result.details =
                QStringLiteral("签名真实，但这张收据已于 %1 由 %2 作废，原因：%3。\n\n")
                    .arg(voidMark.time.left(19).replace(u'T', u' '), voidMark.user, voidMark.reason) +
                describe(*code);
            if (!result.differences.isEmpty())
                result.details += QStringLiteral("\n\n存档中的收据与打印时也不同：%1。")
                                      .arg(result.differences.join(QStringLiteral("、")));
            return result;
        }
        if (!result.differences.isEmpty()) {
            result.verdict = CodeVerdict::StoredDiffers;
            result.headline = QStringLiteral("真实，但存档已改动");
            result.details =
                QStringLiteral("签名真实，但存档中的收据与打印时不同：%1。\n\n打印时：\n%2\n\n现在存档：\n%3")
                    .arg(result.differences.join(QStringLiteral("、")), describe(*code), describe(*stored));
            return result;
        }
        result.verdict = CodeVerdict::Genuine;
        result.headline = QStringLiteral("真实收据");
        result.details = QStringLiteral("签名真实，与存档中的收据一致。\n\n") + describe(*code);
    } catch (const AppError& e) {
        // The result is reset so that no verdict or partial details from before the failure
        // remain; only the receipt number is put back.
        result = CodeCheckResult();
        result.verdict = CodeVerdict::DatabaseFailure;
        result.headline = kCannotCheck;
        result.details = QStringLiteral("读取数据库失败，未能验证：%1").arg(e.message());
        result.receiptNO = code->receiptNO;
    }
    return result;
}

QString SignedReceiptCode(const QString& receiptNO)
{
    const std::optional<ReceiptCode> stored = storedFields(receiptNO);
    if (!stored)
        throw AppError(QStringLiteral("收据“%1”已不存在，可能已被删除。").arg(receiptNO));
    ReceiptCode code = *stored;
    // The key id and signature are set last, over the bytes of the stored fields, so the code
    // carries what the database holds at this moment.
    const ReceiptSigner signer = ReceiptSigner::forThisComputer();
    code.keyId = signer.keyId();
    code.signature = signer.sign(code.signedBytes());
    return code.text();
}

int VerdictExitCode(CodeVerdict verdict)
{
    // No verdict maps to 2; a value outside the enum falls back to 1, as a database failure does.
    switch (verdict) {
    case CodeVerdict::Genuine:
        return 0;
    case CodeVerdict::DatabaseFailure:
        return 1;
    case CodeVerdict::StoredDiffers:
        return 3;
    case CodeVerdict::StoredDeleted:
        return 4;
    case CodeVerdict::BadSignature:
        return 5;
    case CodeVerdict::UnknownKey:
        return 6;
    case CodeVerdict::Unreadable:
        return 7;
    case CodeVerdict::StoredVoid:
        return 8;
    }
    return 1;
}

namespace {

/// How much an answer weighs when a file holds several receipts: the worst one is the file's.
int weight(CodeVerdict verdict)
{
    // This order differs from the exit codes: a failed database read outweighs everything, and a
    // bad signature outweighs an unknown key.
    switch (verdict) {
    case CodeVerdict::Genuine:
        return 0;
    case CodeVerdict::StoredDiffers:
        return 1;
    case CodeVerdict::StoredDeleted:
        return 2;
    case CodeVerdict::StoredVoid:
        return 3;
    case CodeVerdict::UnknownKey:
        return 4;
    case CodeVerdict::Unreadable:
        return 5;
    case CodeVerdict::BadSignature:
        return 6;
    case CodeVerdict::DatabaseFailure:
        return 7;
    }
    return 7;
}

} // namespace

CodeCheckResult CheckReceiptPdf(const QString& path)
{
    CodeCheckResult result;
    QFile file(path);
    // A file that cannot be opened is reported as a failure to check, with the database-failure
    // verdict.
    if (!file.open(QIODevice::ReadOnly)) {
        result.verdict = CodeVerdict::DatabaseFailure;
        result.headline = kCannotCheck;
        result.details = QStringLiteral("无法读取文件“%1”：%2").arg(path, file.errorString());
        return result;
    }
    const report::PdfSignature::Check signature = report::PdfSignature::check(file.readAll());
    switch (signature.state) {
    case report::PdfSignature::State::Valid:
        break;
    case report::PdfSignature::State::Altered:
    // A change to the signed bytes, or anything added after signing, makes the whole file
    // untrusted without looking at its receipts.
    case report::PdfSignature::State::ChangedAfterSigning:
        result.verdict = CodeVerdict::BadSignature;
        result.headline = kBadSignature;
        result.details = signature.details + QStringLiteral("\n文件中的收据不可信。");
        return result;
    case report::PdfSignature::State::Unsigned:
    case report::PdfSignature::State::Unreadable:
        result.verdict = CodeVerdict::Unreadable;
        result.headline = kUnreadable;
        result.details = signature.details;
        return result;
    }
    // The fingerprint comes from the same function knownFingerprints uses, so the string
    // comparison below compares like with like.
    const QString fingerprint = report::PdfSignature::fingerprint(signature.signerCertificate);
    const QString signer =
        QStringLiteral("签名人：%1\n证书指纹（SHA-256）：%2\n签名时间：%3")
            .arg(signature.signerName, fingerprint,
                 signature.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    QStringList known;
    try {
        known = PdfCertificate::knownFingerprints();
    } catch (const AppError& e) {
        result.verdict = CodeVerdict::DatabaseFailure;
        result.headline = kCannotCheck;
        result.details = QStringLiteral("无法读取本机的签名证书：%1").arg(e.message());
        return result;
    }
    // A valid signature by a certificate this installation never held is not accepted as its own.
    if (!known.contains(fingerprint)) {
        result.verdict = CodeVerdict::UnknownKey;
        result.headline = QStringLiteral("未知证书");
        result.details = QStringLiteral("文件的签名完好，但签名证书不是本机（或导入的单位证书）的："
                                        "这个文件不是由本程序签发的，无法确认其中的收据。\n\n") +
                         signer;
        return result;
    }
    if (signature.receiptCodes.isEmpty()) {
        result.verdict = CodeVerdict::Unreadable;
        result.headline = kUnreadable;
        result.details = QStringLiteral("签名完好，但文件中没有收据的信息。\n\n") + signer;
        return result;
    }
    // Each receipt the file holds is checked as its printed code would be; the worst answer is the file's.
    QStringList lines;
    CodeCheckResult worst;
    worst.verdict = CodeVerdict::Genuine;
    for (const QString& code : signature.receiptCodes) {
        const CodeCheckResult one = CheckReceiptCode(code);
        lines.append(QStringLiteral("收据 %1：%2").arg(one.receiptNO, one.headline));
        // The first result is always taken, and after that only a strictly heavier one replaces
        // it, so ties keep the earliest: Genuine, StoredVoid (3), StoredDeleted (2) gives
        // StoredVoid.
        if (lines.size() == 1 || weight(one.verdict) > weight(worst.verdict))
            worst = one;
    }
    result = worst;
    // A single receipt shows its details after the signer; several receipts add a per-receipt list
    // before the worst one's details.
    if (signature.receiptCodes.size() == 1)
        result.details = signer + QStringLiteral("\n\n") + worst.details;
    else
        result.details = signer + QStringLiteral("\n\n文件中有 %1 张收据：\n").arg(lines.size()) +
                         lines.join(QLatin1Char('\n')) + QStringLiteral("\n\n") + worst.details;
    return result;
}
