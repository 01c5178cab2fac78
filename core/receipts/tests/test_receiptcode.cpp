/*
 * Tests the signed receipt code, which is printed as a QR code and checked later, from signing
 * through printing, scanning and checking. Each case builds its own TestEnvironment, inserts a
 * receipt, and gets the code from SignedReceiptCode or by printing and scanning it. It then passes
 * the genuine, altered or arbitrary text to CheckReceiptCode and compares the verdict, headline
 * and details. The code text has eight '|'-separated fields: layout, number, date, paying unit,
 * total, line count, key id and signature. The key id in field 6 picks the public key stored in
 * tb_SignKey, and that key checks the signature.
 */
#include "core/common/Decimal.h"
#include "core/receipts/ReceiptCode.h"
#include "core/receipts/ReceiptCodeCheck.h"
#include "core/receipts/ReceiptReport.h"
#include "core/receipts/ReceiptSigner.h"
#include "core/receipts/tests/ReceiptFixture.h"
#include "core/report/QrSymbol.h"
#include "core/report/ReportPainter.h"
#include "core/settings/AppPaths.h"
#include "core/storage/Database.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <ZXing/ReadBarcode.h>
#include <sodium.h>

namespace {

// Print template that carries the code; the template in damagedKeyFileIsRefusedAndNothingPrints
// has no code and needs no key.
const QString kCodeTemplate = QStringLiteral("A4纸张（防伪二维码）");
const QString kNumber = QStringLiteral("SJ20260305001");

/// Prints the receipt on the code template to a PDF file, renders its first page at 300 dpi with
/// poppler and reads the QR code from the picture with ZXing: nothing of our own reads it back.
QString printAndScan(const QString& receiptNO)
{
    // Every failure path returns an empty string, so the caller's QCOMPARE against the signed text
    // fails, and the warning says which stage broke.
    const ReceiptReport r = PrepareReceiptReport(kCodeTemplate, receiptNO);
    if (!r.ok() || r.prepared.pages.isEmpty()) {
        qWarning("prepare failed: %s", qPrintable(r.error));
        return {};
    }
    // The directory and the PDF and image files in it are removed when the function returns.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("receipt.pdf"));
    QString error;
    if (!report::ReportPainter::writePdf(r.prepared, pdf, &error)) {
        qWarning("pdf failed: %s", qPrintable(error));
        return {};
    }
    QProcess render;
    // Renders only page 1 in gray at 300 dpi. With -singlefile, pdftoppm adds no page-number
    // suffix, so a gray render is written to "page.pgm".
    render.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"), QStringLiteral("-f"),
                  QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                  QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("page"))});
    // A timeout of -1 waits with no limit. A missing program or a non-zero exit is treated as
    // failure.
    if (!render.waitForFinished(-1) || render.exitCode() != 0) {
        qWarning("pdftoppm failed: %s", render.readAllStandardError().constData());
        return {};
    }
    QImage page(dir.filePath(QStringLiteral("page.pgm")));
    // ZXing's Lum format needs one byte per pixel. bytesPerLine is passed as the row stride
    // because Qt may pad each row beyond its width.
    page = page.convertToFormat(QImage::Format_Grayscale8);
    // Setting this variable keeps the rendered page, plus a .txt beside it with the decoded
    // format, error-correction level, UTF-8 byte count and text, so a failing scan can be
    // inspected.
    if (const QByteArray keep = qgetenv("RECEIPTS_CODE_PAGE_IMAGE"); !keep.isEmpty())
        page.save(QString::fromLocal8Bit(keep));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    const ZXing::Result result = ZXing::ReadBarcode(
        {page.constBits(), page.width(), page.height(), ZXing::ImageFormat::Lum, int(page.bytesPerLine())},
        hints);
    // An empty result means ZXing found no readable QR code on the page.
    if (!result.isValid())
        return {};
    const QString text = QString::fromStdString(result.text());
    if (const QByteArray keep = qgetenv("RECEIPTS_CODE_PAGE_IMAGE"); !keep.isEmpty()) {
        QFile decoded(QString::fromLocal8Bit(keep) + QStringLiteral(".txt"));
        if (decoded.open(QIODevice::WriteOnly))
            decoded.write(QStringLiteral("ZXing: %1, error correction %2, %3 bytes\n%4\n")
                              .arg(QString::fromLatin1(ZXing::ToString(result.format())),
                                   QString::fromStdString(result.ecLevel()))
                              .arg(text.toUtf8().size())
                              .arg(text)
                              .toUtf8());
    }
    return text;
}

