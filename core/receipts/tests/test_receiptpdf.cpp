/*
 * Renders receipts stored through the shared fixture into PDF files with ReportPainter::writePdf,
 * then checks them with the poppler tools pdfinfo and pdftotext run as child processes. Each test
 * prepares a report with PrepareReceiptReport from a template name and a receipt number and writes
 * it into the environment's data folder. It then reads back the page count, the page size in
 * points and the page text. Text checks usually strip all whitespace first, because the tool's
 * layout mode spaces characters its own way.
 */
#include "core/receipts/ReceiptReport.h"
#include "core/receipts/tests/ReceiptFixture.h"
#include "core/report/ReportPainter.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <algorithm>

using namespace report;

namespace {

QString run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    // A wait over 30 s or a non-zero exit returns a marker holding the error output instead of
    // failing here, so the caller's contains check fails and prints that marker.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString pageText(const QString& pdf, int page)
{
    // Setting both -f and -l to the page extracts just that page; -layout keeps the printed
    // arrangement, and "-" sends the text to standard output.
    return run(QStringLiteral("pdftotext"),
               {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
                QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

} // namespace

/// The receipts as PDF files: real text in the receipt's font, pages of the template's paper.
class TestReceiptPdf : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Without both tools none of the checks could run, so every test of the class is skipped.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
            QSKIP("pdftotext and pdfinfo (poppler-utils) are needed");
    }

    void nineLinesOnTwoHalfSheets()
    {
        TestEnvironment env;
        // Nine lines on the half-sheet template with a fixed number of rows overflow onto a second
        // sheet.
        InsertReceipt(env, QStringLiteral("SJ20260305009"), 9);
        const ReceiptReport r =
            PrepareReceiptReport(QStringLiteral("二等分（固定行数）"), QStringLiteral("SJ20260305009"));
        QVERIFY2(r.ok(), qPrintable(r.error));
        const QString pdf = env.dataFolder() + QStringLiteral("/收据.pdf");
        QString error;
        QVERIFY2(ReportPainter::writePdf(r.prepared, pdf, &error), qPrintable(error));

        const QString info = run(QStringLiteral("pdfinfo"), {pdf});
        // The trailing \n keeps a count such as 20 from matching 2; for the size, 218 / 25.4 × 72
        // ≈ 617.95 pt and 130 / 25.4 × 72 ≈ 368.50 pt, so the pattern accepts 617 or 618 by 368 or
        // 369.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))), qPrintable(info));
        // 218 × 130 mm in points.
        QVERIFY2(info.contains(QRegularExpression(
                     QStringLiteral("Page size:\\s+61[78](\\.\\d+)? x 36[89](\\.\\d+)? pts"))),
                 qPrintable(info));

        const QString first = pageText(pdf, 1);
        const QString second = pageText(pdf, 2);
        QVERIFY2(first.contains(QStringLiteral("SJ20260305009")), qPrintable(first));
        for (int i = 1; i <= 8; ++i)
            QVERIFY2(first.contains(QStringLiteral("产品%1 规格A").arg(i, 2, 10, QLatin1Char('0'))),
                     qPrintable(first));
        QVERIFY(!first.contains(QStringLiteral("产品09")));
        // The amount in words, which is the receipt's total, is not on the first sheet.
        QVERIFY(!first.contains(QStringLiteral("壹佰叁拾伍元零角零分")));
        // The layout of the text output spaces the spaced-out headings its own way.
        const QString squeezed = QString(first).remove(QRegularExpression(QStringLiteral("\\s")));
        for (const QString& heading : {QStringLiteral("名称及规格"), QStringLiteral("金额"),
                                       QStringLiteral("收款收据"), QStringLiteral("百十万千百十元角分")})
            QVERIFY2(squeezed.contains(heading), qPrintable(heading));

        // The second sheet carries the ninth line, the total in words and in figures, and the
        // accountant.
        QVERIFY2(second.contains(QStringLiteral("产品09 规格A")), qPrintable(second));
        QVERIFY2(second.contains(QStringLiteral("壹佰叁拾伍元零角零分")), qPrintable(second));
        QVERIFY2(second.contains(QStringLiteral("￥135.00")), qPrintable(second));
        QVERIFY2(second.contains(QStringLiteral("会计：王会计")), qPrintable(second));
        // The second sheet carries the receipt's number and headings again.
        QVERIFY2(second.contains(QStringLiteral("SJ20260305009")), qPrintable(second));
    }

    /// Every standard template writes its receipt as real text on paper of its own size.
    void everyTemplateAsText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pageSize"); // pdfinfo's points, whole
        QTest::addColumn<bool>("lines");
        // Each row gives a template, the page size pdfinfo should report as a regular expression,
        // and whether the template prints detail lines.
        QTest::newRow("half, fixed") << QStringLiteral("二等分（固定行数）")
                                     << QStringLiteral("61[78](\\.\\d+)? x 36[89]") << true;
        QTest::newRow("half, growing")
            << QStringLiteral("二等分（自适应行数）") << QStringLiteral("68[23](\\.\\d+)? x 39[678]") << true;
        QTest::newRow("third, fixed")
            << QStringLiteral("三等分（固定行数）") << QStringLiteral("68[23](\\.\\d+)? x 26[34]") << true;
        QTest::newRow("third, growing")
            << QStringLiteral("三等分（自适应行数）") << QStringLiteral("68[23](\\.\\d+)? x 26[34]") << true;
        // 595 by 842 points is the A4 size.
        QTest::newRow("A4, fixed") << QStringLiteral("A4纸张（固定行数）")
                                   << QStringLiteral("59[45](\\.\\d+)? x 84[12]") << true;
        QTest::newRow("A4, growing") << QStringLiteral("A4纸张（自适应行数）")
                                     << QStringLiteral("59[45](\\.\\d+)? x 84[12]") << true;
        QTest::newRow("third without lines")
            << QStringLiteral("三等分无明细") << QStringLiteral("68[23](\\.\\d+)? x 26[34]") << false;
        QTest::newRow("A4 with code")
            << QStringLiteral("A4纸张（防伪二维码）") << QStringLiteral("59[45](\\.\\d+)? x 84[12]") << true;
    }
    void everyTemplateAsText()
    {
        QFETCH(QString, name);
        QFETCH(QString, pageSize);
        QFETCH(bool, lines);
        TestEnvironment env;
        // A three-line receipt; the text given last is what the template without detail lines
        // prints.
        InsertReceipt(env, QStringLiteral("SJ20260305003"), 3, QStringLiteral("办公用品 角钢"));
        const ReceiptReport r = PrepareReceiptReport(name, QStringLiteral("SJ20260305003"));
        QVERIFY2(r.ok(), qPrintable(r.error));
        const QString pdf = env.dataFolder() + QStringLiteral("/收据.pdf");
        QString error;
        QVERIFY2(ReportPainter::writePdf(r.prepared, pdf, &error), qPrintable(error));

        const QString info = run(QStringLiteral("pdfinfo"), {pdf});
        // Every template fits the three-line receipt onto a single page.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+") + pageSize)),
                 qPrintable(info));

