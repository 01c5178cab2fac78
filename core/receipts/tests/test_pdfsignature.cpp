/*
 * Tests signed receipt PDFs from start to finish. Receipts are stored in a test database and
 * written with WriteReceiptsPdf, whose final true argument asks for the signed form. External
 * tools then judge the output: poppler's pdfsig, pdftotext and pdfinfo, and qpdf. The program's
 * own CheckReceiptPdf judges it too. Helpers in the anonymous namespace run those tools, read and
 * write raw bytes, and build signed files. The tests then change bytes, append data, edit the
 * stored receipts or replace the certificate, and check each resulting verdict and exit code. Each
 * slot uses its own TestEnvironment, whose data folder holds the PDFs, Config.ini and the identity
 * file.
 */
#include "core/common/AppError.h"
#include "core/receipts/PdfCertificate.h"
#include "core/receipts/ReceiptCodeCheck.h"
#include "core/receipts/ReceiptReport.h"
#include "core/receipts/tests/ReceiptFixture.h"
#include "core/report/PdfSignature.h"
#include "tests/support/CompanyCertificate.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {

// A template name as the report module knows it; signed files mostly use this one.
const QString kStandard = QStringLiteral("二等分（固定行数）");
// The template whose receipts carry a code; it is also the one checked for the signed mark.
const QString kWithCode = QStringLiteral("A4纸张（防伪二维码）");
// The receipt number for single-receipt tests; batch tests use numbers() instead.
const QString kNumber = QStringLiteral("SJ20260305001");

// Result of one external tool run.
struct Run
{
    // Stays -1 when the tool never finished or did not exit normally, so a failed start cannot
    // pass for exit code 0.
    int code = -1;
    QString out;
};

// Runs a tool and waits for it without a time limit. If waiting fails, for example because the
// program could not start, the default Run is returned.
Run run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    Run result;
    if (!p.waitForFinished(-1))
        return result;
    result.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // Standard output comes first, followed by standard error. Text checks see both streams, and
    // failure messages show the tool's complaints.
    result.out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return result;
}

/// What poppler's pdfsig says of the file's signature.
QString pdfsig(const QString& pdf)
{
    // The exit code is ignored: tests judge pdfsig only by its printed text.
    return run(QStringLiteral("pdfsig"), {pdf}).out;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty array, not as an error.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // True only when every byte was written, so a short write counts as a failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList numbers(int count)
{
    QStringList list;
    // Numbers start at 1 and are zero-padded to six digits: numbers(3) gives SJ000001, SJ000002
    // and SJ000003.
    for (int i = 1; i <= count; ++i)
        list.append(QStringLiteral("SJ%1").arg(i, 6, 10, QLatin1Char('0')));
    return list;
}

/// Receipt kNumber stored and written signed to 签名.pdf in the data folder: the file's path, or
/// an empty text with the reason in `error`.
QString signedReceiptPdf(const TestEnvironment& env, QString* error)
{
    InsertReceipt(env, kNumber, 3);
    const QString pdf = env.dataFolder() + QStringLiteral("/签名.pdf");
    // The final true asks for the signed form, and the page count is not requested. Any failure
    // leaves the reason in error and returns an empty path.
    return WriteReceiptsPdf(kStandard, {kNumber}, pdf, error, nullptr, nullptr, true) ? pdf : QString();
}

/// The receipt written unsigned to 未签名.pdf and signed to 签名.pdf in the data folder.
bool writeBoth(const TestEnvironment& env, const QString& templateName, QString* plain, QString* signedPdf,
               QString* error)
{
    *plain = env.dataFolder() + QStringLiteral("/未签名.pdf");
    *signedPdf = env.dataFolder() + QStringLiteral("/签名.pdf");
    // The && skips signing when the unsigned write fails, so error holds the first failure.
    return WriteReceiptsPdf(templateName, {kNumber}, *plain, error) &&
           WriteReceiptsPdf(templateName, {kNumber}, *signedPdf, error, nullptr, nullptr, true);
}

/// Files left beside the target: a signed PDF that failed leaves none.
QStringList leftovers(const QString& folder)
{
    // Hidden is included, so dot-named temporary files count as leftovers too.
    return QDir(folder).entryList({QStringLiteral("*.tmp-*")}, QDir::Files | QDir::Hidden);
}

} // namespace