// Replaces one field by index without re-escaping, so tests can put raw or malformed values in any
// field. This works because escapes keep literal '|' out of the fields, so the indexes stay fixed
// at 0 to 7.
QString withField(const QString& code, int field, const QString& value)
{
    QStringList parts = code.split(QLatin1Char('|'));
    parts[field] = value;
    return parts.join(QLatin1Char('|'));
}

/// A code for the stored receipt signed with a key pair that no database has seen.
QString signedWithStrangerKey(const QString& genuine)
{
    // A negative return means libsodium could not be initialised, and no key pair can be made.
    if (sodium_init() < 0)
        return {};
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(publicKey, secretKey);
    QString why;
    QByteArray signedPart;
    std::optional<ReceiptCode> code = ReceiptCode::parse(genuine, &why, &signedPart);
    // The key id is replaced before signedBytes() is taken, so whatever part of the id goes into
    // the signed text is the stranger's.
    code->keyId =
        ReceiptSigner::keyIdOf(QByteArray(reinterpret_cast<const char*>(publicKey), sizeof publicKey));
    const QByteArray message = code->signedBytes();
    // The buffer is sized to crypto_sign_BYTES, which is 64, and crypto_sign_detached fills it in
    // place. Unpadded base64 turns 64 bytes into 86 characters, the signature length the tests
    // build.
    code->signature = QByteArray(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(code->signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(message.constData()), quint64(message.size()),
                         secretKey);
    return code->text();
}

} // namespace

