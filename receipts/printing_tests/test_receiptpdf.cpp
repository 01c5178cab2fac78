/*
 * Checks receipts written as PDF using the external poppler tools. A TestEnvironment stores a
 * receipt, PrepareReceiptReport lays it out on a named template, and ReportPainter::writePdf
 * writes the file. pdfinfo and pdftotext then read back the page count, paper size and each page's
 * text. run wraps every tool call and turns a failure into marker text, which then appears in the
 * failing assertion's message.
 */
#include "receipts/printing_tests/ReceiptFixture.h"
#include "report/ReceiptReport.h"
#include "report/ReportPainter.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

using namespace report;

namespace {

QString run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    // Waits at most 30 s. A timeout or a non-zero exit returns a marker holding the tool's error
    // output instead of its stdout.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString pageText(const QString& pdf, int page)
{
    // Setting both -f and -l to the page extracts just that page, -layout keeps columns apart, and
    // - sends the text to stdout.
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                             QString::number(page), QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

} // namespace

/// The receipts as PDF files: real text in the receipt's font, pages of the template's paper.
class TestReceiptPdf : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
            QSKIP("pdftotext and pdfinfo (poppler-utils) are needed");
    }

    void nineLinesOnTwoHalfSheets()
    {
        TestEnvironment env;
        InsertReceipt(env, QStringLiteral("SJ20260305009"), 9);
        // Nine lines on the fixed-row half-sheet template overflow its eight table rows, so the
        // ninth line and the total move to a second page.
        const ReceiptReport r = PrepareReceiptReport(QStringLiteral("二等分（固定行数）"), QStringLiteral("SJ20260305009"));
        QVERIFY2(r.ok(), qPrintable(r.error));
        const QString pdf = env.dataFolder() + QStringLiteral("/收据.pdf");
        QString error;
        QVERIFY2(ReportPainter::writePdf(r.prepared, pdf, &error), qPrintable(error));

        // 218 mm is 617.95 pt and 130 mm is 368.5 pt, so the size pattern accepts 617 or 618 by
        // 368 or 369, with any decimals.
        const QString info = run(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))), qPrintable(info));
        // 218 × 130 mm in points.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+61[78](\\.\\d+)? x 36[89](\\.\\d+)? pts"))), qPrintable(info));

        const QString first = pageText(pdf, 1);
        const QString second = pageText(pdf, 2);
        QVERIFY2(first.contains(QStringLiteral("SJ20260305009")), qPrintable(first));
        // arg pads i to two digits with zeros, so i = 1 yields 01.
        for (int i = 1; i <= 8; ++i)
            QVERIFY2(first.contains(QStringLiteral("产品%1 规格A").arg(i, 2, 10, QLatin1Char('0'))), qPrintable(first));
        QVERIFY(!first.contains(QStringLiteral("产品09")));
        QVERIFY(!first.contains(QStringLiteral("壹佰叁拾伍元零角零分")));
        // The layout of the text output spaces the spaced-out headings its own way.
        const QString squeezed = QString(first).remove(QRegularExpression(QStringLiteral("\\s")));
        for (const QString& heading : {QStringLiteral("名称及规格"), QStringLiteral("金额"), QStringLiteral("收款收据"),
                                       QStringLiteral("百十万千百十元角分")})
            QVERIFY2(squeezed.contains(heading), qPrintable(heading));

        QVERIFY2(second.contains(QStringLiteral("产品09 规格A")), qPrintable(second));
        QVERIFY2(second.contains(QStringLiteral("壹佰叁拾伍元零角零分")), qPrintable(second));
        QVERIFY2(second.contains(QStringLiteral("￥135.00")), qPrintable(second));
        QVERIFY2(second.contains(QStringLiteral("会计：王会计")), qPrintable(second));
        // The receipt number sits in the title, which is printed on the first page only.
        QVERIFY(!second.contains(QStringLiteral("SJ20260305009")));
    }

    void writingToAnImpossiblePlaceFails()
    {
        // A report holding one empty page must still fail when the target folder does not exist,
        // and the error must contain the path.
        PreparedReport empty;
        empty.pages.append(PreparedPage());
        QString error;
        const QString path = QStringLiteral("/nonexistent-folder/收据.pdf");
        QVERIFY(!ReportPainter::writePdf(empty, path, &error));
        QVERIFY(error.contains(path));
    }

    /// With RECEIPTS_TEMPLATE_PDFS set to a folder, writes one receipt on every standard template there.
    void samplesForTheDocumentation()
    {
        const QString folder = qEnvironmentVariable("RECEIPTS_TEMPLATE_PDFS");
        if (folder.isEmpty())
            QSKIP("RECEIPTS_TEMPLATE_PDFS not set");
        TestEnvironment env;
        InsertReceipt(env, QStringLiteral("SJ20260305003"), 3);
        QDir().mkpath(folder);
        // Every .fr3 file in the environment's Template folder gets one PDF, named after the
        // template without its extension.
        const QStringList names = QDir(env.dataFolder() + QStringLiteral("/Template")).entryList({QStringLiteral("*.fr3")});
        for (const QString& file : names) {
            const ReceiptReport r = PrepareReceiptReport(file.chopped(4), QStringLiteral("SJ20260305003"));
            QString error;
            QVERIFY(ReportPainter::writePdf(r.prepared, folder + QLatin1Char('/') + file.chopped(4) + QStringLiteral(".pdf"), &error));
        }
        // The nine-line receipt is printed only on the fixed half-sheet template, which gives a
        // two-page sample.
        InsertReceipt(env, QStringLiteral("SJ20260305009"), 9);
        const ReceiptReport nine = PrepareReceiptReport(QStringLiteral("二等分（固定行数）"), QStringLiteral("SJ20260305009"));
        QString error;
        QVERIFY(ReportPainter::writePdf(nine.prepared, folder + QStringLiteral("/nine-lines.pdf"), &error));
    }
};

int main(int argc, char** argv)
{
    // A QGuiApplication, rather than the guiless test main, exists before qExec runs the tests.
    QGuiApplication app(argc, argv);
    TestReceiptPdf test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_receiptpdf.moc"
