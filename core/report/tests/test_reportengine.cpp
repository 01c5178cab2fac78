/*
 * Exercises the report engine from layout to paper. It covers prepareReport's paging of titles,
 * rows, filler rows and footers, and fitText's shrink-then-wrap rule measured at the printing
 * resolution. It also covers the shipped templates read from RECEIPTS_SOURCE_DIR, and PDF writing,
 * including refused targets, a staged full disk and streamed batches. Further tests cover
 * per-printer calibration offsets kept in the settings file, and the expression and date
 * formatting that texts are evaluated with. The helpers at the top build a receipt-shaped layout
 * and its data sources in millimetres, and measure text the way TextFit does, so the tests can
 * size boxes to the exact device pixel.
 */
#include "core/report/LayoutCheck.h"
#include "core/report/PrintQueue.h"
#include "core/report/PrinterCalibration.h"
#include "core/report/ReportExpression.h"
#include "core/report/ReportFile.h"
#include "core/report/ReportPainter.h"
#include "core/report/ReportPreparer.h"
#include "core/report/TextFit.h"
#include "core/settings/IniHelper.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ScriptedPrintQueue.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <ctime>
#include <sys/stat.h>

using namespace report;

namespace {

// Sets only name, box, expression and format; the fit rule, font, word wrap and alignment keep the
// ReportObject defaults unless a test sets them.
ReportObject textObject(const QString& name, const QRectF& rect, const QString& text,
                        const QString& format = QString())
{
    ReportObject o;
    o.name = name;
    o.rect = rect;
    o.text = text;
    o.format = format;
    return o;
}

// A band with only kind, name and height; its objects, data source and flags stay at their
// defaults.
ReportBand band(BandKind kind, const QString& name, double height)
{
    ReportBand b;
    b.kind = kind;
    b.name = name;
    b.height = height;
    return b;
}

/// The reference receipt's proportions: 218 × 130 mm, 5 mm margins, a 35 mm title,
/// 7 mm rows and a 25 mm footer.
Report receiptLikeReport(int rowsPerPage, bool fill)
{
    // Page 218 × 130 mm with 5 mm margins on each side leaves 208 × 120 mm printable; with the 35
    // mm title the table starts at 5 + 35 = 40 mm on the first page.
    Report r;
    r.page = {218, 130, 5, 5, 5, 5, {}};
    ReportBand title = band(BandKind::ReportTitle, QStringLiteral("Title"), 35);
    title.objects.append(
        textObject(QStringLiteral("No"), {140, 10, 50, 6}, QStringLiteral("NO.[frxDsMain.\"ReceiptNO\"]")));
    r.setBand(title);
    // The master band prints one 7 mm row per line of frxDsDetail. With rowsPerPage 8 a page holds
    // 8 × 7 = 56 mm of rows, and with the 25 mm footer that reaches 40 + 56 + 25 = 121 mm, inside
    // the 125 mm bottom of the printable area.
    ReportBand master = band(BandKind::MasterData, QStringLiteral("Lines"), 7);
    master.dataSource = QStringLiteral("frxDsDetail");
    master.rowsPerPage = rowsPerPage;
    master.fillEmptyRows = fill;
    master.objects.append(
        textObject(QStringLiteral("Product"), {0, 0, 55, 7}, QStringLiteral("[frxDsDetail.\"Product\"]")));
    r.setBand(master);
    // The child band repeats the master's cell. While it prints as a filler row the detail source
    // has no current row, so its Product text evaluates to empty.
    ReportBand child = band(BandKind::Child, QStringLiteral("Empty"), 7);
    child.objects.append(
        textObject(QStringLiteral("Product"), {0, 0, 55, 7}, QStringLiteral("[frxDsDetail.\"Product\"]")));
    r.setBand(child);
    // The footer reads frxDsMain, a one-row source, so its text does not depend on which detail
    // line is current.
    ReportBand footer = band(BandKind::Footer, QStringLiteral("Total"), 25);
    footer.objects.append(textObject(QStringLiteral("Big"), {0, 0, 100, 7},
                                     QStringLiteral("合计：[frxDsMain.\"TotalMoneyBig\"]")));
    r.setBand(footer);
    return r;
}

ReportData receiptData(int lines)
{
    // Each detail row is (index, product) with products numbered from 1, so the row printed at
    // index i reads 产品(i + 1); zero lines give a source without rows.
    QList<QVariantList> rows;
    for (int i = 1; i <= lines; ++i)
        rows.append({i, QStringLiteral("产品%1").arg(i)});
    ReportData data;
    // frxDsMain holds one row: the receipt number the title reads and the total in words the
    // footer reads.
    data.add(ReportDataSource(QStringLiteral("frxDsMain"),
                              {QStringLiteral("ReceiptNO"), QStringLiteral("TotalMoneyBig")},
                              {{QStringLiteral("SJ0001"), QStringLiteral("壹元零角零分")}}));
    data.add(ReportDataSource(QStringLiteral("frxDsDetail"),
                              {QStringLiteral("index"), QStringLiteral("Product")}, rows));
    return data;
}

/// A shipped template, read from the source tree.
/// mm a text takes on a line at the resolution texts are laid out at.
double inkWidthMm(const ReportObject& o, const QString& text)
{
    // A 1 × 1 image at kLayoutDpi dots, like the device TextFit measures on, so these widths are
    // the ones fitText compares to the pixel.
    QImage device(1, 1, QImage::Format_ARGB32);
    device.setDotsPerMeterX(qRound(kLayoutDpi / 0.0254));
    device.setDotsPerMeterY(qRound(kLayoutDpi / 0.0254));
    const QFontMetricsF metrics(reportFont(o, o.fontSize), &device);
    // horizontalAdvance is in device pixels; multiplying by 25.4 / kLayoutDpi turns it into mm,
    // one pixel being about 0.021 mm at 1200 dpi.
    return metrics.horizontalAdvance(text) * 25.4 / kLayoutDpi;
}

/// mm `lines` lines of the object's font take, one under the other.
double linesHeightMm(const ReportObject& o, int lines)
{
    QImage device(1, 1, QImage::Format_ARGB32);
    device.setDotsPerMeterX(qRound(kLayoutDpi / 0.0254));
    device.setDotsPerMeterY(qRound(kLayoutDpi / 0.0254));
    const QFontMetricsF metrics(reportFont(o, o.fontSize), &device);
    // The same height rule as TextFit's measure: one line's height plus one line spacing for each
    // further line, converted from pixels to mm.
    return (metrics.height() + (lines - 1) * metrics.lineSpacing()) * 25.4 / kLayoutDpi;
}

Report shippedTemplate(const QString& name)
{
    // With the variable unset or the file absent the caller gets an empty report, as
    // missingFileGivesEmptyReportWithoutError shows for a file that does not exist.
    const QString source = qEnvironmentVariable("RECEIPTS_SOURCE_DIR");
    const ReportLoadResult loaded =
        loadReportFile(source + QStringLiteral("/Data/Template/") + name + QStringLiteral(".fr3"));
    return loaded.report;
}

/// The data a receipt hands its template, with `lines` lines and a product name per line.
ReportData fullReceiptData(int lines, const QString& product = QString())
{
    // Detail columns are index, product, unit, quantity 2, price 1.5, subtotal 3.0 and an empty
    // remark, so each subtotal is 2 × 1.5 and TotalMoney in the main source is 3.0 per line.
    QList<QVariantList> rows;
    for (int i = 1; i <= lines; ++i)
        rows.append({i, product.isEmpty() ? QStringLiteral("产品%1").arg(i) : product, QStringLiteral("个"),
                     2, 1.5, 3.0, QString()});
    ReportData data;
    // frxDsSetting carries the receipt title, right-hand remark and bottom remark the shipped
    // templates print.
    data.add(ReportDataSource(
        QStringLiteral("frxDsSetting"),
        {QStringLiteral("ReceiptTitle"), QStringLiteral("RightRemark"), QStringLiteral("BottomRemark")},
        {{QStringLiteral("澄 川 软 件"), QStringLiteral("①存根"), QStringLiteral("备注")}}));
    data.add(ReportDataSource(
        QStringLiteral("frxDsMain"),
        {QStringLiteral("ReceiptNO"), QStringLiteral("TotalMoney"), QStringLiteral("TotalMoneyBig")},
        {{QStringLiteral("SJ0009"), 3.0 * lines, QStringLiteral("叁元整")}}));
    data.add(ReportDataSource(QStringLiteral("frxDsDetail"),
                              {QStringLiteral("index"), QStringLiteral("Product"), QStringLiteral("ProUnit"),
                               QStringLiteral("Num"), QStringLiteral("Price"), QStringLiteral("SubTotal"),
                               QStringLiteral("Remark")},
                              rows));
    return data;
}

QString textOn(const PreparedPage& page, const PlacedBand& placed, const QString& name)
{
    // The PlacedBand copies bandsOf returns carry no index into the page, so the band is found
    // again by its rectangle and kind; page.object then looks the named object up under that band
    // index.
    for (int i = 0; i < page.bands.size(); ++i)
        if (page.bands.at(i).rect == placed.rect && page.bands.at(i).kind == placed.kind)
            if (const PlacedObject* o = page.object(i, name))
                return o->object.text;
    // A marker instead of an empty string, so a band or object that was not found differs from an
    // object whose text evaluated to empty.
    return QStringLiteral("<none>");
}

} // namespace

class TestReportEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fixedRowsFillTheLastPage_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<QList<int>>("linesPerPage");
        QTest::addColumn<int>("emptyRows");

        // Eight rows per page with filling. 3 lines leave 8 − 3 = 5 empty rows. 9 lines start a
        // second page at row 8 and leave 8 − 1 = 7 empty rows. 0 lines fill a whole table of 8,
        // and a multiple of 8 leaves none.
        QTest::newRow("3 lines: 5 empty rows") << 3 << QList<int>{3} << 5;
        QTest::newRow("8 lines fill one page") << 8 << QList<int>{8} << 0;
        QTest::newRow("9 lines: 8, then 1 and 7 empty") << 9 << QList<int>{8, 1} << 7;
        QTest::newRow("16 lines: two full pages") << 16 << QList<int>{8, 8} << 0;
        QTest::newRow("17 lines: three pages") << 17 << QList<int>{8, 8, 1} << 7;
        QTest::newRow("no lines: an empty table") << 0 << QList<int>{0} << 8;
    }
    void fixedRowsFillTheLastPage()
    {
        QFETCH(int, lines);
        QFETCH(QList<int>, linesPerPage);
        QFETCH(int, emptyRows);

        // The page size is copied from the layout before any band is laid out, so every case
        // reports 218 × 130.
        const PreparedReport prepared = prepareReport(receiptLikeReport(8, true), receiptData(lines));
        QCOMPARE(prepared.pages.size(), linesPerPage.size());
        QCOMPARE(prepared.pageWidth, 218.0);
        QCOMPARE(prepared.pageHeight, 130.0);
        int printed = 0;
        for (int p = 0; p < prepared.pages.size(); ++p) {
            const PreparedPage& page = prepared.pages.at(p);
            const QList<PlacedBand> rows = page.bandsOf(BandKind::MasterData);
            QCOMPARE(rows.size(), linesPerPage.at(p));
            QCOMPARE(page.bandsOf(BandKind::ReportTitle).size(), p == 0 ? 1 : 0);
            const bool last = p == prepared.pages.size() - 1;
            QCOMPARE(page.bandsOf(BandKind::Footer).size(), last ? 1 : 0);
            QCOMPARE(page.bandsOf(BandKind::Child).size(), last ? emptyRows : 0);
            // The table starts under the title on the first page, at the top margin on the others.
            const double top = p == 0 ? 40.0 : 5.0;
            for (int i = 0; i < rows.size(); ++i) {
                // row is the data row index and counts on across pages, so the first row on the
                // second page is 8.
                QCOMPARE(rows.at(i).row, printed);
                // Rows span the printable width 218 − 5 − 5 = 208 mm from the left margin and
                // stack 7 mm apart: the third row on the first page starts at 40 + 14 = 54 mm.
                QCOMPARE(rows.at(i).rect, QRectF(5, top + 7 * i, 208, 7));
                QCOMPARE(textOn(page, rows.at(i), QStringLiteral("Product")),
                         QStringLiteral("产品%1").arg(printed + 1));
                ++printed;
            }
            if (last) {
                const QList<PlacedBand> empty = page.bandsOf(BandKind::Child);
                for (int i = 0; i < empty.size(); ++i) {
                    // Filler rows continue right under the last data row: with 3 lines the first
                    // empty row starts at 40 + 21 = 61 mm.
                    QCOMPARE(empty.at(i).rect.top(), top + 7 * (rows.size() + i));
                    // prepareReport sets the current row to −1 before filler rows, so the field
                    // evaluates to empty text.
                    QCOMPARE(textOn(page, empty.at(i), QStringLiteral("Product")), QString());
                }
                // The footer follows the full table: with 3 lines and 5 fillers it starts at 40 +
                // 7 × 8 = 96 mm.
                QCOMPARE(page.bandsOf(BandKind::Footer).first().rect.top(),
                         top + 7 * (rows.size() + empty.size()));
                // The footer is evaluated after the current row is set back to the last line, and
                // its field reads frxDsMain, so every case prints the same total in words.
                QCOMPARE(textOn(page, page.bandsOf(BandKind::Footer).first(), QStringLiteral("Big")),
                         QStringLiteral("合计：壹元零角零分"));
            }
        }
        // Every data line is printed exactly once, in order, across all pages.
        QCOMPARE(printed, lines);
        QCOMPARE(textOn(prepared.pages.first(), prepared.pages.first().bandsOf(BandKind::ReportTitle).first(),
                        QStringLiteral("No")),
                 QStringLiteral("NO.SJ0001"));
    }

    void growingRowsBreakWhenThePageIsFull()
    {
        // 120 mm printable: the title takes 35, so 12 rows fit on the first page, the rest and the
        // footer on the second. No empty rows without fillEmptyRows.
        const PreparedReport prepared = prepareReport(receiptLikeReport(0, false), receiptData(20));
        QCOMPARE(prepared.pages.size(), 2);
        QCOMPARE(prepared.pages.at(0).bandsOf(BandKind::MasterData).size(), 12);
        QCOMPARE(prepared.pages.at(1).bandsOf(BandKind::MasterData).size(), 8);
        QCOMPARE(prepared.pages.at(1).bandsOf(BandKind::Child).size(), 0);
        // The title does not repeat here, so second-page rows start at the 5 mm top margin and the
        // footer follows eight rows at 5 + 56 = 61 mm.
        QCOMPARE(prepared.pages.at(1).bandsOf(BandKind::Footer).first().rect.top(), 5.0 + 8 * 7);

        // A footer that no longer fits moves to a page of its own.
        const PreparedReport full = prepareReport(receiptLikeReport(0, false), receiptData(12));
        QCOMPARE(full.pages.size(), 2);
        QCOMPARE(full.pages.at(1).bands.size(), 1);
        QCOMPARE(full.pages.at(1).bands.first().kind, BandKind::Footer);
    }

    void pageHeaderAndFooterOnEveryPage()
    {
        // The page footer lowers the flowing bottom to 5 + 120 − 4 = 121 mm and is placed at that
        // height as each page closes.
        Report r = receiptLikeReport(8, true);
        r.setBand(band(BandKind::PageHeader, QStringLiteral("Head"), 5));
        r.setBand(band(BandKind::PageFooter, QStringLiteral("Foot"), 4));
        // Nine lines at eight per page give two pages, so the header and footer are also checked
        // on a page opened by rowsPerPage.
        const PreparedReport prepared = prepareReport(r, receiptData(9));
        QCOMPARE(prepared.pages.size(), 2);
        for (const PreparedPage& page : prepared.pages) {
            QCOMPARE(page.bandsOf(BandKind::PageHeader).size(), 1);
            QCOMPARE(page.bandsOf(BandKind::PageFooter).size(), 1);
            QCOMPARE(page.bandsOf(BandKind::PageFooter).first().rect.top(), 130.0 - 5 - 4);
        }
        // The title comes first, the header below it.
        QCOMPARE(prepared.pages.at(0).bands.at(0).kind, BandKind::ReportTitle);
        // The title ends at 5 + 35 = 40 mm, where the header starts; on the second page the header
        // takes 5 to 10 mm and rows start at 10.
        QCOMPARE(prepared.pages.at(0).bandsOf(BandKind::PageHeader).first().rect.top(), 40.0);
        QCOMPARE(prepared.pages.at(1).bandsOf(BandKind::MasterData).first().rect.top(), 10.0);
    }

    /// The fit rule: a text shrinks step by step to 60 % of its size, then wraps within its box; an
    /// amount never wraps and is never cut, it shrinks as far as it takes.
    void textsFitTheirBoxes_data()
    {
        // Per row: the box in mm, an alignment that fitText does not read when fitting, and
        // whether the size went below the object's own, whether it took more than one line and
        // whether it fits.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QSizeF>("box");
        QTest::addColumn<int>("align");
        QTest::addColumn<bool>("shrunk");
        QTest::addColumn<bool>("wrapped");
        QTest::addColumn<bool>("fits");

        const QString longName =
            QStringLiteral("不锈钢加厚型多功能办公用品收纳柜（带锁，三层抽屉，含安装配件及说明书）");
        QTest::newRow("short text stays as it is")
            << QStringLiteral("产品01 规格A") << QString() << QSizeF(55, 7) << int(HAlign::Center) << false
            << false << true;
        QTest::newRow("long text shrinks, then wraps")
            << longName << QString() << QSizeF(55, 7) << int(HAlign::Center) << true << true << true;
        // Three long names cannot fit even wrapped at 60 %, so the result is the smallest size
        // broken between any characters, with fits false.
        QTest::newRow("very long text is flagged, never lost")
            << longName + longName + longName << QString() << QSizeF(55, 7) << int(HAlign::Left) << true
            << true << false;
        // The shrink steps come before any wrapping, and this code fits on one line at one of
        // them, so it never wraps.
        QTest::newRow("long code centred shrinks whole")
            << QStringLiteral("HX-2026-0305-ABCDEFGH-000123-QWERTY-77") << QString() << QSizeF(55, 7)
            << int(HAlign::Center) << true << false << true;
        // The %2.2n format marks the text as a number, so shrinkOnly scales the size by the box's
        // ratio, then steps down 3 % at a time as far as needed, past the 60 % floor texts keep.
        QTest::newRow("13-digit negative amount shrinks below the minimum")
            << QStringLiteral("-2469135680.24") << QStringLiteral("%2.2n") << QSizeF(22.84, 8)
            << int(HAlign::Right) << true << false << true;
        // With no format the text still reads as an amount: currency sign, minus sign and grouped
        // digits match isNumberText's pattern, so it also shrinks on one line.
        QTest::newRow("amount with currency sign in a narrow box")
            << QStringLiteral("￥-2,469,135,680.24") << QString() << QSizeF(12, 6) << int(HAlign::Center)
            << true << false << true;
    }
    void textsFitTheirBoxes()
    {
        QFETCH(QString, text);
        QFETCH(QString, format);
        QFETCH(QSizeF, box);
        QFETCH(int, align);
        QFETCH(bool, shrunk);
        QFETCH(bool, wrapped);
        QFETCH(bool, fits);

        ReportData data;
        data.add(ReportDataSource(QStringLiteral("frxDsDetail"), {QStringLiteral("Value")}, {{text}}));
        // The cell holds an expression on a one-row source, so its text goes through evaluateText
        // and the format before it is fitted, as on a printed receipt.
        ReportObject o = textObject(QStringLiteral("Cell"), QRectF(QPointF(0, 0), box),
                                    QStringLiteral("[frxDsDetail.\"Value\"]"), format);
        o.hAlign = HAlign(align);
        o.frame = FrameAll;
        Report r;
        r.page = {218, 130, 5, 5, 5, 5, {}};
        ReportBand title = band(BandKind::ReportTitle, QStringLiteral("Title"), 10);
        title.objects.append(o);
        r.setBand(title);
        const PreparedReport prepared = prepareReport(r, data);
        // The title holds only this cell, so band 0 on the first page is the title and object(0,
        // "Cell") finds it.
        const PlacedObject* cell = prepared.pages.first().object(0, QStringLiteral("Cell"));
        QVERIFY(cell != nullptr);
        const FittedText& fitted = cell->fitted;
        // The expected print is the formatted value: with %2.2n the amount comes out grouped with
        // thousands separators and two decimals.
        const QString printed = format.isEmpty() ? text : formatValue(text, format);

        QCOMPARE(fitted.fontSize < o.fontSize, shrunk);
        QCOMPARE(fitted.lines.size() > 1, wrapped);
        QCOMPARE(fitted.fits, fits);
        // overflowCount must be 1 exactly when this single cell is flagged as not fitting.
        QCOMPARE(prepared.overflowCount(), fits ? 0 : 1);
        // Nothing is ever lost: the lines together are the whole text, sign and digits included.
        QCOMPARE(fitted.lines.join(QString()), printed);
        if (fitted.isNumber) {
            // An amount is never broken: it stays one line holding the whole formatted text with
            // its sign.
            QCOMPARE(fitted.lines, QStringList{printed});
            QVERIFY(printed.contains(QLatin1Char('-')));
        } else {
            // Other texts never go below kMinFitScale of their size; the 1e-9 allows for rounding
            // in size × scale.
            QVERIFY(fitted.fontSize >= o.fontSize * kMinFitScale - 1e-9);
        }
    }

    /// On a growing template the row grows with a long text, and its frames and rules grow with it.
    void growingRowsGrowWithTheirText()
    {
        // The shipped half-sheet template with growing rows, given a product name so long that its
        // row must grow.
        const Report layout = shippedTemplate(QStringLiteral("二等分（自适应行数）"));
        QVERIFY(!layout.isEmpty());
        const QString longName = QStringLiteral(
            "不锈钢加厚型多功能办公用品收纳柜（带锁，三层抽屉，含安装配件及说明书）"
            "，附赠防尘罩两只与备用钥匙三把，送货上门，保修三年，另附不锈钢挂钩十个及加长滑轨两副");
        const PreparedReport prepared = prepareReport(layout, fullReceiptData(1, longName));
        const PreparedPage& page = prepared.pages.first();
        const QList<PlacedBand> rows = page.bandsOf(BandKind::MasterData);
        QCOMPARE(rows.size(), 1);
        // evaluateBand takes, for each unrotated text that does not fit, its top plus its lines'
        // height plus top and bottom padding, and grows the band to the largest.
        QVERIFY2(rows.first().rect.height() > layout.band(BandKind::MasterData)->height, "the row grew");
        // After growing, fitText runs again on each stretched text box, so the long name fits and
        // nothing is counted as overflowing.
        QCOMPARE(prepared.overflowCount(), 0);
        // Keeps the index of the last master band on the page; with one line there is only one.
        int index = -1;
        for (int i = 0; i < page.bands.size(); ++i)
            if (page.bands.at(i).kind == BandKind::MasterData)
                index = i;
        const PlacedObject* product = page.object(index, QStringLiteral("MemoProduct"));
        const PlacedObject* price = page.object(index, QStringLiteral("MemoPrice"));
        QCOMPARE(product->fitted.lines.join(QString()), longName);
        // Objects whose bottom reached the band's bottom are stretched by the growth, so the
        // product cell and the price cell beside it both end with the grown row.
        QCOMPARE(product->object.rect.bottom(), rows.first().rect.bottom());
        QCOMPARE(price->object.rect.bottom(), rows.first().rect.bottom());
        // The footer follows the grown row.
        QCOMPARE(page.bandsOf(BandKind::Footer).first().rect.top(), rows.first().rect.bottom());
    }

    /// The growing third-of-a-sheet receipt never prints its total alone: from 6 lines on, the last
    /// line goes over to the second page with the footer.
    void footerKeepsTheLastLine_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<QList<int>>("linesPerPage");
        // Five lines and the footer fit together. With six, keepTogether makes placeFlowing need
        // the last row's height plus the footer's, so the sixth row goes over to page two with the
        // footer.
        QTest::newRow("5 lines and the total on one page") << 5 << QList<int>{5};
        QTest::newRow("6 lines") << 6 << QList<int>{5, 1};
        // With seven lines, six rows fit before the last one needs the footer's room as well.
        QTest::newRow("7 lines") << 7 << QList<int>{6, 1};
        QTest::newRow("8 lines") << 8 << QList<int>{7, 1};
        QTest::newRow("9 lines") << 9 << QList<int>{8, 1};
    }
    void footerKeepsTheLastLine()
    {
        QFETCH(int, lines);
        QFETCH(QList<int>, linesPerPage);
        const Report layout = shippedTemplate(QStringLiteral("三等分（自适应行数）"));
        // The case depends on the template's footer being kept together; with filling on,
        // prepareReport would not keep the last row with it.
        QVERIFY(layout.band(BandKind::Footer)->keepTogether);
        const PreparedReport prepared = prepareReport(layout, fullReceiptData(lines));
        QCOMPARE(prepared.pages.size(), linesPerPage.size());
        for (int p = 0; p < prepared.pages.size(); ++p)
            QCOMPARE(prepared.pages.at(p).bandsOf(BandKind::MasterData).size(), linesPerPage.at(p));
        const PreparedPage& last = prepared.pages.last();
        QCOMPARE(last.bandsOf(BandKind::Footer).size(), 1);
        // The footer comes right under the last line.
        QCOMPARE(last.bandsOf(BandKind::Footer).first().rect.top(),
                 last.bandsOf(BandKind::MasterData).last().rect.bottom());
        // row counts from 0, so the last printed row is lines − 1.
        QCOMPARE(last.bandsOf(BandKind::MasterData).last().row, lines - 1);
    }

    /// Each sheet of a fixed-row receipt carries its title: number and headings, rows in the table area.
    void fixedRowTemplatesRepeatTheirTitle()
    {
        const Report layout = shippedTemplate(QStringLiteral("二等分（固定行数）"));
        // repeatOnEveryPage makes newPage place the title on every page, not only the first.
        QVERIFY(layout.band(BandKind::ReportTitle)->repeatOnEveryPage);
        // Nine lines on a template with eight rows per page leave one row and seven fillers on the
        // second page.
        const PreparedReport prepared = prepareReport(layout, fullReceiptData(9));
        QCOMPARE(prepared.pages.size(), 2);
        const PreparedPage& second = prepared.pages.at(1);
        QCOMPARE(second.bandsOf(BandKind::ReportTitle).size(), 1);
        QCOMPARE(second.bands.first().kind, BandKind::ReportTitle);
        // The title on the second page is evaluated again and reads the same receipt number from
        // the one main row.
        QCOMPARE(textOn(second, second.bands.first(), QStringLiteral("MemoReceiptNO")),
                 QStringLiteral("NO.SJ0009"));
        QCOMPARE(second.bandsOf(BandKind::MasterData).size(), 1);
        // The table starts under the repeated title at 40 mm, as on the first page, and the footer
        // follows eight rows at 40 + 56 = 96 mm.
        QCOMPARE(second.bandsOf(BandKind::MasterData).first().rect.top(), 40.0);
        QCOMPARE(second.bandsOf(BandKind::Child).size(), 7);
        QCOMPARE(second.bandsOf(BandKind::Footer).first().rect.top(), 40.0 + 8 * 7);
    }

    /// On growing templates every page after the first starts again with the receipt number and
    /// the column headings, above the rows it continues.
    void growingTemplatesRepeatNumberAndHeadings_data()
    {
        QTest::addColumn<QString>("templateName");
        QTest::newRow("half sheet") << QStringLiteral("二等分（自适应行数）");
        QTest::newRow("third of a sheet") << QStringLiteral("三等分（自适应行数）");
        QTest::newRow("A4") << QStringLiteral("A4纸张（自适应行数）");
    }
    void growingTemplatesRepeatNumberAndHeadings()
    {
        QFETCH(QString, templateName);
        // Forty lines are more than one page of each of these templates, so continuation pages are
        // checked.
        const PreparedReport prepared = prepareReport(shippedTemplate(templateName), fullReceiptData(40));
        QVERIFY(prepared.pages.size() >= 2);
        int rows = 0;
        for (const PreparedPage& page : prepared.pages) {
            QCOMPARE(page.bands.first().kind, BandKind::ReportTitle);
            QCOMPARE(textOn(page, page.bands.first(), QStringLiteral("MemoReceiptNO")),
                     QStringLiteral("NO.SJ0009"));
            // Memo1 is a heading in the title band; its text must contain 名, showing that the
            // headings come back on each page.
            QVERIFY(textOn(page, page.bands.first(), QStringLiteral("Memo1")).contains(QStringLiteral("名")));
            // The rows follow the title directly, with no page header or other band between them.
            QVERIFY(page.bands.at(1).kind == BandKind::MasterData);
            rows += int(page.bandsOf(BandKind::MasterData).size());
        }
        // No line is lost or repeated across the page breaks.
        QCOMPARE(rows, 40);
    }

    /// A printer's calibration moves every item by exactly its offset.
    void calibrationMovesEveryItem_data()
    {
        QTest::addColumn<QPointF>("offset");
        QTest::newRow("right and down") << QPointF(1.5, 0.3);
        QTest::newRow("left and up") << QPointF(-0.1, -2.7);
        QTest::newRow("none") << QPointF(0, 0);
    }
    void calibrationMovesEveryItem()
    {
        QFETCH(QPointF, offset);
        const PreparedReport prepared =
            prepareReport(shippedTemplate(QStringLiteral("二等分（固定行数）")), fullReceiptData(9));
        // prepared is const, so shifted gives a separate report to compare against it.
        const PreparedReport moved = prepared.shifted(offset);
        QCOMPARE(moved.pages.size(), prepared.pages.size());
        for (int p = 0; p < prepared.pages.size(); ++p) {
            const PreparedPage& before = prepared.pages.at(p);
            const PreparedPage& after = moved.pages.at(p);
            QCOMPARE(after.objects.size(), before.objects.size());
            for (int i = 0; i < before.objects.size(); ++i) {
                // Only the position changes, by exactly the offset in mm; size and text stay the
                // same for every object on every page.
                QCOMPARE(after.objects.at(i).object.rect.topLeft() -
                             before.objects.at(i).object.rect.topLeft(),
                         offset);
                QCOMPARE(after.objects.at(i).object.rect.size(), before.objects.at(i).object.rect.size());
                QCOMPARE(after.objects.at(i).object.text, before.objects.at(i).object.text);
            }
        }
    }

    /// Each printer keeps its own offset, whatever characters its name holds.
    void calibrationIsKeptPerPrinter()
    {
        // TestEnvironment gives the test its own data folder, whose Config.ini is read at the end.
        TestEnvironment env;
        // A name holding =, brackets, a semicolon and non-ASCII text, characters that carry
        // meaning in an ini file, must still act as one key.
        const QString odd = QStringLiteral("HP LaserJet=1 [财务];二楼");
        const QString dotMatrix = QStringLiteral("Epson LQ-630K");
        QVERIFY(ReadPrinterOffset(odd).isNull());
        // Offsets are whole tenths of a mm; millimetres() turns {-3, 25} into (−0.3, 2.5) as
        // checked below.
        QVERIFY(WritePrinterOffset(odd, PrinterOffset{12, -7}));
        QVERIFY(WritePrinterOffset(dotMatrix, PrinterOffset{-3, 25}));
        QCOMPARE(ReadPrinterOffset(odd), (PrinterOffset{12, -7}));
        QCOMPARE(ReadPrinterOffset(dotMatrix), (PrinterOffset{-3, 25}));
        QCOMPARE(ReadPrinterOffset(dotMatrix).millimetres(), QPointF(-0.3, 2.5));
        // A name that is only a prefix of a stored one gets no offset: keys match whole.
        QVERIFY(ReadPrinterOffset(QStringLiteral("Epson")).isNull());
        QFile ini(env.dataFolder() + QStringLiteral("/Config.ini"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(ini.readAll()).contains(QStringLiteral("[PrinterCalibration]")));
    }

    /// A template saved new is readable by all whatever the umask (it holds no secret, and the
    /// data folder around it is the owner's); a replaced one keeps its mode.
    void savedTemplateModes()
    {
        Report r;
        r.page = {100, 60, 5, 5, 5, 5, {}};
        r.setBand(band(BandKind::ReportTitle, QStringLiteral("Title"), 20));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("新模板.fr3"));
        QString error;
        // A umask of 077 would leave a new file readable by its owner only, yet the save must give
        // read access to all. The old umask is put back right after the save, before any check can
        // end the test.
        const mode_t before = ::umask(077);
        const bool saved = saveReportFile(r, path, &error);
        ::umask(before);
        QVERIFY2(saved, qPrintable(error));
        const QFileDevice::Permissions everyone = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ReadUser | QFileDevice::WriteUser |
                                                  QFileDevice::ReadGroup | QFileDevice::ReadOther;
        QCOMPARE(QFile::permissions(path), everyone);
        const QFileDevice::Permissions ownerOnly =
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
        // The file is narrowed to owner-only and then saved over: a replaced template keeps the
        // mode it had.
        QVERIFY(QFile::setPermissions(path, ownerOnly));
        QVERIFY2(saveReportFile(r, path, &error), qPrintable(error));
        QCOMPARE(QFile::permissions(path), ownerOnly);
    }

    /// A template file far larger than any template is refused before it is read.
    void hugeTemplateIsRefusedUnread()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("巨大.fr3"));
        QFile huge(path);
        // 65 << 20 bytes is 65 MiB, one more than the 64 MB limit the message states.
        QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(qint64(65) << 20)); // sparse: no disk taken
        huge.close();
        const ReportLoadResult loaded = loadReportFile(path);
        QVERIFY(!loaded.ok());
        QVERIFY2(loaded.error.contains(QStringLiteral("过大（65 MB，最多 64 MB）")),
                 qPrintable(loaded.error));
    }

    /// The scanned form is for the designer only: it never reaches paper or a PDF file.
    void backgroundIsNeverPrinted()
    {
        Report r;
        r.page = {100, 60, 5, 5, 5, 5, {}};
        r.page.background = QImage(40, 24, QImage::Format_RGB32);
        r.page.background.fill(Qt::darkBlue);
        r.setBand(band(BandKind::ReportTitle, QStringLiteral("Title"), 20));
        QString error;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("form.fr3"));
        QVERIFY(saveReportFile(r, path, &error));
        const ReportLoadResult loaded = loadReportFile(path);
        QVERIFY2(loaded.ok(), qPrintable(loaded.error));
        // The background is saved and loaded with the template, so the designer still shows it.
        QCOMPARE(loaded.report.page.background.size(), QSize(40, 24));

        const PreparedReport prepared = prepareReport(loaded.report, receiptData(0));
        QImage paper(400, 240, QImage::Format_RGB32);
        paper.fill(Qt::white);
        {
            QPainter painter(&paper);
            // At scale 4 the 100 × 60 mm page fills the 400 × 240 image. (200, 120) is its centre
            // and (20, 20) lies 5 mm in from the corner, and both would be dark blue had the
            // background been painted.
            ReportPainter::paintPage(painter, prepared.pages.first(), 4.0);
        }
        QCOMPARE(paper.pixelColor(200, 120), QColor(Qt::white));
        QCOMPARE(paper.pixelColor(20, 20), QColor(Qt::white));

        const QString pdf = dir.filePath(QStringLiteral("form.pdf"));
        QVERIFY2(ReportPainter::writePdf(prepared, pdf, &error), qPrintable(error));
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The template holds no picture besides the background, so the PDF must hold no image at
        // all.
        QVERIFY(!file.readAll().contains("/Subtype /Image"));
    }

    void emptyReportIsNotWrittenToPdf()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("空.pdf"));
        QString error;
        // A default PreparedReport has no pages; the refusal names the target and leaves no file
        // behind.
        QVERIFY(!ReportPainter::writePdf(PreparedReport(), pdf, &error));
        QVERIFY(error.contains(pdf));
        QVERIFY(!QFile::exists(pdf));
    }

    /// Places that are no file for a document are refused before anything is written.
    void pdfRefusesSpecialTargets_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("reason");
        // Expected reasons: 特殊文件 for a device, a kernel file and even a new name under /proc;
        // 不是普通文件 for a folder; 不存在 for a folder that does not exist.
        QTest::newRow("device") << QStringLiteral("/dev/full") << QStringLiteral("特殊文件");
        QTest::newRow("kernel file") << QStringLiteral("/proc/self/status") << QStringLiteral("特殊文件");
        QTest::newRow("new name in /proc") << QStringLiteral("/proc/收据.pdf") << QStringLiteral("特殊文件");
        QTest::newRow("folder") << QStringLiteral("FOLDER") << QStringLiteral("不是普通文件");
        QTest::newRow("missing folder") << QStringLiteral("FOLDER/没有/收据.pdf") << QStringLiteral("不存在");
    }
    void pdfRefusesSpecialTargets()
    {
        QFETCH(QString, target);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        // FOLDER is replaced by the temporary directory's path, so the folder cases point at a
        // folder that exists or one that does not.
        target.replace(QStringLiteral("FOLDER"), dir.path());
        QString error;
        QVERIFY(!ReportPainter::writePdf(prepareReport(receiptLikeReport(8, true), receiptData(3)), target,
                                         &error));
        QVERIFY2(error.contains(reason) && error.contains(target), qPrintable(error));
    }

    /// On a full disk (staged by a file-size limit) the PDF is not written, the reason is told and
    /// the good file of that name stays as it was; nothing temporary is left beside it.
    void pdfOnAFullDiskLeavesTheOldFile()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("月底.pdf"));
        QString error;
        // A one-line receipt makes the good file that the later write must leave untouched.
        const PreparedReport small = prepareReport(receiptLikeReport(8, true), receiptData(1));
        QVERIFY2(ReportPainter::writePdf(small, pdf, &error), qPrintable(error));
        QFile before(pdf);
        QVERIFY(before.open(QIODevice::ReadOnly));
        const QByteArray good = before.readAll();
        before.close();

        PreparedReport big;
        for (int i = 0; i < 6; ++i)
            big.append(prepareReport(receiptLikeReport(8, true), receiptData(20)));
        const QByteArray bytes = ReportPainter::pdfBytes(big);
        QVERIFY(ReportPainter::isWholePdf(bytes));
        QVERIFY(bytes.size() > good.size() + 4096);

        bool written = true;
        {
            // RLIMIT_FSIZE is set to the good file's size plus 1 KiB for this block only. Writing
            // past it fails as on a full disk, and the limit ends with the block.
            FileSizeLimit limit(good.size() + 1024);
            if (!limit.active())
                QSKIP("setrlimit(RLIMIT_FSIZE) is not allowed here, so a full disk cannot be staged");
            written = ReportPainter::writePdf(big, pdf, &error);
        }
        QVERIFY(!written);
        QVERIFY2(error.contains(pdf) && error.contains(QStringLiteral("原有的文件没有改动")),
                 qPrintable(error));
        QFile after(pdf);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), good);
        // Only the original file remains in the folder, with no temporary file left beside it,
        // hidden ones included.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("月底.pdf")});
        // A whole PDF with its last 200 bytes cut off no longer counts as whole, so isWholePdf
        // detects a truncated file.
        QVERIFY(!ReportPainter::isWholePdf(bytes.left(bytes.size() - 200)));
    }

    /// Documents written one after the other into one PDF: each is made only when the one before
    /// is on the file and let go, the pages are those of the documents joined, a picture that comes
    /// again is held once, and a document that cannot be made ends the file unwritten with its reason.
    void pdfOfDocumentsOneAfterTheOther_data()
    {
        QTest::addColumn<int>("documents");
        QTest::addColumn<int>("failing"); // the document that cannot be made; -1 none
        QTest::addColumn<QString>("error");
        QTest::newRow("thirty receipts") << 30 << -1 << QString();
        QTest::newRow("one receipt") << 1 << -1 << QString();
        // Zero documents is an error with its own reason. With failing at 9, the tenth call
        // refuses, and its reason must reach the caller.
        QTest::newRow("none") << 0 << -1 << QStringLiteral("没有可保存的收据页面");
        QTest::newRow("the tenth cannot be made") << 12 << 9 << QStringLiteral("没有找到收据：第十张");
    }
    void pdfOfDocumentsOneAfterTheOther()
    {
        QFETCH(int, documents);
        QFETCH(int, failing);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("一批.pdf"));
        // An empty file of the target's name exists beforehand, so each failing case can check
        // that it is still empty afterwards.
        QVERIFY(QFile(pdf).open(QIODevice::WriteOnly)); // an older file of that name
        QImage logo(400, 300, QImage::Format_RGB32);
        logo.fill(Qt::darkRed);
        Report r = receiptLikeReport(8, true);
        ReportObject picture;
        picture.kind = ObjectKind::Picture;
        picture.rect = QRectF(0, 0, 40, 10);
        picture.image = logo;
        // The repeating title puts the same 400 × 300 logo on every page of every document, for
        // the check that it is embedded once.
        r.band(BandKind::ReportTitle)->repeatOnEveryPage = true;
        r.band(BandKind::ReportTitle)->objects.append(picture);
        PreparedReport joined;
        int made = 0;
        bool letGo = true;
        // The callback is asked for each document in turn and must receive an empty document every
        // time, which shows the one before was let go. Returning false ends the batch, and why is
        // set only for the failing case.
        const ReportPainter::NextDocument next = [&](PreparedReport* document, QString* why) {
            letGo = letGo && document->pages.isEmpty();
            if (made == documents)
                return false;
            if (made == failing) {
                *why = QStringLiteral("没有找到收据：第十张");
                return false;
            }
            *document = prepareReport(r, receiptData(3 + made % 15));
            // joined collects the same documents and gives the page count the streamed file must
            // match.
            joined.append(*document);
            ++made;
            return true;
        };
        QString told;
        int pages = -1;
        const bool written = ReportPainter::writePdfDocuments(pdf, next, &told, &pages);
        QVERIFY(letGo);
        QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(left, QStringList{QStringLiteral("一批.pdf")}); // nothing temporary beside it
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        if (!error.isEmpty()) {
            QVERIFY(!written);
            QVERIFY2(told.contains(error), qPrintable(told));
            QVERIFY(bytes.isEmpty()); // the older file as it was
            return;
        }
        QVERIFY2(written, qPrintable(told));
        QCOMPARE(pages, int(joined.pages.size()));
        QVERIFY(ReportPainter::isWholePdf(bytes));
        // Page objects are counted as /Type /Page followed by a newline or a space, which leaves
        // out the /Type /Pages tree nodes.
        QCOMPARE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page "), joined.pages.size());
        // The logo is on every page of all documents but is embedded only once.
        QCOMPARE(bytes.count("/Subtype /Image"), 1);
    }

    /// On a full disk the streamed PDF is not written either, and the older file stays.
    void pdfOfDocumentsOnAFullDiskLeavesTheOldFile()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("月底.pdf"));
        QString error;
        QVERIFY2(
            ReportPainter::writePdf(prepareReport(receiptLikeReport(8, true), receiptData(1)), pdf, &error),
            qPrintable(error));
        QFile before(pdf);
        QVERIFY(before.open(QIODevice::ReadOnly));
        const QByteArray good = before.readAll();
        before.close();
        int made = 0;
        bool written = true;
        {
            FileSizeLimit limit(good.size() + 1024);
            if (!limit.active())
                QSKIP("setrlimit(RLIMIT_FSIZE) is not allowed here, so a full disk cannot be staged");
            written = ReportPainter::writePdfDocuments(
                pdf,
                [&made](PreparedReport* document, QString*) {
                    // The ninth call, when made was 8, ends the batch, so eight twenty-line
                    // receipts are streamed, far past the file-size limit.
                    if (made++ == 8)
                        return false;
                    *document = prepareReport(receiptLikeReport(8, true), receiptData(20));
                    return true;
                },
                &error);
        }
        QVERIFY(!written);
        QVERIFY2(error.contains(pdf) && error.contains(QStringLiteral("原有的文件没有改动")),
                 qPrintable(error));
        QFile after(pdf);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), good);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("月底.pdf")});
    }

    /// Whether a text fits is decided by the lines it prints with, measured at the printer's
    /// resolution: a box as wide as the text fits, one device pixel less does not, and the blank a
    /// line ends with takes no room.
    void fitIsDecidedToThePixel_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("measured");   ///< what the box is made to hold exactly
        QTest::addColumn<int>("lines");          ///< lines of height the box has room for
        QTest::addColumn<double>("widthPixels"); ///< added to the exact inner width
        QTest::addColumn<double>("heightPixels");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<int>("printedLines");

        const QString code = QStringLiteral("Receipt 2026-0305");
        // The box is made as wide as measured's ink plus padding, plus widthPixels device pixels.
        // At 0 the text fits; at −1 pixel, about 0.021 mm, it does not.
        QTest::newRow("exactly as wide") << code << code << 1 << 0.0 << 0.0 << false << true << 1;
        QTest::newRow("one pixel too narrow") << code << code << 1 << -1.0 << 0.0 << false << false << 1;
        // The box is sized for the first six characters only and wrapping is off, so the single
        // line is flagged.
        QTest::newRow("far too narrow") << code << code.left(6) << 1 << 0.0 << 0.0 << false << false << 1;
        // inkWidth does not count the trailing blank, so a box sized for the text without it still
        // fits.
        QTest::newRow("a trailing blank takes no room")
            << code + QLatin1Char(' ') << code << 1 << 0.0 << 0.0 << false << true << 1;
        const QString name = QStringLiteral("甲乙丙丁戊己庚辛");
        // Eight CJK characters wrap into two lines of four when the box is four characters wide
        // and two lines high.
        QTest::newRow("two lines exactly") << name << name.left(4) << 2 << 0.0 << 0.0 << true << true << 2;
        QTest::newRow("two lines, one pixel too low")
            << name << name.left(4) << 2 << 0.0 << -1.0 << true << false << 2;
        // The break after "Steel " leaves the blank at the end of the first line, where it takes
        // no width, so a box as wide as "cabinet" holds both lines.
        QTest::newRow("words wrap; the blank at the break takes no room")
            << QStringLiteral("Steel cabinet") << QStringLiteral("cabinet") << 2 << 0.0 << 0.0 << true << true
            << 2;
    }
    void fitIsDecidedToThePixel()
    {
        QFETCH(QString, text);
        QFETCH(QString, measured);
        QFETCH(int, lines);
        QFETCH(double, widthPixels);
        QFETCH(double, heightPixels);
        QFETCH(bool, wrap);
        QFETCH(bool, fits);
        QFETCH(int, printedLines);
        // One device pixel at kLayoutDpi, in mm: about 0.021.
        const double pixel = 25.4 / kLayoutDpi;
        ReportObject o = textObject(QStringLiteral("Cell"), {}, text);
        // FitRule::None keeps the font size, so only the box measurement and the breaking decide.
        o.fit = FitRule::None;
        o.wordWrap = wrap;
        // The box is the measured ink width and line height plus padding on both sides, moved by
        // the whole pixels from the data row.
        o.rect = QRectF(0, 0, inkWidthMm(o, measured) + 2 * kTextPaddingX + widthPixels * pixel,
                        linesHeightMm(o, lines) + 2 * kTextPaddingY + heightPixels * pixel);
        const FittedText fitted = fitText(o);
        QCOMPARE(fitted.fits, fits);
        QCOMPARE(fitted.lines.size(), printedLines);
        // However the text breaks, the lines joined give back the whole text, trailing blank
        // included.
        QCOMPARE(fitted.lines.join(QString()), text);
    }

    /// A long run of digits or letters that cannot stay whole breaks between its characters where
    /// it must, instead of moving whole to a line of its own and needing a third line.
    void longRunsBreakWhereTheyMust()
    {
        ReportObject o = textObject(QStringLiteral("Cell"), {}, QStringLiteral("编号 12345678901234567890"));
        o.fit = FitRule::None;
        // The box is as wide as "编号 1234567890" plus 0.01 mm and two lines high. Breaking between
        // words would move the 20-digit run to its own line and still split it, needing three
        // lines. fitText then breaks between any characters, filling the first line and leaving
        // ten digits for the second.
        o.rect = QRectF(0, 0, inkWidthMm(o, QStringLiteral("编号 1234567890")) + 2 * kTextPaddingX + 0.01,
                        linesHeightMm(o, 2) + 2 * kTextPaddingY);
        const FittedText fitted = fitText(o);
        QVERIFY2(fitted.fits, qPrintable(fitted.lines.join(QLatin1Char('|'))));
        QCOMPARE(fitted.lines,
                 (QStringList{QStringLiteral("编号 1234567890"), QStringLiteral("1234567890")}));

        // Words that fit their lines still break between words.
        o.text = QStringLiteral("Steel cabinet");
        // The box is as wide as "cabinet"; breaking between words fits, so the any-character pass
        // is never tried.
        o.rect.setWidth(inkWidthMm(o, QStringLiteral("cabinet")) + 2 * kTextPaddingX);
        QCOMPARE(fitText(o).lines, (QStringList{QStringLiteral("Steel "), QStringLiteral("cabinet")}));
    }

    /// Long product names on the shipped templates print whole in their rows without a warning.
    void longNamesOnShippedTemplatesRaiseNoWarning_data()
    {
        QTest::addColumn<QString>("templateName");
        QTest::addColumn<QString>("product");
        const QString mixed =
            QStringLiteral("惠普 HP LaserJet Pro M404dn 黑白激光打印机 双面 网络 A4 办公用");
        const QString chinese = QStringLiteral(
            "不锈钢加厚型多功能办公用品收纳柜带锁三层抽屉含安装配件及说明书和保修卡附赠防尘罩");
        // Each fixed-row template is paired with a mixed-script name and an all-CJK name, both at
        // least 40 characters long.
        for (const QString& name :
             {QStringLiteral("A4纸张（固定行数）"), QStringLiteral("二等分（固定行数）"),
              QStringLiteral("三等分（固定行数）")}) {
            QTest::newRow(qPrintable(name + QStringLiteral(" mixed"))) << name << mixed;
            QTest::newRow(qPrintable(name + QStringLiteral(" chinese"))) << name << chinese;
        }
    }
    void longNamesOnShippedTemplatesRaiseNoWarning()
    {
        QFETCH(QString, templateName);
        QFETCH(QString, product);
        QVERIFY(product.size() >= 40);
        // Two lines of the long product. Every text on every page must fit its box, and the first
        // that does not fails the test with its name and text.
        const PreparedReport prepared =
            prepareReport(shippedTemplate(templateName), fullReceiptData(2, product));
        for (const PreparedPage& page : prepared.pages)
            for (const PlacedObject& item : page.objects)
                if (item.object.kind == ObjectKind::Text && !item.fitted.fits)
                    QFAIL(
                        qPrintable(QStringLiteral("%1 flagged: %2").arg(item.object.name, item.object.text)));
        QCOMPARE(prepared.overflowCount(), 0);
    }

    /// The right-hand remark of the standard templates wraps onto its second line instead of
    /// being cut while its box has room for two.
    void rightRemarkWrapsOnShippedTemplates_data()
    {
        QTest::addColumn<QString>("templateName");
        for (const QString& name :
             {QStringLiteral("二等分（固定行数）"), QStringLiteral("二等分（自适应行数）"),
              QStringLiteral("三等分（固定行数）"), QStringLiteral("三等分（自适应行数）"),
              QStringLiteral("A4纸张（固定行数）"), QStringLiteral("A4纸张（自适应行数）"),
              QStringLiteral("三等分无明细")})
            QTest::newRow(qPrintable(name)) << name;
    }
    void rightRemarkWrapsOnShippedTemplates()
    {
        QFETCH(QString, templateName);
        Report layout = shippedTemplate(templateName);
        ReportObject* remark = layout.findObject(QStringLiteral("MemoRightRemark"));
        QVERIFY(remark != nullptr);
        // A remark one and a half times as long as its box at the smallest size it shrinks to.
        ReportObject probe = *remark;
        // probe is measured at kMinFitScale of the remark's size, the smallest size the shrink
        // steps reach.
        probe.fontSize *= kMinFitScale;
        QString text;
        // The whole sample phrase is appended until the text's width at that smallest size reaches
        // 1.5 times the remark box's height.
        while (inkWidthMm(probe, text) < 1.5 * remark->rect.height())
            text += QStringLiteral("①存根(白) ②客户(红) ③财务(黄) ");
        remark->text = text;
        // fitText runs on the remark object itself, so the template's own fit rule, rotation and
        // wrap setting decide.
        const FittedText fitted = fitText(*remark);
        QVERIFY2(fitted.fits, qPrintable(fitted.lines.join(QLatin1Char('|'))));
        QVERIFY(fitted.lines.size() >= 2);
        QCOMPARE(fitted.lines.join(QString()), text);
    }

    /// Layouts that cannot lay a receipt out on their paper are refused, naming the band or margin.
    void layoutsThatCannotPrintAreRefused_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("named");
        // named is the fragment the fault must contain, as the message words it: 报表标题 for the
        // report title and 主数据 for the master band.
        QTest::newRow("title taller than the page")
            << QStringLiteral("title 300") << QStringLiteral("报表标题");
        QTest::newRow("row taller than the page") << QStringLiteral("rows 200") << QStringLiteral("主数据");
        QTest::newRow("margins wider than the paper")
            << QStringLiteral("left 120 right 100") << QStringLiteral("左右边距");
        QTest::newRow("margins higher than the paper")
            << QStringLiteral("top 70 bottom 60") << QStringLiteral("上下边距");
        QTest::newRow("negative margin") << QStringLiteral("left -3") << QStringLiteral("负数");
        // Twenty 7 mm rows take 140 mm, more than the 120 mm printable height.
        QTest::newRow("too many rows per page")
            << QStringLiteral("perPage 20") << QStringLiteral("每页行数 20");
    }
    void layoutsThatCannotPrintAreRefused()
    {
        QFETCH(QString, change);
        QFETCH(QString, named);
        Report r = receiptLikeReport(8, true);
        // The unchanged receipt layout has no fault, so any fault found afterwards comes from the
        // change alone.
        QCOMPARE(layoutFault(r), QString());
        const QStringList words = change.split(QLatin1Char(' '));
        // change is read as key–value pairs: "left 120 right 100" sets the left margin to 120 and
        // the right to 100, and a trailing unpaired word is ignored.
        for (int i = 0; i + 1 < words.size(); i += 2) {
            const double value = words.at(i + 1).toDouble();
            const QString& what = words.at(i);
            if (what == QLatin1String("title"))
                r.band(BandKind::ReportTitle)->height = value;
            else if (what == QLatin1String("rows"))
                r.band(BandKind::MasterData)->height = value;
            else if (what == QLatin1String("perPage"))
                r.band(BandKind::MasterData)->rowsPerPage = int(value);
            else if (what == QLatin1String("left"))
                r.page.leftMargin = value;
            else if (what == QLatin1String("right"))
                r.page.rightMargin = value;
            else if (what == QLatin1String("top"))
                r.page.topMargin = value;
            else if (what == QLatin1String("bottom"))
                r.page.bottomMargin = value;
        }
        const QString fault = layoutFault(r);
        QVERIFY2(fault.contains(named), qPrintable(fault));
    }

    void shippedTemplatesCanLayAReceiptOut()
    {
        const QString folder = qEnvironmentVariable("RECEIPTS_SOURCE_DIR") + QStringLiteral("/Data/Template");
        const QStringList files = QDir(folder).entryList({QStringLiteral("*.fr3")}, QDir::Files);
        // Exactly eight template files ship; adding or removing one changes this count.
        QCOMPARE(files.size(), 8);
        for (const QString& file : files) {
            const ReportLoadResult loaded = loadReportFile(folder + QLatin1Char('/') + file);
            QVERIFY2(loaded.ok(), qPrintable(loaded.error));
            // The failure message names the file together with its fault.
            QVERIFY2(layoutFault(loaded.report).isEmpty(), qPrintable(file + layoutFault(loaded.report)));
        }
    }

    /// The offset comes from what the operator measured on the sheet printed without one:
    /// label − measured, so a printer that prints too far right is moved left.
    void offsetFromMeasurement_data()
    {
        QTest::addColumn<QPointF>("measured");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        // The third row needs no offset, so the cross's label is at (30, 30) mm. Measured 2 mm to
        // the right gives −20 tenths, which moves the print 2 mm left.
        QTest::newRow("prints 2 mm too far right") << QPointF(32, 30) << -20 << 0;
        // 28.5, 29.3 is 1.5 mm left and 0.7 mm high, so the offset is +15 and +7 tenths.
        QTest::newRow("prints too far left and too high") << QPointF(28.5, 29.3) << 15 << 7;
        QTest::newRow("prints where it should") << QPointF(30, 30) << 0 << 0;
    }
    void offsetFromMeasurement()
    {
        QFETCH(QPointF, measured);
        QFETCH(int, x);
        QFETCH(int, y);
        const PrinterOffset offset = OffsetFromMeasurement(kCalibrationCross, measured);
        QCOMPARE(offset, (PrinterOffset{x, y}));
        // Printed with the offset, the cross lands where its label says.
        QCOMPARE(measured + offset.millimetres(), kCalibrationCross);
    }

    /// A hand-edited offset that is not two numbers within ±50 mm is refused with a message naming
    /// the printer and the value; nothing is guessed.
    void handEditedOffsetsAreRefused_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        // Stored as "x,y" in tenths of a mm, with blanks around the numbers allowed. 500 is the
        // ±50 mm limit and 501 is beyond it. Anything but two integers is refused and reads as {0,
        // 0}.
        QTest::newRow("two numbers with blanks") << QStringLiteral(" 12 , -7 ") << true << 12 << -7;
        QTest::newRow("at the limit") << QStringLiteral("500,-500") << true << 500 << -500;
        QTest::newRow("beyond 50 mm") << QStringLiteral("501,0") << false << 0 << 0;
        QTest::newRow("one number") << QStringLiteral("12") << false << 0 << 0;
        QTest::newRow("three numbers") << QStringLiteral("1,2,3") << false << 0 << 0;
        QTest::newRow("words") << QStringLiteral("left,up") << false << 0 << 0;
        QTest::newRow("millimetres with a point") << QStringLiteral("1.5,2") << false << 0 << 0;
    }
    void handEditedOffsetsAreRefused()
    {
        QFETCH(QString, stored);
        QFETCH(bool, usable);
        QFETCH(int, x);
        QFETCH(int, y);
        TestEnvironment env;
        const QString printer = QStringLiteral("Epson LQ-630K");
        // The raw string goes straight into the calibration section, as a hand edit would.
        QVERIFY(WriteIniString(kCalibrationSection, printer, stored));
        // error starts non-empty, so a usable value must clear it, not just leave it as it was.
        QString error = QStringLiteral("stale");
        QCOMPARE(ReadPrinterOffset(printer, &error), (PrinterOffset{x, y}));
        QCOMPARE(error.isEmpty(), usable);
        if (!usable)
            QVERIFY2(error.contains(printer) && error.contains(stored.trimmed()), qPrintable(error));
    }

    /// An offset that would put printed items wholly off the paper is refused.
    void offsetsOffThePaperAreRefused()
    {
        PreparedReport small;
        small.pageWidth = 100;
        small.pageHeight = 50;
        PreparedPage page;
        PlacedObject stamp;
        // A 30 × 5 mm stamp at (60, 10) on a 100 × 50 mm page; offsets are in tenths of a mm.
        stamp.object.rect = QRectF(60, 10, 30, 5);
        page.objects.append(stamp);
        small.pages.append(page);
        // 300 moves the stamp 30 mm right, to 90–120 mm; part of it is still within the 100 mm
        // width, so the offset is allowed.
        QCOMPARE(OffsetFault(small, PrinterOffset{300, 0}, QStringLiteral("P")), QString()); // partly off
        // 450 moves it to 105–135 mm, wholly past the edge; the message names the printer in
        // quotes.
        const QString off = OffsetFault(small, PrinterOffset{450, 0}, QStringLiteral("P"));
        QVERIFY2(off.contains(QStringLiteral("移出纸张")) && off.contains(QStringLiteral("“P”")),
                 qPrintable(off));
        // −450 lifts it from 10–15 mm to −35 to −30 mm, wholly above the page.
        QVERIFY(!OffsetFault(small, PrinterOffset{0, -450}, QStringLiteral("P")).isEmpty());
        // 501 is refused for passing the ±50 mm limit, wherever it would move the stamp.
        QVERIFY(
            OffsetFault(small, PrinterOffset{0, 501}, QStringLiteral("P")).contains(QStringLiteral("±50")));
    }

    /// A print goes to the queue as one whole PDF, moved by the printer's calibration; the
    /// calibration sheet goes unmoved; a queue that refuses is told, never taken as printed.
    void printsGoToTheQueueAndRefusalsAreTold()
    {
        TestEnvironment env;
        ScriptedPrintQueue queue({QStringLiteral("Office")});
        // Office is calibrated 50 tenths, that is 5 mm, to the right.
        QVERIFY(WritePrinterOffset(QStringLiteral("Office"), PrinterOffset{50, 0}));
        // Finds the x of the word beginning "(30," in pdftotext's bounding-box output and converts
        // it from PDF points to mm (× 25.4 / 72); −1 means the file or the word was not found.
        const auto crossLabelX = [](const QByteArray& pdf) {
            QTemporaryDir dir;
            QFile file(dir.filePath(QStringLiteral("sheet.pdf")));
            if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
                return -1.0;
            file.close();
            QProcess p;
            p.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-bbox"), file.fileName(), QStringLiteral("-")});
            p.waitForFinished(-1);
            const QString html = QString::fromUtf8(p.readAllStandardOutput());
            const QRegularExpression word(QStringLiteral("xMin=\"([0-9.]+)\"[^>]*>\\(30,</word>"));
            const QRegularExpressionMatch m = word.match(html);
            return m.hasMatch() ? m.captured(1).toDouble() * 25.4 / 72 : -1.0;
        };

        PrintJob job;
        job.printer = QStringLiteral("Office");
        // Uncalibrated, the sheet prints where it is drawn, so the label starts at the cross's x
        // plus 2 mm.
        job.calibrated = false;
        PrintSubmission sent = SendToPrinter(CalibrationSheet(), job);
        QVERIFY2(sent.ok(), qPrintable(sent.error));
        // 41 is the id the scripted queue gives this first job.
        QCOMPARE(sent.jobId, 41);
        QVERIFY(ReportPainter::isWholePdf(queue.documents.last()));
        // The label starts 1.5 mm right of the cross, its text 0.5 mm inside its box.
        const double labelX = kCalibrationCross.x() + 2.0;
        QVERIFY2(qAbs(crossLabelX(queue.documents.last()) - labelX) < 0.1,
                 qPrintable(QString::number(crossLabelX(queue.documents.last()))));

        job.calibrated = true;
        sent = SendToPrinter(CalibrationSheet(), job);
        QVERIFY2(sent.ok(), qPrintable(sent.error));
        // Calibrated, everything moves 5 mm right, the label included.
        QVERIFY2(qAbs(crossLabelX(queue.documents.last()) - (labelX + 5)) < 0.1,
                 qPrintable(QString::number(crossLabelX(queue.documents.last()))));

        queue.refusal = QStringLiteral("打印机“Office”的队列拒绝接收打印任务");
        // The queue's refusal comes back as the error unchanged, and the print counts as not sent.
        sent = SendToPrinter(CalibrationSheet(), job);
        QVERIFY(!sent.ok());
        QCOMPARE(sent.error, queue.refusal);

        job.printer = QStringLiteral("Nowhere");
        sent = SendToPrinter(CalibrationSheet(), job);
        QVERIFY(sent.error.contains(QStringLiteral("没有名为“Nowhere”的打印机")));
        // Three jobs reached the queue, the refused one among them; a printer that does not exist
        // never reaches it.
        QCOMPARE(queue.jobs.size(), 3);

        // An unreadable stored offset stops the print before the queue, and the message quotes the
        // bad value.
        QVERIFY(WriteIniString(kCalibrationSection, QStringLiteral("Office"), QStringLiteral("links")));
        job.printer = QStringLiteral("Office");
        sent = SendToPrinter(CalibrationSheet(), job);
        QVERIFY(sent.error.contains(QStringLiteral("links")));
        QCOMPARE(queue.jobs.size(), 3);
    }

    /// A large logo goes into a PDF once per document, at the resolution it prints at, however many
    /// pages and receipts carry it (each receipt loads it anew).
    void picturesAreEmbeddedOncePerDocument()
    {
        QTemporaryDir dir;
        const QString logoFile = dir.filePath(QStringLiteral("logo.png"));
        // A 4000 × 3000 picture, large enough that storing it at full size would show in the file
        // size.
        QImage big(4000, 3000, QImage::Format_RGB32);
        big.fill(Qt::darkRed);
        {
            QPainter p(&big);
            p.fillRect(500, 500, 3000, 2000, Qt::yellow);
        }
        QVERIFY(big.save(logoFile));
        PreparedReport job;
        for (int receipt = 0; receipt < 10; ++receipt) {
            Report r = receiptLikeReport(8, true);
            ReportObject logo;
            logo.kind = ObjectKind::Picture;
            logo.name = QStringLiteral("PicLogo");
            logo.rect = QRectF(0, 0, 40, 10);
            QVERIFY(logo.image.load(logoFile));
            r.band(BandKind::ReportTitle)->repeatOnEveryPage = true;
            r.band(BandKind::ReportTitle)->objects.append(logo);
            // Each receipt loads the logo anew into its own image; twelve lines at eight per page
            // give two pages, 20 over ten receipts.
            job.append(prepareReport(r, receiptData(12)));
        }
        QCOMPARE(job.pages.size(), 20);
        const QByteArray pdf = ReportPainter::pdfBytes(job);
        QVERIFY(ReportPainter::isWholePdf(pdf));
        QCOMPARE(pdf.count("/Subtype /Image"), 1);
        // 40 × 10 mm at 300 dpi.
        QVERIFY2(pdf.contains("/Width 472") && pdf.contains("/Height 118"), pdf.left(0).constData());
        // A file under 2 MiB shows the picture was stored once, at print resolution.
        QVERIFY2(pdf.size() < 2 * 1024 * 1024, qPrintable(QString::number(pdf.size())));
    }

    // prepareReport returns before opening any page when the layout is empty, whatever data it is
    // given.
    void emptyReportHasNoPage() { QVERIFY(prepareReport(Report(), receiptData(3)).pages.isEmpty()); }

    void expressions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");

        // A reference [source."field"] is replaced by that field of the source's current row, here
        // its only row.
        QTest::newRow("field alone") << "[frxDsMain.\"PayUnit\"]"
                                     << ""
                                     << "澄川贸易";
        QTest::newRow("mixed with text") << "交款单位：[frxDsMain.\"PayUnit\"]，经办"
                                         << ""
                                         << "交款单位：澄川贸易，经办";
        QTest::newRow("two fields") << "[frxDsMain.\"PayType\"]/[frxDsMain.\"Payee\"]"
                                    << ""
                                    << "现金/李四";
        QTest::newRow("field name ignores case") << "[frxDsMain.\"payunit\"]"
                                                 << ""
                                                 << "澄川贸易";
        // An unknown source or field evaluates to nothing and leaves the text around it.
        QTest::newRow("unknown source") << "A[frxDsNone.\"PayUnit\"]B"
                                        << ""
                                        << "AB";
        QTest::newRow("unknown field") << "A[frxDsMain.\"Nothing\"]B"
                                       << ""
                                       << "AB";
        // Brackets that hold no source."field" reference stay as written, and so does a reference
        // that is never closed.
        QTest::newRow("plain brackets stay") << "[如地址、电话等]"
                                             << ""
                                             << "[如地址、电话等]";
        QTest::newRow("unclosed reference") << "[frxDsMain.\"PayUnit\""
                                            << ""
                                            << "[frxDsMain.\"PayUnit\"";
        // A null value prints as empty, even under a number format.
        QTest::newRow("null value") << "[frxDsMain.\"Remark\"]"
                                    << "%2.2n"
                                    << "";
        // %2.2n groups thousands and rounds to two decimals: 1234567.005 becomes 1,234,567.01.
        QTest::newRow("thousands, two decimals") << "￥[frxDsMain.\"TotalMoney\"]"
                                                 << "%2.2n"
                                                 << "￥1,234,567.01";
        QTest::newRow("small number") << "[frxDsMain.\"Small\"]"
                                      << "%2.2n"
                                      << "0.50";
        QTest::newRow("negative") << "[frxDsMain.\"Negative\"]"
                                  << "%2.2n"
                                  << "-1,000.00";
        // %0.1f gives one decimal and no grouping.
        QTest::newRow("fixed without separators") << "[frxDsMain.\"TotalMoney\"]"
                                                  << "%0.1f"
                                                  << "1234567.0";
        // A value that is not a number stays as it is under a number format.
        QTest::newRow("not a number stays") << "[frxDsMain.\"PayUnit\"]"
                                            << "%2.2n"
                                            << "澄川贸易";
        // A date format applies to a stored date-time text, and a midnight time stays on its own
        // day.
        QTest::newRow("date") << "[frxDsMain.\"ReceiptDate\"]"
                              << "yyyy 年 MM 月 dd 日"
                              << "2026 年 03 月 05 日";
        QTest::newRow("midnight date") << "[frxDsMain.\"MidnightDate\"]"
                                       << "yyyy 年 MM 月 dd 日"
                                       << "2026 年 12 月 31 日";
        QTest::newRow("date and time") << "[frxDsMain.\"ReceiptDate\"]"
                                       << "yyyy-MM-dd HH:mm"
                                       << "2026-03-05 14:07";
        // With no format the stored text prints unchanged.
        QTest::newRow("no format keeps stored text") << "[frxDsMain.\"ReceiptDate\"]"
                                                     << ""
                                                     << "2026-03-05 14:07:09";
        // A query may give two columns whose names differ in case only: the later one counts,
        // however the template spells the name.
        QTest::newRow("name twice, as spelt first") << "[frxDsMain.\"Twice\"]"
                                                    << ""
                                                    << "后";
        QTest::newRow("name twice, as spelt last") << "[frxDsMain.\"TWICE\"]"
                                                   << ""
                                                   << "后";
        QTest::newRow("name twice, other case") << "[frxDsMain.\"twice\"]"
                                                << ""
                                                << "后";
    }
    void expressions()
    {
        QFETCH(QString, text);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        ReportData data;
        data.add(ReportDataSource(
            QStringLiteral("frxDsMain"),
            {QStringLiteral("PayUnit"), QStringLiteral("PayType"), QStringLiteral("Payee"),
             QStringLiteral("Remark"), QStringLiteral("TotalMoney"), QStringLiteral("Small"),
             QStringLiteral("Negative"), QStringLiteral("ReceiptDate"), QStringLiteral("MidnightDate"),
             QStringLiteral("Twice"), QStringLiteral("TWICE")},
            {{QStringLiteral("澄川贸易"), QStringLiteral("现金"), QStringLiteral("李四"), QVariant(),
              1234567.005, 0.5, -1000.0, QStringLiteral("2026-03-05 14:07:09"),
              QStringLiteral("2026-12-31 00:00:00"), QStringLiteral("前"), QStringLiteral("后")}}));
        QCOMPARE(evaluateText(text, format, data), expected);
    }

    /// A stored time is shown as it was written in any time zone, also one the clocks skipped when
    /// summer time began there (02:30 on 8 March 2026 in New York).
    void storedTimesAreShownAsTheyStand()
    {
        // TZ is saved along with whether it was set at all, so an unset TZ is unset again rather
        // than left empty.
        const QByteArray zone = qgetenv("TZ");
        const bool hadZone = qEnvironmentVariableIsSet("TZ");
        qputenv("TZ", "America/New_York");
        // tzset makes the C library read the new TZ before the text is evaluated.
        tzset();
        ReportData data;
        data.add(ReportDataSource(QStringLiteral("frxDsMain"), {QStringLiteral("ReceiptDate")},
                                  {{QStringLiteral("2026-03-08 02:30:00")}}));
        const QString shown = evaluateText(QStringLiteral("[frxDsMain.\"ReceiptDate\"]"),
                                           QStringLiteral("yyyy 年 MM 月 dd 日 HH:mm"), data);
        // The zone is put back before the comparison, so a failing QCOMPARE cannot leave it
        // changed for later tests.
        if (hadZone)
            qputenv("TZ", zone);
        else
            qunsetenv("TZ");
        tzset();
        QCOMPARE(shown, QStringLiteral("2026 年 03 月 08 日 02:30"));
    }

    /// Times as the database writes them are read the quick way; any other text goes through the
    /// general parser or stays as it is, as before.
    void storedTimeShapes_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("date and time") << "2026-03-05 14:07:09"
                                       << "2026-03-05 14:07:09";
        // A date alone gets midnight.
        QTest::newRow("date alone") << "2026-03-05"
                                    << "2026-03-05 00:00:00";
        QTest::newRow("the last second of a day") << "2026-12-31 23:59:59"
                                                  << "2026-12-31 23:59:59";
        QTest::newRow("leap day") << "2028-02-29 08:00:00"
                                  << "2028-02-29 08:00:00";
        // An impossible day or hour is not normalised; the stored text is shown as it stands.
        QTest::newRow("no such day stays") << "2026-02-30 10:00:00"
                                           << "2026-02-30 10:00:00";
        QTest::newRow("no such hour stays") << "2026-03-05 25:00:00"
                                            << "2026-03-05 25:00:00";
        QTest::newRow("letters stay") << "abcd-03-05"
                                      << "abcd-03-05";
        // Only digits count in the quick form, so a sign in a digit position leaves the text as
        // written.
        QTest::newRow("a sign is no digit") << "2026-+3-05"
                                            << "2026-+3-05";
        // The ISO form with a T goes through the general parser and comes out in the requested
        // format.
        QTest::newRow("ISO form") << "2026-03-05T14:07:09"
                                  << "2026-03-05 14:07:09";
        QTest::newRow("other text stays") << "明天"
                                          << "明天";
    }
    void storedTimeShapes()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(formatValue(stored, QStringLiteral("yyyy-MM-dd HH:mm:ss")), shown);
    }

    void layoutSurvivesSaveAndLoad()
    {
        Report r = receiptLikeReport(8, true);
        r.setBand(band(BandKind::PageFooter, QStringLiteral("Foot"), 4));
        // The text holds a newline, angle brackets, an ampersand and quotes, which the XML file
        // form must escape and give back whole.
        ReportObject text =
            textObject(QStringLiteral("Remark"), {192.25, 25, 8, 64},
                       QStringLiteral("第一行\n<第二行> & \"引号\""), QStringLiteral("yyyy 年 MM 月 dd 日"));
        text.fontFamily = QStringLiteral("WenQuanYi Micro Hei");
        text.fontSize = 10.5;
        text.bold = true;
        text.underline = true;
        text.color = QColor(QStringLiteral("#ff0000"));
        text.hAlign = HAlign::Right;
        text.vAlign = VAlign::Bottom;
        text.wordWrap = false;
        // Every attribute is set away from its default, so the loaded copy can only match if each
        // one is saved.
        text.frame = FrameLeft | FrameBottom;
        text.rotation = 270;
        text.lineWidth = 0.3;
        ReportObject line;
        line.kind = ObjectKind::Line;
        line.name = QStringLiteral("Rule");
        // A zero-height rule must come back as a line with its rectangle unchanged.
        line.rect = QRectF(0, 7, 185, 0);
        ReportObject box;
        box.kind = ObjectKind::Rectangle;
        box.name = QStringLiteral("Box");
        box.rect = QRectF(1, 2, 3, 4);
        ReportObject picture;
        picture.kind = ObjectKind::Picture;
        picture.name = QStringLiteral("PicLogo");
        picture.rect = QRectF(0, 0, 40, 10);
        picture.image = QImage(8, 4, QImage::Format_ARGB32);
        picture.image.fill(Qt::red);
        r.bands.first().objects << text << line << box << picture;

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("样板.fr3"));
        QString error;
        QVERIFY(saveReportFile(r, path, &error));
        const ReportLoadResult loaded = loadReportFile(path);
        QVERIFY2(loaded.ok(), qPrintable(loaded.error));
        QCOMPARE(loaded.fileName, path);
        QCOMPARE(loaded.report.bands.size(), r.bands.size());
        QCOMPARE(loaded.report.page.width, 218.0);
        QCOMPARE(loaded.report.page.bottomMargin, 5.0);
        const ReportBand* master = loaded.report.band(BandKind::MasterData);
        QVERIFY(master != nullptr);
        QCOMPARE(master->dataSource, QStringLiteral("frxDsDetail"));
        QCOMPARE(master->rowsPerPage, 8);
        QVERIFY(master->fillEmptyRows);
        Report copy = loaded.report;
        const ReportObject* t = copy.findObject(QStringLiteral("Remark"));
        QVERIFY(t != nullptr);
        QCOMPARE(t->text, text.text);
        QCOMPARE(t->rect, text.rect);
        QCOMPARE(t->fontSize, 10.5);
        QVERIFY(t->bold && t->underline && !t->wordWrap);
        // The colour written from #ff0000 reads back equal to Qt::red.
        QCOMPARE(t->color, QColor(Qt::red));
        QCOMPARE(t->hAlign, HAlign::Right);
        QCOMPARE(t->vAlign, VAlign::Bottom);
        QCOMPARE(t->frame, FrameLeft | FrameBottom);
        QCOMPARE(t->rotation, 270);
        QCOMPARE(t->format, text.format);
        QCOMPARE(t->lineWidth, 0.3);
        QCOMPARE(copy.findObject(QStringLiteral("Rule"))->kind, ObjectKind::Line);
        QCOMPARE(copy.findObject(QStringLiteral("Rule"))->rect, line.rect);
        QCOMPARE(copy.findObject(QStringLiteral("Box"))->kind, ObjectKind::Rectangle);
        QCOMPARE(copy.findObject(QStringLiteral("PicLogo"))->image.size(), QSize(8, 4));
        // frxDsMain is used by both title and footer but is listed once, before frxDsDetail.
        QCOMPARE(copy.referencedSources(),
                 (QStringList{QStringLiteral("frxDsMain"), QStringLiteral("frxDsDetail")}));
    }

    void documentedExampleIsAWorkingTemplate()
    {
        const QString source = qEnvironmentVariable("RECEIPTS_SOURCE_DIR");
        if (source.isEmpty())
            QSKIP("RECEIPTS_SOURCE_DIR not set");
        QFile doc(source + QStringLiteral("/docs/report-format.md"));
        QVERIFY(doc.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(doc.readAll());
        // The first xml block of the format documentation. begin + 7 skips the seven characters of
        // the opening fence and its newline, and end is the closing fence.
        const qsizetype begin = text.indexOf(QStringLiteral("```xml\n"));
        QVERIFY(begin >= 0);
        const qsizetype end = text.indexOf(QStringLiteral("```"), begin + 7);
        Report example;
        QString error;
        QVERIFY2(parseReportXml(text.mid(begin + 7, end - begin - 7).toUtf8(), &example, &error),
                 qPrintable(error));
        const PreparedReport prepared = prepareReport(example, receiptData(5));
        // With five detail lines the example needs two pages; the second ends with three filler
        // rows, and its page footer's top is at 130 − 5 − 5 = 120 mm.
        QCOMPARE(prepared.pages.size(), 2);
        QCOMPARE(prepared.pages.at(1).bandsOf(BandKind::Child).size(), 3);
        QCOMPARE(prepared.pages.at(1).bandsOf(BandKind::PageFooter).first().rect.top(), 130.0 - 5 - 5);
    }

    void missingFileGivesEmptyReportWithoutError()
    {
        QTemporaryDir dir;
        // A path that does not exist is not an error: the result is ok, with an empty report and
        // no file name.
        const ReportLoadResult loaded = loadReportFile(dir.filePath(QStringLiteral("没有.fr3")));
        QVERIFY(loaded.ok());
        QVERIFY(loaded.report.isEmpty());
        QVERIFY(loaded.fileName.isEmpty());
    }

    void badFilesAreRefusedNamingTheFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        // Each content fails in its own way: not XML, unbalanced tags, a root other than report,
        // no bytes at all, an unknown band type, a second master band, a size that is not a
        // number, a rotation of 45 and an unknown object element.
        QTest::newRow("not XML") << QByteArray("这不是模板");
        QTest::newRow("broken XML") << QByteArray("<report><page width=\"10\"></report>");
        QTest::newRow("other root") << QByteArray("<layout/>");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("unknown band") << QByteArray("<report><band type=\"groupHeader\"/></report>");
        QTest::newRow("two master bands")
            << QByteArray("<report><band type=\"masterData\"/><band type=\"masterData\"/></report>");
        QTest::newRow("size not a number")
            << QByteArray("<report><page width=\"宽\" height=\"1\"/></report>");
        QTest::newRow("bad rotation")
            << QByteArray("<report><band type=\"footer\"><text rotation=\"45\">x</text></band></report>");
        QTest::newRow("unknown object")
            << QByteArray("<report><band type=\"footer\"><chart/></band></report>");
    }
    void badFilesAreRefusedNamingTheFile()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("坏模板.fr3"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        const ReportLoadResult loaded = loadReportFile(path);
        QVERIFY(!loaded.ok());
        // The error names the file, and no part of a refused file is kept in the report.
        QVERIFY2(loaded.error.contains(path), qPrintable(loaded.error));
        QVERIFY(loaded.report.isEmpty());
    }
};

RECEIPTS_PAINTING_TEST_MAIN(TestReportEngine)
#include "test_reportengine.moc"
