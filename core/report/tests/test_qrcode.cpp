/*
 * Checks QR code objects from layout to paper. A one-band layout holding a code is prepared, so
 * the code's content expression is evaluated against a data source like a text's. The result is
 * written to PDF, rendered by poppler's pdftoppm and read back with ZXing. Further cases check the
 * symbol sizes QrSymbol::encode picks, the refusal of content too long to encode with the
 * crossed-out box painted in its place, and that the XML file form keeps the code unchanged.
 */
#include "core/report/QrSymbol.h"
#include "core/report/ReportData.h"
#include "core/report/ReportFile.h"
#include "core/report/ReportPainter.h"
#include "core/report/ReportPreparer.h"
#include "tests/support/TestMain.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <ZXing/ReadBarcode.h>

using namespace report;

namespace {

/// A one-band layout with a QR code of `side` mm whose content is `text`.
Report codeLayout(const QString& text, double side)
{
    // A 60 × 60 mm page with 5 mm margins and a 40 mm title band. The code sits 10 mm right and 5
    // mm down within the band, so on the prepared page it starts at (15, 10) mm.
    Report layout;
    layout.page.width = 60;
    layout.page.height = 60;
    layout.page.leftMargin = layout.page.topMargin = 5;
    ReportBand band;
    band.kind = BandKind::ReportTitle;
    band.name = QStringLiteral("ReportTitle1");
    band.height = 40;
    ReportObject code;
    code.kind = ObjectKind::QrCode;
    code.name = QStringLiteral("QrCode1");
    code.rect = QRectF(10, 5, side, side);
    code.text = text;
    band.objects.append(code);
    layout.setBand(band);
    return layout;
}

QString decode(const QImage& picture)
{
    // ZXing is given one byte per pixel as a luminance image. The row stride is passed as
    // bytesPerLine because QImage pads each row to a 4-byte boundary, which the pixel width alone
    // need not match.
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    const ZXing::Result result = ZXing::ReadBarcode(
        {grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum, int(grey.bytesPerLine())},
        hints);
    // A failed read gives a marker text rather than an empty string, so a failing comparison shows
    // that nothing was read, not an empty content.
    return result.isValid() ? QString::fromStdString(result.text()) : QStringLiteral("<nothing decoded>");
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestQrCode : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    /// The content is an expression evaluated like a text's; the PDF page rendered at 300 dpi by
    /// poppler decodes to it, and the PDF holds no picture: the code is vector squares.
    void pdfCodeIsVectorAndDecodes_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<double>("side");
        QTest::newRow("short, 20 mm") << QStringLiteral("SJ1|A1|[S.\"Unit\"]") << 20.0;
        // U+6F84 takes three bytes in UTF-8, so 60 of them make the 180 bytes the row name gives.
        QTest::newRow("180 bytes, 20 mm") << QString(60, QChar(0x6f84)) << 20.0;
        QTest::newRow("short, 12 mm") << QStringLiteral("[S.\"Unit\"]") << 12.0;
    }
    void pdfCodeIsVectorAndDecodes()
    {
        QFETCH(QString, content);
        QFETCH(double, side);
        ReportData data;
        data.add(
            ReportDataSource(QStringLiteral("S"), {QStringLiteral("Unit")}, {{QStringLiteral("澄川|贸易")}}));
        // The ReportData is passed by value, and prepareReport sets the current row on its own
        // copy; the code's text is the evaluated expression, as a text object's would be.
        const PreparedReport prepared = prepareReport(codeLayout(content, side), data);
        QString expected = content;
        expected.replace(QStringLiteral("[S.\"Unit\"]"), QStringLiteral("澄川|贸易"));
        // The code is the only object on the only page, so the first placed object is the code.
        QCOMPARE(prepared.pages.first().objects.first().object.text, expected);

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("code.pdf"));
        QString error;
        QVERIFY2(ReportPainter::writePdf(prepared, pdf, &error), qPrintable(error));
        // No image stream in the PDF means the code was drawn as vector shapes, not embedded as a
        // bitmap.
        QVERIFY(!readAll(pdf).contains("/Subtype /Image"));
        QProcess render;
        // -singlefile writes page.pgm without a page-number suffix, which is the name the decode
        // step opens.
        render.start(QStringLiteral("pdftoppm"),
                     {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"),
                      QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("page"))});
        QVERIFY(render.waitForFinished(-1));
        QCOMPARE(render.exitCode(), 0);
        QCOMPARE(decode(QImage(dir.filePath(QStringLiteral("page.pgm")))), expected);
    }

    /// Medium error correction, UTF-8 bytes: sizes a receipt's code lands in.
    void symbolSizes_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("modules");
        QTest::newRow("version 1") << 14 << 21;
        QTest::newRow("version 8") << 152 << 49;
        QTest::newRow("version 9") << 153 << 53;
    }
    void symbolSizes()
    {
        QFETCH(int, bytes);
        QFETCH(int, modules);
        // QR symbols are 17 + 4 × version modules square: version 1 gives 21, 8 gives 49 and 9
        // gives 53. At medium correction 152 bytes is the most version 8 holds, so 153 steps up to
        // version 9.
        QCOMPARE(QrSymbol::encode(QString(bytes, QLatin1Char('a'))).size(), modules);
    }

    void unencodableTextsAreRefusedWithAReason()
    {
        QString error;
        QVERIFY(!QrSymbol::encode(QString(), &error).isValid());
        QVERIFY(!error.isEmpty());
        error.clear();
        // 3000 three-byte characters are 9000 UTF-8 bytes, more than any symbol holds; the error
        // must state that byte count.
        QVERIFY(!QrSymbol::encode(QString(3000, QChar(0x6f84)), &error).isValid());
        QVERIFY2(error.contains(QStringLiteral("9000")), qPrintable(error));
        // Painted, such a code leaves its box crossed out instead of blank.
        ReportObject code = codeLayout(QString(3000, QChar(0x6f84)), 20).bands.first().objects.first();
        QImage picture(400, 400, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        // At scale 10 the 20 mm box at (10, 5) mm spans pixels 100 to 300 across and 50 to 250
        // down, so pixel (200, 150) is its centre.
        ReportPainter::paintObject(painter, code, 10);
        painter.end();
        QVERIFY(qGray(picture.pixel(200, 150)) < 128); // the centre of the cross
    }

    void fileKeepsTheCode()
    {
        const Report layout = codeLayout(QStringLiteral("[frxDsMain.\"SignedCode\"]"), 20);
        const QByteArray xml = reportToXml(layout);
        // The check matches the exact serialized element, with name and geometry as attributes in
        // this order.
        QVERIFY(xml.contains("<qrcode name=\"QrCode1\" x=\"10\" y=\"5\" width=\"20\" height=\"20\">"));
        Report read;
        QString error;
        QVERIFY2(parseReportXml(xml, &read, &error), qPrintable(error));
        const ReportObject& code = read.bands.first().objects.first();
        QCOMPARE(code.kind, ObjectKind::QrCode);
        QCOMPARE(code.rect, QRectF(10, 5, 20, 20));
        QCOMPARE(code.text, QStringLiteral("[frxDsMain.\"SignedCode\"]"));
        // The source named inside the code's expression counts as referenced, so a code takes part
        // in the template's data needs like a text.
        QCOMPARE(read.referencedSources(), QStringList{QStringLiteral("frxDsMain")});
        // Writing what was read gives the same bytes again, so load followed by save changes
        // nothing for a QR code.
        QCOMPARE(reportToXml(read), xml);
    }
};

RECEIPTS_PAINTING_TEST_MAIN(TestQrCode)
#include "test_qrcode.moc"