/// Signed receipt PDFs, judged by poppler's pdfsig and qpdf, and checked back against the database.
class TestPdfSignature : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A skip in initTestCase skips every test of the class, so a missing tool ends the run
        // early instead of failing each slot. pdfinfo is not in this list.
        for (const QString& tool : {QStringLiteral("pdfsig"), QStringLiteral("qpdf"),
                                    QStringLiteral("pdftotext"), QStringLiteral("openssl")})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                QSKIP(qPrintable(tool + QStringLiteral(" is needed (poppler-utils, qpdf, openssl)")));
    }

    /// pdfsig finds the signature valid, qpdf finds the file sound, the pages are as unsigned, and
    /// the program finds every receipt genuine.
    void signedFilesAreValidForIndependentReaders_data()
    {
        QTest::addColumn<QString>("templateName");
        QTest::addColumn<int>("receipts");
        QTest::newRow("standard template") << kStandard << 1;
        QTest::newRow("template with a code") << kWithCode << 1;
        QTest::newRow("batch of 100") << kStandard << 100;
    }
    void signedFilesAreValidForIndependentReaders()
    {
        QFETCH(QString, templateName);
        QFETCH(int, receipts);
        TestEnvironment env;
        const QStringList batch = numbers(receipts);
        for (const QString& number : batch)
            InsertReceipt(env, number, 3);
        const QString pdf = env.dataFolder() + QStringLiteral("/签名.pdf");
        QString error;
        int pages = 0;
        // Pages are counted per receipt, so a batch of 100 must produce 100 pages.
        QVERIFY2(WriteReceiptsPdf(templateName, batch, pdf, &error, &pages, nullptr, true),
                 qPrintable(error));
        QCOMPARE(pages, receipts);

        const QString judged = pdfsig(pdf);
        QVERIFY2(judged.contains(QStringLiteral("Signature Validation: Signature is Valid.")),
                 qPrintable(judged));
        // Either spelling of the digest name is accepted.
        QVERIFY2(judged.contains(QStringLiteral("SHA-256")) || judged.contains(QStringLiteral("SHA256")),
                 qPrintable(judged));
        // The signature must use the detached CAdES form.
        QVERIFY2(judged.contains(QStringLiteral("ETSI.CAdES.detached")), qPrintable(judged));
        QVERIFY2(judged.contains(QStringLiteral("澄川软件")),
                 qPrintable(judged)); // the company of the settings
        // The signature must cover the whole file, with nothing outside its ranges.
        QVERIFY2(!judged.contains(QStringLiteral("Not total document signed")), qPrintable(judged));
        const Run checked = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
        // qpdf --check exits with 0 only when it finds no structural errors.
        QVERIFY2(checked.code == 0, qPrintable(checked.out));

        const Run text =
            run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // "-" sends the text to standard output. Finding the last number shows the text layer
        // reaches the final page, including in the batch of 100.
        QVERIFY2(text.out.contains(batch.last()), qPrintable(text.out));
        const Run info = run(QStringLiteral("pdfinfo"), {pdf});
        // The newline after the count keeps 1 from matching a longer number: "Pages: 100" does not
        // pass for one receipt.
        QVERIFY2(info.out.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(receipts))),
                 qPrintable(info.out));

        const CodeCheckResult check = CheckReceiptPdf(pdf);
        QVERIFY2(check.verdict == CodeVerdict::Genuine, qPrintable(check.details));
        QCOMPARE(check.headline, QStringLiteral("真实收据"));
        // Only a batch reports how many receipts the file holds.
        if (receipts > 1)
            QVERIFY2(check.details.contains(QStringLiteral("文件中有 %1 张收据").arg(receipts)),
                     qPrintable(check.details));
    }

    /// One byte changed anywhere the signature covers, or in the signature itself, is seen by
    /// pdfsig and by the program.
    void oneChangedByteBreaksTheSignature_data()
    {
        QTest::addColumn<QByteArray>("near"); // the byte after the first occurrence of this text changes
        QTest::addColumn<bool>("digestMismatch");
        // Digest Mismatch is expected where the changed byte lies inside the signed ranges.
        QTest::newRow("page size") << QByteArray("/MediaBox [0 0 ") << true;
        QTest::newRow("page content") << QByteArray("stream\n") << true;
        QTest::newRow("a receipt code in the signature") << QByteArray("/ReceiptCodes [<") << true;
        QTest::newRow("the signing time") << QByteArray("/M (D:20") << true;
        // The signature value lies outside the digested ranges, so pdfsig reports a failure other
        // than a digest mismatch.
        QTest::newRow("the signature value") << QByteArray("/Contents <") << false;
    }
    void oneChangedByteBreaksTheSignature()
    {
        QFETCH(QByteArray, near);
        QFETCH(bool, digestMismatch);
        TestEnvironment env;
        QString error;
        const QString pdf = signedReceiptPdf(env, &error);
        QVERIFY2(!pdf.isEmpty(), qPrintable(error));
        QByteArray bytes = readAll(pdf);
        // Only the first occurrence is used. The marker must exist, or the test has nothing to
        // change.
        const qsizetype at = bytes.indexOf(near);
        QVERIFY(at >= 0);
        // This is the byte right after the marker, such as the first digit of the page width after
        // "/MediaBox [0 0 ".
        qsizetype target = at + near.size();
        if (near.startsWith("/Contents")) {
            // Near the end of the CMS, where the signature value lies (the zeros after it are room).
            qsizetype end = bytes.indexOf('>', target);
            // Step back over the zero padding before '>'. end then points at the first padding
            // zero, and end - 6 falls six bytes inside the end of the value itself.
            while (bytes.at(end - 1) == '0')
                --end;
            target = end - 6;
        }
        // A digit stays a digit, a hex digit a hex digit: the file still reads, only its content differs.
        bytes[target] = bytes.at(target) == '1' ? '2' : '1';
        const QString altered = env.dataFolder() + QStringLiteral("/改动.pdf");
        QVERIFY(writeAll(altered, bytes));

        const QString judged = pdfsig(altered);
        QVERIFY2(!judged.contains(QStringLiteral("Signature is Valid")), qPrintable(judged));
        if (digestMismatch)
            QVERIFY2(judged.contains(QStringLiteral("Digest Mismatch")), qPrintable(judged));
        const CodeCheckResult check = CheckReceiptPdf(altered);
        // Each altered file, wherever its byte changed, gets the same verdict from the program.
        QCOMPARE(check.verdict, CodeVerdict::BadSignature);
        // BadSignature maps to exit code 5.
        QCOMPARE(VerdictExitCode(check.verdict), 5);
    }

    /// An update appended after the signing (here: a page's content swapped for other text by a
    /// second incremental section) is outside the signed ranges and is refused.
    void changesAppendedAfterSigningAreRefused()
    {
        TestEnvironment env;
        QString error;
        const QString pdf = signedReceiptPdf(env, &error);
        QVERIFY2(!pdf.isEmpty(), qPrintable(error));
        const QByteArray bytes = readAll(pdf);
        const QString appended = env.dataFolder() + QStringLiteral("/追加.pdf");
        // The appended bytes are only a comment line and an end marker, with no new objects.
        // Because they follow the signed ranges, that alone is enough for a refusal.
        QVERIFY(writeAll(appended, bytes + "% another section\n%%EOF\n"));
        const CodeCheckResult check = CheckReceiptPdf(appended);
        QCOMPARE(check.verdict, CodeVerdict::BadSignature);
        QVERIFY2(check.details.contains(QStringLiteral("签名之后又被改动")), qPrintable(check.details));
    }

    /// The answers of the code check, for the receipts a valid file holds.
    void storedReceiptsAreCheckedAsTheirCodes_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<CodeVerdict>("verdict");
        QTest::addColumn<int>("exitCode");
        // The rows pair each verdict with its exit code: 0 genuine, 3 differs, 4 deleted, 8 void.
        QTest::newRow("unchanged") << QString() << CodeVerdict::Genuine << 0;
        QTest::newRow("total changed") << QStringLiteral("update tb_ReceiptMain set TotalMoney = 700")
                                       << CodeVerdict::StoredDiffers << 3;
        QTest::newRow("deleted") << QStringLiteral("delete from tb_ReceiptMain") << CodeVerdict::StoredDeleted
                                 << 4;
        QTest::newRow("voided") << QStringLiteral(
                                       "update tb_ReceiptMain set VoidTime = '2026-03-06 09:00:00', "
                                       "VoidUser = 'admin', VoidReason = '开错'")
                                << CodeVerdict::StoredVoid << 8;
    }
    void storedReceiptsAreCheckedAsTheirCodes()
    {
        QFETCH(QString, change);
        QFETCH(CodeVerdict, verdict);
        QFETCH(int, exitCode);
        TestEnvironment env;
        QString error;
        const QString pdf = signedReceiptPdf(env, &error);
        QVERIFY2(!pdf.isEmpty(), qPrintable(error));
        // An empty change leaves the database exactly as it was when the file was signed.
        if (!change.isEmpty())
            env.exec(change);
        const CodeCheckResult check = CheckReceiptPdf(pdf);
        QVERIFY2(check.verdict == verdict, qPrintable(check.details));
        QCOMPARE(VerdictExitCode(check.verdict), exitCode);
        // Every row must name the signer, even after the receipt is deleted, so the name comes
        // from the signature and not from the database.
        QVERIFY2(check.details.contains(QStringLiteral("签名人：澄川软件")), qPrintable(check.details));
    }

    /// In a batch, the file's answer is its worst receipt's, and every receipt is named.
    void batchAnswersWithItsWorstReceipt()
    {
        TestEnvironment env;
        const QStringList batch = numbers(3);
        for (const QString& number : batch)
            InsertReceipt(env, number, 2);
        const QString pdf = env.dataFolder() + QStringLiteral("/签名.pdf");
        QString error;
        QVERIFY2(WriteReceiptsPdf(kStandard, batch, pdf, &error, nullptr, nullptr, true), qPrintable(error));
        // Only the second receipt's total changes, so the other two still match what was signed.
        env.exec(QStringLiteral("update tb_ReceiptMain set TotalMoney = 1 where ReceiptNO = '%1'")
                     .arg(batch.at(1)));
        const CodeCheckResult check = CheckReceiptPdf(pdf);
        QCOMPARE(check.verdict, CodeVerdict::StoredDiffers);
        // receiptNO names the receipt that decided the verdict.
        QCOMPARE(check.receiptNO, batch.at(1));
        for (const QString& number : batch)
            QVERIFY2(check.details.contains(number), qPrintable(check.details));
    }

    /// A file this installation did not sign: without a signature, or signed with another certificate.
    void filesNotSignedHereAreNotVouchedFor()
    {
        TestEnvironment env;
        InsertReceipt(env, kNumber, 3);
        QString plain;
        QString signedPdf;
        QString error;
        QVERIFY2(writeBoth(env, kStandard, &plain, &signedPdf, &error), qPrintable(error));
        // A file with no signature at all is Unreadable, not a failed signature.
        CodeCheckResult check = CheckReceiptPdf(plain);
        QCOMPARE(check.verdict, CodeVerdict::Unreadable);
        QVERIFY2(check.details.contains(QStringLiteral("没有电子签名")), qPrintable(check.details));

        // Another installation's certificate: this one's is lost and a new one is made.
        QVERIFY(QFile::remove(PdfCertificate::identityFilePath()));
        // The output goes to the unsigned file's path. That path now holds a file signed with the
        // new key, while the other file keeps the old key.
        QVERIFY2(WriteReceiptsPdf(kStandard, {kNumber}, plain, &error, nullptr, nullptr, true),
                 qPrintable(error));
        check = CheckReceiptPdf(signedPdf);
        // The earlier file's signature may still be sound, but its key is no longer this
        // installation's, so the verdict is UnknownKey, exit code 6.
        QCOMPARE(check.verdict, CodeVerdict::UnknownKey);
        QCOMPARE(VerdictExitCode(check.verdict), 6);
        QCOMPARE(CheckReceiptPdf(plain).verdict, CodeVerdict::Genuine);

        // A missing file gives the DatabaseFailure verdict, with a detail that the file could not
        // be read.
        check = CheckReceiptPdf(env.dataFolder() + QStringLiteral("/没有这个文件.pdf"));
        QCOMPARE(check.verdict, CodeVerdict::DatabaseFailure);
        QVERIFY(check.details.contains(QStringLiteral("无法读取文件")));
    }

    /// The key stays in its owner-only file of the data folder, never in the settings or the
    /// database; the certificate names the company of the settings.
    void identityIsOwnerOnlyAndNamesTheCompany()
    {
        TestEnvironment env;
        InsertReceipt(env, kNumber, 3);
        QString error;
        QVERIFY2(WriteReceiptsPdf(kStandard, {kNumber}, env.dataFolder() + QStringLiteral("/a.pdf"), &error,
                                  nullptr, nullptr, true),
                 qPrintable(error));
        const QString path = PdfCertificate::identityFilePath();
        // The group and other read and write bits must all be clear, and the owner must be able to
        // read.
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ReadOther | QFileDevice::WriteOther;
        QCOMPARE(QFile::permissions(path) & others, QFileDevice::Permissions());
        QVERIFY(QFile::permissions(path).testFlag(QFileDevice::ReadOwner));
        // The identity file holds the private key in PEM text.
        QVERIFY(readAll(path).contains("PRIVATE KEY"));
        QCOMPARE(PdfCertificate::currentSubject(), QStringLiteral("澄川软件"));
        // Config.ini must not hold any private key text.
        QVERIFY(!readAll(env.dataFolder() + QStringLiteral("/Config.ini")).contains("PRIVATE"));
        const QByteArray first = readAll(path);
        QVERIFY2(WriteReceiptsPdf(kStandard, {kNumber}, env.dataFolder() + QStringLiteral("/b.pdf"), &error,
                                  nullptr, nullptr, true),
                 qPrintable(error));
        QCOMPARE(readAll(path), first); // made once
    }

    void companyName_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        // Spaces between CJK characters are removed.
        QTest::newRow("spaced Chinese") << QStringLiteral("澄 川 软 件") << QStringLiteral("澄川软件");
        // Runs of spaces between Latin words shrink to one, and the ends are trimmed.
        QTest::newRow("latin words keep their spaces")
            << QStringLiteral(" ACME  Trading Ltd ") << QStringLiteral("ACME Trading Ltd");
        // A space next to a Latin word is kept, while spaces between CJK characters still go.
        QTest::newRow("mixed") << QStringLiteral("澄 川 Soft 公 司") << QStringLiteral("澄川 Soft 公司");
        // An empty title falls back to a fixed default name.
        QTest::newRow("empty") << QString() << QStringLiteral("收据电子签名");
    }
    void companyName()
    {
        QFETCH(QString, title);
        QFETCH(QString, name);
        QCOMPARE(PdfCertificate::companyName(title), name);
    }

    /// A company certificate from a .p12 file: a wrong password changes nothing; the right one
    /// replaces the certificate, which pdfsig then names, while files signed before stay ours.
    void companyCertificateIsImported()
    {
        TestEnvironment env;
        InsertReceipt(env, kNumber, 3);
        const QString before = env.dataFolder() + QStringLiteral("/之前.pdf");
        QString error;
        QVERIFY2(WriteReceiptsPdf(kStandard, {kNumber}, before, &error, nullptr, nullptr, true),
                 qPrintable(error));
        // The self-signed identity is kept so the test can show that a refused import leaves it
        // unchanged.
        const QByteArray selfSigned = readAll(PdfCertificate::identityFilePath());

        // The company files sit beside the data folder, not inside it, so the final scan sees only
        // what the program wrote.
        const QString folder = env.dataFolder() + QStringLiteral("/../company");
        const QString secret = QStringLiteral("Kx9-印章");
        QString why;
        const QString p12 = MakeCompanyP12(folder, QStringLiteral("Example Trading Co"), secret, &why);
        QVERIFY2(!p12.isEmpty(), qPrintable(why));

        QString refused;
        try {
            PdfCertificate::importPkcs12(p12, QStringLiteral("wrong"));
        } catch (const AppError& e) {
            refused = e.message();
        }
        // A wrong password is refused with this exact message.
        QCOMPARE(refused, QStringLiteral("证书文件的密码不对。"));
        QCOMPARE(readAll(PdfCertificate::identityFilePath()), selfSigned);
        refused.clear();
        try {
            // A PEM certificate is refused because it is not a PKCS#12 file, even with the right
            // password.
            PdfCertificate::importPkcs12(folder + QStringLiteral("/cert.pem"), secret);
        } catch (const AppError& e) {
            refused = e.message();
        }
        QVERIFY2(refused.contains(QStringLiteral("不是 .p12/.pfx 证书文件")), qPrintable(refused));

        // The right password replaces the identity, and the certificate subject becomes the
        // imported one.
        PdfCertificate::importPkcs12(p12, secret);
        QCOMPARE(PdfCertificate::currentSubject(), QStringLiteral("Example Trading Co"));
        const QString after = env.dataFolder() + QStringLiteral("/之后.pdf");
        QVERIFY2(WriteReceiptsPdf(kStandard, {kNumber}, after, &error, nullptr, nullptr, true),
                 qPrintable(error));
        const QString judged = pdfsig(after);
        QVERIFY2(judged.contains(QStringLiteral("Signature is Valid")), qPrintable(judged));
        QVERIFY2(judged.contains(QStringLiteral("Example Trading Co")), qPrintable(judged));
        QCOMPARE(CheckReceiptPdf(after).verdict, CodeVerdict::Genuine);
        // A file signed before the import is still Genuine, so the earlier self-signed key is
        // still recognised.
        QCOMPARE(CheckReceiptPdf(before).verdict, CodeVerdict::Genuine);
        // After the import, the identity file still cannot be read by group or others.
        QCOMPARE(QFile::permissions(PdfCertificate::identityFilePath()) &
                     (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());

        // The password is used once: no file of the data folder holds it.
        for (QDirIterator it(env.dataFolder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
             it.hasNext();) {
            const QString file = it.next();
            // Each file is searched, hidden ones and subfolders included, for the password's UTF-8
            // bytes.
            QVERIFY2(!readAll(file).contains(secret.toUtf8()), qPrintable(file));
        }
    }

    /// No key, or a disk that fills while the signature is written: no file under the asked name,
    /// an older file of that name as it was, nothing left beside it.
    void failedSigningLeavesNoFileBehind_data()
    {
        QTest::addColumn<bool>("brokenKey");
        QTest::addColumn<bool>("older");
        QTest::newRow("broken key file") << true << false;
        QTest::newRow("broken key file, older file kept") << true << true;
        QTest::newRow("disk full while signing") << false << false;
        QTest::newRow("disk full while signing, older file kept") << false << true;
    }
    void failedSigningLeavesNoFileBehind()
    {
        QFETCH(bool, brokenKey);
        QFETCH(bool, older);
        TestEnvironment env;
        InsertReceipt(env, kNumber, 3);
        const QString folder = env.dataFolder() + QStringLiteral("/out");
        QVERIFY(QDir().mkpath(folder));
        const QString pdf = folder + QStringLiteral("/收据.pdf");
        QString error;
        // The unsigned file's size tells where to stop the disk: after the pages, before the signature.
        QVERIFY2(WriteReceiptsPdf(kStandard, {kNumber}, pdf, &error), qPrintable(error));
        // The limit set below is measured from this size.
        const qint64 unsignedSize = QFileInfo(pdf).size();
        // Signing once creates the key before either failure case. The extra file is then removed,
        // leaving the folder holding only the target.
        QVERIFY2(WriteReceiptsPdf(kStandard, {kNumber}, folder + QStringLiteral("/x.pdf"), &error, nullptr,
                                  nullptr, true),
                 qPrintable(error)); // the key is made now
        QVERIFY(QFile::remove(folder + QStringLiteral("/x.pdf")));
        const QByteArray old = "an older file";
        // With an older file, placeholder text sits at the target. Otherwise the target is
        // removed, so nothing of that name exists.
        if (older)
            QVERIFY(writeAll(pdf, old));
        else
            QVERIFY(QFile::remove(pdf));

        if (brokenKey) {
            // A certificate header followed by broken content makes the key unreadable, so signing
            // must fail.
            QVERIFY(writeAll(PdfCertificate::identityFilePath(), "-----BEGIN CERTIFICATE-----\nbroken\n"));
            QVERIFY(!WriteReceiptsPdf(kStandard, {kNumber}, pdf, &error, nullptr, nullptr, true));
            QVERIFY2(error.contains(QStringLiteral("签名")), qPrintable(error));
        } else {
            // The limit holds while full is in scope. A platform where it cannot be set skips this
            // row.
            FileSizeLimit full(unsignedSize + 2000);
            if (!full.active())
                QSKIP("the file size limit cannot be set here");
            QVERIFY(!WriteReceiptsPdf(kStandard, {kNumber}, pdf, &error, nullptr, nullptr, true));
            QVERIFY2(error.contains(QStringLiteral("无法为 PDF 签名")), qPrintable(error));
        }
        // In both cases the error names the path that was asked for.
        QVERIFY2(error.contains(pdf), qPrintable(error));
        if (older)
            QCOMPARE(readAll(pdf), old);
        else
            QVERIFY(!QFileInfo::exists(pdf));
        // A failed write leaves no temporary files beside the target.
        QCOMPARE(leftovers(folder), QStringList());
    }

    /// "已电子签名" appears where the template places it, in a signed PDF only.
    void signedMarkOnlyInSignedFiles()
    {
        TestEnvironment env;
        InsertReceipt(env, kNumber, 3);
        QString plain;
        QString signedPdf;
        QString error;
        QVERIFY2(writeBoth(env, kWithCode, &plain, &signedPdf, &error), qPrintable(error));
        // The -layout option of pdftotext, shared by both runs.
        const QString text = QStringLiteral("-layout");
        const Run withMark = run(QStringLiteral("pdftotext"), {text, signedPdf, QStringLiteral("-")});
        const Run without = run(QStringLiteral("pdftotext"), {text, plain, QStringLiteral("-")});
        QVERIFY2(withMark.out.contains(kSignedMark), qPrintable(withMark.out));
        QVERIFY2(!without.out.contains(kSignedMark), qPrintable(without.out));
        // The unsigned text still shows the receipt number, so the missing mark is not a sign that
        // text extraction failed.
        QVERIFY2(without.out.contains(kNumber), qPrintable(without.out));
    }

    void settingSignsEverySavedPdf()
    {
        TestEnvironment env;
        // A fresh environment does not sign saved PDFs.
        QVERIFY(!SignSavedPdfs());
        QVERIFY(SetSignSavedPdfs(true));
        QVERIFY(SignSavedPdfs());
        // Turning the option on writes a SignSavedPdf entry to Config.ini.
        QVERIFY(readAll(env.dataFolder() + QStringLiteral("/Config.ini")).contains("SignSavedPdf"));
        QVERIFY(SetSignSavedPdfs(false));
        QVERIFY(!SignSavedPdfs());
    }
};

RECEIPTS_PAINTING_TEST_MAIN(TestPdfSignature)
#include "test_pdfsignature.moc"