        const QString text = pageText(pdf, 1);
        const QString squeezed = QString(text).remove(QRegularExpression(QStringLiteral("\\s")));
        // Before voiding, the void mark must not appear.
        QVERIFY2(!squeezed.contains(kVoidMark), qPrintable(text));
        // Voided, the same receipt carries the mark and everything else as before.
        env.exec(
            QStringLiteral("update tb_ReceiptMain set VoidTime = '2026-03-06 09:00:00', VoidUser = 'admin', "
                           "VoidReason = '开错'"));
        // The update above marks every receipt in the table as voided, this one included, and the
        // report is prepared again from the database.
        const ReceiptReport voided = PrepareReceiptReport(name, QStringLiteral("SJ20260305003"));
        QVERIFY2(voided.ok(), qPrintable(voided.error));
        QVERIFY2(ReportPainter::writePdf(voided.prepared, pdf, &error), qPrintable(error));
        const QString voidText = pageText(pdf, 1);
        const QString voidSqueezed = QString(voidText).remove(QRegularExpression(QStringLiteral("\\s")));
        QVERIFY2(voidSqueezed.contains(kVoidMark), qPrintable(voidText));
        // The big mark may change how the text tool groups lines, never which characters it finds.
        const auto sortedCharacters = [](QString characters) {
            std::sort(characters.begin(), characters.end());
            return characters;
        };
        // With the mark removed from the voided text, both texts sorted by character must be
        // equal, so voiding adds exactly the mark's characters and drops none.
        QCOMPARE(sortedCharacters(QString(voidSqueezed).remove(kVoidMark)), sortedCharacters(squeezed));
        // These are looked for in the unvoided text; the voided one was just shown to differ only
        // by the mark.
        for (const QString& expected :
             {QStringLiteral("澄川软件"), QStringLiteral("收款收据"), QStringLiteral("NO.SJ20260305003"),
              QStringLiteral("交款单位：澄川贸易公司"), QStringLiteral("2026年03月05日"),
              QStringLiteral("壹拾捌元零角零分"), QStringLiteral("￥18.00"), QStringLiteral("付款方式：转账"),
              QStringLiteral("会计：王会计"), QStringLiteral("收款人：李出纳"),
              QStringLiteral("①存根(白)②客户(红)③财务(黄)"), QStringLiteral("欢迎您再次光临")})
            QVERIFY2(squeezed.contains(expected), qPrintable(expected + QLatin1Char('\n') + text));
        if (lines) {
            QVERIFY2(squeezed.contains(QStringLiteral("金额")), qPrintable(text));
            QVERIFY2(squeezed.contains(QStringLiteral("百十万千百十元角分")), qPrintable(text));
            // Product names are looked for in the unsqueezed text because they contain a space
            // that squeezing would remove.
            for (int i = 1; i <= 3; ++i)
                QVERIFY2(text.contains(QStringLiteral("产品%1 规格A").arg(i, 2, 10, QLatin1Char('0'))),
                         qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("4.50")), qPrintable(text));
        } else {
            // Without detail lines, the template prints the receipt's description passed to
            // InsertReceipt instead.
            QVERIFY2(text.contains(QStringLiteral("办公用品 角钢")), qPrintable(text));
        }
    }

    void writingToAnImpossiblePlaceFails()
    {
        // The content does not matter here; one empty page gives writePdf something to write.
        PreparedReport empty;
        empty.pages.append(PreparedPage());
        QString error;
        const QString path = QStringLiteral("/nonexistent-folder/收据.pdf");
        QVERIFY(!ReportPainter::writePdf(empty, path, &error));
        // On failure writePdf returns false and names the path in the error text.
        QVERIFY(error.contains(path));
    }

    /// With RECEIPTS_TEMPLATE_PDFS set to a folder, writes one receipt on every standard template there.
    void samplesForTheDocumentation()
    {
        // The environment variable names the target folder; when it is unset the test is skipped,
        // so normal runs write nothing outside the test environment.
        const QString folder = qEnvironmentVariable("RECEIPTS_TEMPLATE_PDFS");
        if (folder.isEmpty())
            QSKIP("RECEIPTS_TEMPLATE_PDFS not set");
        TestEnvironment env;
        InsertReceipt(env, QStringLiteral("SJ20260305003"), 3);
        // mkpath creates the folder and any missing parents.
        QDir().mkpath(folder);
        const QStringList names =
            QDir(env.dataFolder() + QStringLiteral("/Template")).entryList({QStringLiteral("*.fr3")});
        for (const QString& file : names) {
            // chopped(4) drops ".fr3", leaving the template name that PrepareReceiptReport takes,
            // and each PDF is named after its template.
            const ReceiptReport r = PrepareReceiptReport(file.chopped(4), QStringLiteral("SJ20260305003"));
            QString error;
            QVERIFY(ReportPainter::writePdf(
                r.prepared, folder + QLatin1Char('/') + file.chopped(4) + QStringLiteral(".pdf"), &error));
        }
        // A nine-line receipt on the fixed half-sheet template adds a two-page sample.
        InsertReceipt(env, QStringLiteral("SJ20260305009"), 9);
        const ReceiptReport nine =
            PrepareReceiptReport(QStringLiteral("二等分（固定行数）"), QStringLiteral("SJ20260305009"));
        QString error;
        QVERIFY(ReportPainter::writePdf(nine.prepared, folder + QStringLiteral("/nine-lines.pdf"), &error));
    }
};

RECEIPTS_PAINTING_TEST_MAIN(TestReceiptPdf)
#include "test_receiptpdf.moc"