// Each private slot is a Qt Test case. A slot ending in _data supplies the rows for the slot of
// the same name without the suffix.
class TestReceiptCode : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void printedCodeScansToTheSignedTextAndChecksGenuine()
    {
        TestEnvironment env;
        InsertReceipt(env, kNumber, 3);
        const QString scanned = printAndScan(kNumber);
        // Comparing with SignedReceiptCode proves the printed QR code holds exactly the text the
        // signer makes, not a reformatted copy.
        QCOMPARE(scanned, SignedReceiptCode(kNumber));
        QVERIFY(scanned.startsWith(QStringLiteral("SJ1|SJ20260305001|20260305|澄川贸易公司|18.00|3|")));
        // Small enough for modules of 0.4 mm in a 20 mm code.
        QCOMPARE(report::QrSymbol::encode(scanned).size(), 49);
        const CodeCheckResult check = CheckReceiptCode(scanned);
        QCOMPARE(check.verdict, CodeVerdict::Genuine);
        QCOMPARE(check.headline, QStringLiteral("真实收据"));
        // A check reports through its result and must open no dialog.
        QVERIFY(env.dialogs.shown.isEmpty());
    }

    /// Forty lines, a long paying unit with the separator and escapes in it: still one code that
    /// scans from the page.
    void largestReceiptStillScans()
    {
        TestEnvironment env;
        // Both '|' and '%' in the receipt number must be escaped, or the field count and the
        // escape decoding would break.
        InsertReceipt(env, QStringLiteral("A|100%"), 40);
        // The paying unit is changed after insertion so that the signed text has to escape both
        // characters inside a long multibyte value.
        env.exec("update tb_ReceiptMain set PayUnit = '澄川市第一人民医院后勤保障处|物资科 100%' where "
                 "ReceiptNO = 'A|100%'");
        const QString scanned = printAndScan(QStringLiteral("A|100%"));
        QCOMPARE(scanned, SignedReceiptCode(QStringLiteral("A|100%")));
        const CodeCheckResult check = CheckReceiptCode(scanned);
        QCOMPARE(check.verdict, CodeVerdict::Genuine);
        // The details show the unit unescaped, as it is stored.
        QVERIFY(check.details.contains(QStringLiteral("澄川市第一人民医院后勤保障处|物资科 100%")));
    }

    void keyIsMadeOnceOwnerOnlyAndRecordedInTheDatabase()
    {
        TestEnvironment env;
        InsertReceipt(env, kNumber, 1);
        const QString path = ReceiptSigner::keyFilePath();
        // No key exists before the first signing, so the first SignedReceiptCode call has to
        // create one.
        QVERIFY(!QFile::exists(path));
        const QString first = SignedReceiptCode(kNumber);
        QVERIFY(QFile::exists(path));
        // ReadUser and WriteUser are masked out because they mirror the owner bits when the test
        // user owns the file. What remains must be owner read and write only, with no group, other
        // or execute bits.
        QCOMPARE(QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);
        // No file matching "*.new-*" may be left in the data folder after the key is written.
        QCOMPARE(QDir(env.dataFolder()).entryList({QStringLiteral("*.new-*")}, QDir::Files), QStringList());
        // A second signing gives the same text, so the existing key is reused and no new one is
        // made.
        QCOMPARE(SignedReceiptCode(kNumber), first);
        const QString keyId = first.split(QLatin1Char('|')).at(6);
        QCOMPARE(env.scalar("select count(*) from tb_SignKey"), QStringLiteral("1"));
        QCOMPARE(env.scalar("select KeyID from tb_SignKey"), keyId);
        // The secret never reaches the database: only the 32-byte public key is stored.
        QCOMPARE(QByteArray::fromBase64(env.scalar("select PublicKey from tb_SignKey").toLatin1()).size(),
                 32);
    }

    void lostKeyFileGivesNewKeyAndOldCodesStayGenuine()
    {
        TestEnvironment env;
        // Two lines are enough here; this case only checks key handling, not totals.
        InsertReceipt(env, kNumber, 2);
        const QString before = SignedReceiptCode(kNumber);
        QVERIFY(QFile::remove(ReceiptSigner::keyFilePath()));
        // With the file gone, signing makes a new key with a new id and adds a second tb_SignKey
        // row. The old public key stays in the table, so both codes check as genuine.
        const QString after = SignedReceiptCode(kNumber);
        QVERIFY(after.split(QLatin1Char('|')).at(6) != before.split(QLatin1Char('|')).at(6));
        QCOMPARE(env.scalar("select count(*) from tb_SignKey"), QStringLiteral("2"));
        QCOMPARE(CheckReceiptCode(before).verdict, CodeVerdict::Genuine);
        QCOMPARE(CheckReceiptCode(after).verdict, CodeVerdict::Genuine);
    }

    void damagedKeyFileIsRefusedAndNothingPrints()
    {
        TestEnvironment env;
        InsertReceipt(env, kNumber, 1);
        QFile key(ReceiptSigner::keyFilePath());
        QVERIFY(key.open(QIODevice::WriteOnly));
        // Any file content that is not a key counts as damaged. The key is neither replaced nor
        // recorded, which is why tb_SignKey stays empty afterwards.
        key.write("not a key\n");
        key.close();
        const ReceiptReport r = PrepareReceiptReport(kCodeTemplate, kNumber);
        QVERIFY(!r.ok());
        QVERIFY(r.prepared.pages.isEmpty());
        QVERIFY2(r.error.contains(QStringLiteral("已损坏")), qPrintable(r.error));
        // Templates without a code print as before and make no key.
        QVERIFY(PrepareReceiptReport(QStringLiteral("二等分（固定行数）"), kNumber).ok());
        QCOMPARE(env.scalar("select count(*) from tb_SignKey"), QStringLiteral("0"));
    }

    void changedCodes_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<CodeVerdict>("verdict");
        // Field 4 is the total, printed with two decimals. Raising or lowering it keeps the code
        // readable but breaks the signature.
        QTest::newRow("total raised") << 4 << "78.00" << CodeVerdict::BadSignature;
        QTest::newRow("total lowered") << 4 << "1.00" << CodeVerdict::BadSignature;
        QTest::newRow("number") << 1 << "SJ20260305002" << CodeVerdict::BadSignature;
        // The signature covers the exact characters, so a change in letter case alone is enough to
        // fail.
        QTest::newRow("number letter case") << 1 << "sj20260305001" << CodeVerdict::BadSignature;
        QTest::newRow("date") << 2 << "20260306" << CodeVerdict::BadSignature;
        QTest::newRow("paying unit") << 3 << "别的公司" << CodeVerdict::BadSignature;
        QTest::newRow("line count") << 5 << "4" << CodeVerdict::BadSignature;
        // Eighty-six 'A's are valid unpadded base64 for 64 zero bytes, so the code parses but its
        // signature does not verify.
        QTest::newRow("signature of another text")
            << 7 << QString(86, QLatin1Char('A')) << CodeVerdict::BadSignature;
        // A well-formed key id that matches no row in tb_SignKey gives UnknownKey rather than
        // BadSignature.
        QTest::newRow("key id nobody has") << 6 << "01234567" << CodeVerdict::UnknownKey;
        // Shape errors make the text Unreadable before any key lookup: an unknown layout, 31
        // February, a total without two decimals, a bad base64 character, base64 padding, or '%'
        // without a complete escape after it.
        QTest::newRow("layout version") << 0 << "SJ2" << CodeVerdict::Unreadable;
        QTest::newRow("impossible date") << 2 << "20260231" << CodeVerdict::Unreadable;
        QTest::newRow("total not an amount") << 4 << "18" << CodeVerdict::Unreadable;
        QTest::newRow("signature not base64")
            << 7 << QString(85, QLatin1Char('A')) + QLatin1Char('*') << CodeVerdict::Unreadable;
        QTest::newRow("signature padded")
            << 7 << QString(84, QLatin1Char('A')) + QStringLiteral("==") << CodeVerdict::Unreadable;
        QTest::newRow("bad escape") << 3 << "澄川%4" << CodeVerdict::Unreadable;
    }
    void changedCodes()
    {
        QFETCH(int, field);
        QFETCH(QString, value);
        QFETCH(CodeVerdict, verdict);
        TestEnvironment env;
        InsertReceipt(env, kNumber, 3);
        // The code is signed first and then altered, so every row starts from a genuine code for a
        // stored receipt.
        const CodeCheckResult check = CheckReceiptCode(withField(SignedReceiptCode(kNumber), field, value));
        QCOMPARE(check.verdict, verdict);
        // Every verdict, including failures, must come with a non-empty headline and details.
        QVERIFY(!check.headline.isEmpty());
        QVERIFY(!check.details.isEmpty());
    }

    void hostileTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<CodeVerdict>("verdict");
        // The tail fills fields 2 to 7 with well-formed values, so each row tests only what comes
        // before it. No receipt is inserted, and key id 01234567 is not in tb_SignKey.
        const QString tail = QStringLiteral("|20260305|x|1.00|1|01234567|") + QString(86, QLatin1Char('A'));
        QTest::newRow("empty") << QString() << CodeVerdict::Unreadable;
        QTest::newRow("blanks") << QStringLiteral(" \t ") << CodeVerdict::Unreadable;
        // Very long input must return Unreadable. A 5000-character number in an otherwise
        // well-formed code is also refused.
        QTest::newRow("very long") << QString(200000, QLatin1Char('|')) << CodeVerdict::Unreadable;
        QTest::newRow("long genuine-looking")
            << QStringLiteral("SJ1|") + QString(5000, QChar(0x6f84)) + tail << CodeVerdict::Unreadable;
        // Control characters, NUL and terminal escape sequences in a field make the whole text
        // Unreadable.
        QTest::newRow("control character") << QStringLiteral("SJ1|A\x01") + tail << CodeVerdict::Unreadable;
        QTest::newRow("nul inside") << QStringLiteral("SJ1|A") + QChar(0) + tail << CodeVerdict::Unreadable;
        QTest::newRow("escape character") << QStringLiteral("SJ1|A\x1b[2J") + tail << CodeVerdict::Unreadable;
        QTest::newRow("only separators") << QStringLiteral("|||||||") << CodeVerdict::Unreadable;
        QTest::newRow("a web address")
            << QStringLiteral("https://example.com/?a=1|2") << CodeVerdict::Unreadable;
        QTest::newRow("invalid base64")
            << QStringLiteral("SJ1|A|20260305|x|1.00|1|01234567|!!!!") << CodeVerdict::Unreadable;
        // Quotes in the number are kept as ordinary data. Parsing succeeds and the check stops
        // only at the unknown key.
        QTest::newRow("quote in the number")
            << QStringLiteral("SJ1|A' or '1'='1") + tail << CodeVerdict::UnknownKey;
        // A lone surrogate passes parsing and gets as far as the key lookup.
        QTest::newRow("lone surrogate")
            << QStringLiteral("SJ1|") + QChar(0xd800) + tail << CodeVerdict::UnknownKey;
    }
    void hostileTexts()
    {
        QFETCH(QString, text);
        QFETCH(CodeVerdict, verdict);
        TestEnvironment env;
        const CodeCheckResult check = CheckReceiptCode(text);
        QCOMPARE(check.verdict, verdict);
        QVERIFY(!check.details.isEmpty());
        QVERIFY(env.dialogs.shown.isEmpty());
    }

    void truncatedCodes_data()
    {
        QTest::addColumn<int>("cut");
        // The signature is the last 86 characters. Cutting 1, 2, 43 or 86 shortens or empties it,
        // cutting 87 also removes the separator so only seven fields remain, and cutting 100 or
        // 120 reaches into earlier fields. Every row must be Unreadable.
        for (int cut : {1, 2, 43, 86, 87, 100, 120})
            QTest::addRow("%d characters cut", cut) << cut;
    }
    void truncatedCodes()
    {
        QFETCH(int, cut);
        TestEnvironment env;
        InsertReceipt(env, kNumber, 3);
        const QString code = SignedReceiptCode(kNumber);
        QCOMPARE(CheckReceiptCode(code.left(code.size() - cut)).verdict, CodeVerdict::Unreadable);
    }

    void storedReceiptChangedSinceItWasPrinted_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("fields");
        // Each row lists the field labels expected in check.differences after the stored receipt
        // changes.
        QTest::newRow("total") << "update tb_ReceiptMain set TotalMoney = 700" << QStringList{"金额"};
        QTest::newRow("date") << "update tb_ReceiptMain set ReceiptDate = '2026-03-06 14:07:09'"
                              << QStringList{"日期"};
        // The code stores the date without the time, so changing only the time of day leaves the
        // receipt Genuine with no differences.
        QTest::newRow("time only") << "update tb_ReceiptMain set ReceiptDate = '2026-03-05 08:00:00'"
                                   << QStringList();
        // A total of 18.001 still reads 18.00 at two decimals, so only the paying unit is
        // reported.
        QTest::newRow("paying unit and total")
            << "update tb_ReceiptMain set PayUnit = '别的公司', TotalMoney = 18.001"
            << QStringList{"交款单位"};
        QTest::newRow("a line deleted")
            << "delete from tb_ReceiptDetail where \"index\" = 3" << QStringList{"明细行数"};
    }
    void storedReceiptChangedSinceItWasPrinted()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, fields);
        TestEnvironment env;
        InsertReceipt(env, kNumber, 3);
        const QString code = SignedReceiptCode(kNumber);
        env.exec(change);
        const CodeCheckResult check = CheckReceiptCode(code);
        QCOMPARE(check.differences, fields);
        // An empty difference list must keep the verdict Genuine. Any difference turns it into
        // StoredDiffers.
        QCOMPARE(check.verdict, fields.isEmpty() ? CodeVerdict::Genuine : CodeVerdict::StoredDiffers);
        for (const QString& field : fields)
            QVERIFY(check.details.contains(field));
    }

    void deletedReceipt()
    {
        TestEnvironment env;
        InsertReceipt(env, kNumber, 3);
        const QString code = SignedReceiptCode(kNumber);
        // Detail rows are deleted before the main row, then the check has to report the missing
        // receipt by its number.
        env.exec("delete from tb_ReceiptDetail");
        env.exec("delete from tb_ReceiptMain");
        const CodeCheckResult check = CheckReceiptCode(code);
        QCOMPARE(check.verdict, CodeVerdict::StoredDeleted);
        QVERIFY(check.details.contains(kNumber));
    }

    /// A voided receipt's code says so, with who, when and why, even when the total changed too.
    void voidedReceipt_data()
    {
        QTest::addColumn<QString>("alsoChange");
        QTest::addColumn<bool>("differs");
        QTest::newRow("voided only") << QString() << false;
        // Changing the total as well must not hide the void: StoredVoid takes precedence, and the
        // difference is named in the details.
        QTest::newRow("voided and its total changed")
            << QStringLiteral("update tb_ReceiptMain set TotalMoney = 1") << true;
    }
    void voidedReceipt()
    {
        QFETCH(QString, alsoChange);
        QFETCH(bool, differs);
        TestEnvironment env;
        InsertReceipt(env, kNumber, 3);
        const QString code = SignedReceiptCode(kNumber);
        env.exec("update tb_ReceiptMain set VoidTime = '2026-03-06 09:00:00', VoidUser = 'admin', "
                 "VoidReason = '开错'");
        if (!alsoChange.isEmpty())
            env.exec(alsoChange);
        const CodeCheckResult check = CheckReceiptCode(code);
        QCOMPARE(check.verdict, CodeVerdict::StoredVoid);
        QCOMPARE(check.headline, QStringLiteral("真实，但已作废"));
        QVERIFY2(check.details.contains(QStringLiteral("2026-03-06 09:00:00 由 admin 作废，原因：开错")),
                 qPrintable(check.details));
        QCOMPARE(check.details.contains(QStringLiteral("也不同：金额")), differs);
        // Command-line callers get exit code 8 for a voided receipt.
        QCOMPARE(VerdictExitCode(check.verdict), 8);
    }

    void codeFromAnotherDatabasesKey()
    {
        QString fromElsewhere;
        {
            // This block ends before env is created, so the other environment, with its own key
            // and database, is destroyed first.
            TestEnvironment other;
            InsertReceipt(other, kNumber, 3);
            fromElsewhere = SignedReceiptCode(kNumber);
        }
        TestEnvironment env;
        InsertReceipt(env, kNumber, 3);
        // The same receipt signed with a key from another database gives UnknownKey. It is not a
        // signature failure.
        QCOMPARE(CheckReceiptCode(fromElsewhere).verdict, CodeVerdict::UnknownKey);
        const QString genuine = SignedReceiptCode(kNumber);
        QCOMPARE(CheckReceiptCode(signedWithStrangerKey(genuine)).verdict, CodeVerdict::UnknownKey);
        // The genuine code still checks after the failed lookups, so checking unknown codes adds
        // no keys.
        QCOMPARE(CheckReceiptCode(genuine).verdict, CodeVerdict::Genuine);
    }

    /// A signature checks against the key its id names: a stranger's signature under our id fails.
    void strangerSignatureUnderOurKeyId()
    {
        TestEnvironment env;
        InsertReceipt(env, kNumber, 3);
        const QString genuine = SignedReceiptCode(kNumber);
        const QString stranger = signedWithStrangerKey(genuine);
        // Only field 6 is put back to our key id. The stranger's signature covers text made with
        // the stranger's id, so it cannot verify against our key.
        const QString forged = withField(stranger, 6, genuine.split(QLatin1Char('|')).at(6));
        QCOMPARE(CheckReceiptCode(forged).verdict, CodeVerdict::BadSignature);
    }

    void databaseWithoutTheKeyTableIsUpgraded()
    {
        TestEnvironment env;
        env.exec("drop table tb_SignKey");
        // Closing every connection makes the next open inspect the structure again. An empty
        // problem string means the missing table is accepted and recreated, not reported.
        Database::closeAll();
        if (!env.usesServer())
            QCOMPARE(Database::structureProblem(AppPaths::databasePath()), QString());
        else
            QCOMPARE(Database::serverProblem(), QString());
        InsertReceipt(env, kNumber, 1);
        // Each pass signs, checks and closes, so the second pass reopens a database that already
        // has the table and must still have exactly one key row.
        for (int open = 0; open < 2; ++open) { // a second opening changes nothing
            const QString code = SignedReceiptCode(kNumber);
            QCOMPARE(CheckReceiptCode(code).verdict, CodeVerdict::Genuine);
            QCOMPARE(env.scalar("select count(*) from tb_SignKey"), QStringLiteral("1"));
            Database::closeAll();
        }
    }

    void checkFailsWhenTheKeysCannotBeRead()
    {
        TestEnvironment env;
        InsertReceipt(env, kNumber, 1);
        const QString code = SignedReceiptCode(kNumber);
        // With the key table gone, the check must report DatabaseFailure, never Genuine, and
        // command-line callers get exit code 1.
        env.exec("alter table tb_SignKey rename to tb_SignKeyGone");
        const CodeCheckResult check = CheckReceiptCode(code);
        QCOMPARE(check.verdict, CodeVerdict::DatabaseFailure);
        QVERIFY(check.verdict != CodeVerdict::Genuine);
        QCOMPARE(VerdictExitCode(check.verdict), 1);
    }

    void fieldsWithSeparatorsRoundTrip()
    {
        // No TestEnvironment is needed: this case only writes and parses text.
        ReceiptCode code;
        code.receiptNO = QStringLiteral("A|1%2");
        code.date = QDate(2026, 12, 31);
        // The unit holds the separator, '%' and CR LF, which all have to pass through escaping
        // unchanged.
        code.payUnit = QStringLiteral("甲|乙\r\n丙%");
        // A negative total is written as text, and the parsed value must give back the same
        // string.
        code.totalMoney = QStringLiteral("-5.00");
        code.lineCount = 40;
        code.keyId = QStringLiteral("00ff00ff");
        // Bytes of 0xfb encode to base64 made only of '+', '/', 'v' and '7', so the parser must
        // accept both non-alphanumeric base64 characters.
        code.signature = QByteArray(64, '\xfb');
        QString why;
        QByteArray signedPart;
        const std::optional<ReceiptCode> read =
            ReceiptCode::parse(code.text() + QStringLiteral("\r\n"), &why, &signedPart);
        QVERIFY2(read.has_value(), qPrintable(why));
        QCOMPARE(read->receiptNO, code.receiptNO);
        QCOMPARE(read->payUnit, code.payUnit);
        QCOMPARE(read->date, code.date);
        QCOMPARE(read->totalMoney, code.totalMoney);
        QCOMPARE(read->lineCount, 40);
        QCOMPARE(read->signature, code.signature);
        // parse also returns the exact signed portion of the input, and it must equal what
        // signedBytes() builds from the fields.
        QCOMPARE(signedPart, code.signedBytes());
    }
};

RECEIPTS_PAINTING_TEST_MAIN(TestReceiptCode)
#include "test_receiptcode.moc"
