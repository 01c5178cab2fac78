/*
 * Tests that turn stored receipts into prepared report pages through PrepareReceiptReport,
 * PrepareReceiptsReport and WriteReceiptsPdf, and that load the template files directly with
 * loadReportFile to check their layout in millimetres. Each test builds a fresh TestEnvironment
 * first and stores receipts through InsertReceipt, so every template lookup, settings read and
 * dialog happens inside that environment. The prepared tests look at bands by kind and index on
 * each page and read object texts through the local helpers. The layout tests look at band
 * heights, object rectangles, alignments, frames and formats in the template before any data is
 * merged. Failures are checked both as an error string on the result and as dialogs recorded in
 * env.dialogs.
 */
#include "core/receipts/ReceiptReport.h"
#include "core/receipts/tests/ReceiptFixture.h"
#include "core/report/ReportFile.h"
#include "core/settings/AppPaths.h"
#include "core/storage/AdoHelper.h"
#include "core/storage/ResultSet.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace report;

namespace {

// The half-sheet template with a fixed number of table rows; most tests print with it, and its
// file is both prepared and loaded raw, so its name must match a file that TemplateFilePath
// resolves.
const QString kReference = QStringLiteral("二等分（固定行数）");

QString objectText(const PreparedPage& page, int bandIndex, const QString& name)
{
    const PlacedObject* o = page.object(bandIndex, name);
    return o ? o->object.text : QStringLiteral("<none>");
}

// The post-decrement counts matches down: with nth = 2 the first two bands of that kind take nth
// to 1 and then 0, and the third one returns its index. It returns -1 when the page has fewer
// matching bands, which later makes bands.at fail loudly.
int bandIndexOf(const PreparedPage& page, BandKind kind, int nth = 0)
{
    for (int i = 0; i < page.bands.size(); ++i)
        if (page.bands.at(i).kind == kind && nth-- == 0)
            return i;
    return -1;
}

// QVERIFY inside this void helper only returns from the helper; the failure is recorded, but the
// calling test goes on, so the template or file it expected may be absent.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

} // namespace

// Each slot builds its own TestEnvironment, so no receipts, settings or dialogs carry over from
// one test to the next.
class TestReceiptReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void referenceTemplatePagesNineLines()
    {
        TestEnvironment env;
        InsertReceipt(env, QStringLiteral("SJ20260305001"), 9);
        // The number is asked in lower case while it is stored in upper case; the lookup ignores
        // letter case and the printed number keeps the stored spelling.
        const ReceiptReport r = PrepareReceiptReport(kReference, QStringLiteral("sj20260305001"));
        QVERIFY2(r.ok(), qPrintable(r.error));
        // Paper in millimetres; the title band is 218 - 5 - 5 = 208 mm wide between the 5 mm side
        // margins.
        QCOMPARE(r.prepared.pageWidth, 218.0);
        QCOMPARE(r.prepared.pageHeight, 130.0);
        QCOMPARE(r.prepared.pages.size(), 2);

        const PreparedPage& first = r.prepared.pages.at(0);
        const PreparedPage& second = r.prepared.pages.at(1);
        QCOMPARE(first.bandsOf(BandKind::MasterData).size(), 8);
        QCOMPARE(first.bandsOf(BandKind::Child).size(), 0);
        QCOMPARE(first.bandsOf(BandKind::Footer).size(), 0);
        QCOMPARE(second.bandsOf(BandKind::MasterData).size(), 1);
        QCOMPARE(second.bandsOf(BandKind::Child).size(), 7);
        QCOMPARE(second.bandsOf(BandKind::Footer).size(), 1);

        // The title sits at the top margin, the table 35 mm below it, rows of 7 mm.
        const int title = bandIndexOf(first, BandKind::ReportTitle);
        // The title starts at the 5 mm top margin and is 35 mm high, so the table starts at 5 + 35
        // = 40 mm.
        QCOMPARE(first.bands.at(title).rect, QRectF(5, 5, 208, 35));
        QCOMPARE(objectText(first, title, QStringLiteral("MemoReceiptNO")),
                 QStringLiteral("NO.SJ20260305001"));
        QCOMPARE(objectText(first, title, QStringLiteral("MemoDate")), QStringLiteral("2026 年 03 月 05 日"));
        QCOMPARE(objectText(first, title, QStringLiteral("MemoPayUnit")),
                 QStringLiteral("交款单位：澄川贸易公司"));
        QCOMPARE(objectText(first, title, QStringLiteral("MemoTitle")), QStringLiteral("澄 川 软 件"));
        // Only the receipt number is checked for its red colour; the other title texts keep
        // whatever colour the template gives them.
        QCOMPARE(first.object(title, QStringLiteral("MemoReceiptNO"))->object.color, QColor(Qt::red));
        const PlacedObject* right = first.object(title, QStringLiteral("MemoRightRemark"));
        QCOMPARE(right->object.rotation, 270);
        // Template coordinates are shifted by the page margins when placed: the remark at 192.5/25
        // mm in the template lands at 197.5/30 mm on the paper.
        QCOMPARE(right->object.rect, QRectF(5 + 192.5, 5 + 25, 8, 64));

        for (int i = 0; i < 8; ++i) {
            const int b = bandIndexOf(first, BandKind::MasterData, i);
            // Rows follow each other without gaps: row i starts at 40 + 7 × i, so the eighth row
            // (i = 7) starts at 89 mm.
            QCOMPARE(first.bands.at(b).rect.top(), 40.0 + 7 * i);
            QCOMPARE(objectText(first, b, QStringLiteral("MemoProduct")),
                     QStringLiteral("产品%1 规格A").arg(i + 1, 2, 10, QLatin1Char('0')));
        }
        // Line 8: 1.50 × 8 × 2 = 24.00 in the boxes 十 元 角 分; the price with two decimals.
        const int eighth = bandIndexOf(first, BandKind::MasterData, 7);
        // The price keeps two decimals even when whole. The boxes are filled from the right:
        // Money1 and Money2 hold the two decimals, Money3 the units, Money4 the tens, Money5 gets
        // the currency sign just left of the first digit, and every box further left stays empty.
        QCOMPARE(objectText(first, eighth, QStringLiteral("MemoPrice")), QStringLiteral("12.00"));
        QCOMPARE(objectText(first, eighth, QStringLiteral("MemoNum")), QStringLiteral("2"));
        QCOMPARE(objectText(first, eighth, QStringLiteral("MemoMoney4")), QStringLiteral("2"));
        QCOMPARE(objectText(first, eighth, QStringLiteral("MemoMoney3")), QStringLiteral("4"));
        QCOMPARE(objectText(first, eighth, QStringLiteral("MemoMoney2")), QStringLiteral("0"));
        QCOMPARE(objectText(first, eighth, QStringLiteral("MemoMoney5")), QStringLiteral("￥"));
        QCOMPARE(objectText(first, eighth, QStringLiteral("MemoMoney6")), QString());

        // Page 2 carries the title again (number and headings); line 9 in the table area, then 7 empty
        // rows and the total.
        QCOMPARE(second.bandsOf(BandKind::ReportTitle).size(), 1);
        // The continued sheet repeats the title band, so the number can be read from it just as on
        // page one.
        QCOMPARE(
            objectText(second, bandIndexOf(second, BandKind::ReportTitle), QStringLiteral("MemoReceiptNO")),
            QStringLiteral("NO.SJ20260305001"));
        // The second page's table again starts at 40 mm, right under the repeated title, and its
        // last empty row (the eighth row, index 7) starts at 40 + 49 = 89 mm.
        QCOMPARE(second.bandsOf(BandKind::MasterData).first().rect.top(), 40.0);
        QCOMPARE(second.bandsOf(BandKind::Child).last().rect.top(), 40.0 + 7 * 7);
        const int footer = bandIndexOf(second, BandKind::Footer);
        // The footer follows the eight rows: 40 + 8 × 7 = 96 mm, and its 25 mm end at 121 mm,
        // inside the 130 - 5 = 125 mm printable bottom.
        QCOMPARE(second.bands.at(footer).rect, QRectF(5, 40 + 8 * 7, 208, 25));
        // Each line i adds 1.50 × i × 2 = 3i, so nine lines total 3 × 45 = 135, written in words
        // and with the currency sign in the footer.
        QCOMPARE(objectText(second, footer, QStringLiteral("MemoTotalBig")),
                 QStringLiteral("合计人民币（大写）壹佰叁拾伍元零角零分"));
        QCOMPARE(objectText(second, footer, QStringLiteral("MemoTotal")), QStringLiteral("￥135.00"));
        QCOMPARE(objectText(second, footer, QStringLiteral("MemoPayee")), QStringLiteral("收款人：李出纳"));
        QCOMPARE(objectText(second, footer, QStringLiteral("MemoBottomRemark")),
                 QStringLiteral(
                     "澄川软件欢迎您再次光临！ \r\n(下方备注可通过按钮[打印收据]->[打印设置]窗口进行设置)"));
    }

    /// The half-sheet receipt with a fixed number of rows follows the receipt window's own layout:
    /// columns, heading, line and empty-line rows share the same rules (mm from the left margin).
    void referenceTemplateColumns_data()
    {
        // One row per table column: the heading text, its left and right edge in mm from the left
        // margin, the detail field it prints (empty for the amount, whose digit boxes are checked
        // in their own test) and the expected alignment of the line cell.
        QTest::addColumn<QString>("heading");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("align");

        QTest::newRow("name") << QStringLiteral("名  称  及  规  格") << 5.0 << 60.0
                              << QStringLiteral("Product") << int(HAlign::Center);
        QTest::newRow("unit") << QStringLiteral("单位") << 60.0 << 70.0 << QStringLiteral("ProUnit")
                              << int(HAlign::Center);
        QTest::newRow("quantity") << QStringLiteral("数量") << 70.0 << 85.0 << QStringLiteral("Num")
                                  << int(HAlign::Center);
        QTest::newRow("price") << QStringLiteral("单  价") << 85.0 << 110.0 << QStringLiteral("Price")
                               << int(HAlign::Right);
        QTest::newRow("amount") << QStringLiteral("金    额") << 110.0 << 155.0 << QString()
                                << int(HAlign::Center);
        QTest::newRow("remark") << QStringLiteral("备   注") << 155.0 << 190.0 << QStringLiteral("Remark")
                                << int(HAlign::Center);
    }
    void referenceTemplateColumns()
    {
        QFETCH(QString, heading);
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(QString, field);
        QFETCH(int, align);
        TestEnvironment env;
        // The template is read raw with loadReportFile, so the rectangles compared below are
        // band-relative and not yet shifted by the margins.
        const ReportLoadResult file = loadReportFile(TemplateFilePath(kReference));
        QVERIFY2(file.ok(), qPrintable(file.error));
        const Report& layout = file.report;
        QCOMPARE(layout.page.leftMargin, 5.0);
        QCOMPARE(layout.page.topMargin, 5.0);
        QCOMPARE(layout.page.rightMargin, 5.0);
        QCOMPARE(layout.page.bottomMargin, 5.0);

        // Heading: bold, centred, framed, from 25 mm to 35 mm; the amount caption over the upper half.
        const ReportBand* title = layout.band(BandKind::ReportTitle);
        QVERIFY(title != nullptr);
        const ReportObject* head = nullptr;
        // Heading texts are unique within the title band; if two objects had the same text, the
        // last one found would be compared.
        for (const ReportObject& o : title->objects)
            if (o.text == heading)
                head = &o;
        QVERIFY2(head != nullptr, qPrintable(heading));
        // The amount heading is only 5 mm high because the place headings of the digit boxes take
        // the lower 5 mm from 30 to 35 mm; every other heading fills the whole 10 mm.
        const double headHeight = field.isEmpty() ? 5 : 10;
        // Headings span 25 to 35 mm in the 35 mm title band, so the table rows begin right below
        // them at the band's end.
        QCOMPARE(head->rect, QRectF(from, 25, to - from, headHeight));
        QVERIFY(head->bold);
        QCOMPARE(head->hAlign, HAlign::Center);
        QCOMPARE(head->frame, int(FrameAll));

        // The line row and the empty row draw the same rules, 7 mm high.
        const ReportBand* lines = layout.band(BandKind::MasterData);
        const ReportBand* empty = layout.band(BandKind::Child);
        QVERIFY(lines != nullptr && empty != nullptr);
        QCOMPARE(lines->height, 7.0);
        QCOMPARE(empty->height, 7.0);
        // The empty row must hold the same number of objects as the line row, because the checks
        // below match cells of the two rows by position.
        QCOMPARE(lines->objects.size(), empty->objects.size());
        if (field.isEmpty())
            return; // the digit boxes are checked on their own
        // The distance to the found element becomes an index; when no object has the name, it
        // equals the size and the check below fails.
        const qsizetype at = std::find_if(lines->objects.cbegin(), lines->objects.cend(),
                                          [&field](const ReportObject& o) {
                                              return o.name == QStringLiteral("Memo") + field;
                                          }) -
                             lines->objects.cbegin();
        QVERIFY2(at < lines->objects.size(), qPrintable(field));
        const ReportObject& cell = lines->objects.at(at);
        // Line cells take their value from a field of frxDsDetail.
        QCOMPARE(cell.text, QStringLiteral("[frxDsDetail.\"%1\"]").arg(field));
        QCOMPARE(cell.rect, QRectF(from, 0, to - from, 7));
        QCOMPARE(int(cell.hAlign), align);
        QCOMPARE(cell.frame, int(FrameAll));
        // Only the price column has a number format; the amount is printed digit by digit in the
        // boxes instead.
        QCOMPARE(cell.format, field == QLatin1String("Price") ? QStringLiteral("%2.2n") : QString());
        // The empty row's cell at the same position must share the line cell's rectangle but carry
        // no text, so an unfilled row shows the ruled cells only.
        QCOMPARE(empty->objects.at(at).rect, cell.rect);
        QVERIFY(empty->objects.at(at).text.isEmpty());
    }

    void referenceTemplateDigitBoxesAndFooter()
    {
        TestEnvironment env;
        const ReportLoadResult file = loadReportFile(TemplateFilePath(kReference));
        QVERIFY2(file.ok(), qPrintable(file.error));
        const Report& layout = file.report;
        QCOMPARE(layout.page.width, 218.0);
        QCOMPARE(layout.page.height, 130.0);
        QCOMPARE(layout.band(BandKind::ReportTitle)->height, 35.0);
        // With eight rows per page and empty rows filled in, every page shows a table of the same
        // height, whatever the number of lines.
        QCOMPARE(layout.band(BandKind::MasterData)->rowsPerPage, 8);
        QVERIFY(layout.band(BandKind::MasterData)->fillEmptyRows);

        // Nine boxes of 5 mm from 110 mm: the place headings below the caption, Money9 … Money1 in the rows.
        const QStringList places = {QStringLiteral("百"), QStringLiteral("十"), QStringLiteral("万"),
                                    QStringLiteral("千"), QStringLiteral("百"), QStringLiteral("十"),
                                    QStringLiteral("元"), QStringLiteral("角"), QStringLiteral("分")};
        QStringList headings;
        for (const ReportObject& o : layout.band(BandKind::ReportTitle)->objects)
            if (o.rect.top() == 30 && o.rect.height() == 5 && o.rect.width() == 5) {
                QCOMPARE(o.rect.left(), 110.0 + 5 * headings.size());
                QCOMPARE(o.hAlign, HAlign::Center);
                headings.append(o.text);
            }
        QCOMPARE(headings, places);
        // Money9 is leftmost at 110 mm and Money1 rightmost at 150 mm; nine 5 mm boxes fill the 45
        // mm amount column from 110 to 155 mm.
        for (int i = 0; i < 9; ++i) {
            const QString field = QStringLiteral("Money%1").arg(9 - i);
            // The const_cast lets findObject be called on a layout held by const reference.
            const ReportObject* box = const_cast<Report&>(layout).findObject(QStringLiteral("Memo") + field);
            QVERIFY2(box != nullptr, qPrintable(field));
            QCOMPARE(box->rect, QRectF(110 + 5 * i, 0, 5, 7));
            QCOMPARE(box->text, QStringLiteral("[frxDsDetail.\"%1\"]").arg(field));
            QCOMPARE(box->hAlign, HAlign::Center);
        }

        // The right remark: from 192.5 mm, turned to read downwards, 64 mm long from the heading.
        const ReportObject* right = const_cast<Report&>(layout).findObject(QStringLiteral("MemoRightRemark"));
        QCOMPARE(right->rect.left(), 192.5);
        QCOMPARE(right->rect.top(), 25.0);
        QCOMPARE(right->rect.height(), 64.0);
        QCOMPARE(right->rotation, 270);
        // The logo picture sits at the band origin in the template; once prepared it is shifted to
        // the top and left margins, 5 mm each.
        const ReportObject* logo = const_cast<Report&>(layout).findObject(kLogoPicture);
        QCOMPARE(logo->kind, ObjectKind::Picture);
        QCOMPARE(logo->rect, QRectF(0, 0, 40, 10));

        // Footer, 25 mm: the totals above the rule at 7 mm, then the payment row, the bottom remark from 15
        // mm.
        const ReportBand* footer = layout.band(BandKind::Footer);
        QCOMPARE(footer->height, 25.0);
        // The lambda returns a copy, and a default ReportObject when no object has the name, so a
        // missing object fails the comparisons instead of being dereferenced.
        const auto object = [footer](const QString& name) {
            for (const ReportObject& o : footer->objects)
                if (o.name == name)
                    return o;
            return ReportObject();
        };
        QCOMPARE(object(QStringLiteral("MemoTotalBig")).text,
                 QStringLiteral("合计人民币（大写）[frxDsMain.\"TotalMoneyBig\"]"));
        // The amount in words ends on the 7 mm line where its bottom frame draws the rule.
        QCOMPARE(object(QStringLiteral("MemoTotalBig")).rect.bottom(), 7.0);
        QVERIFY(object(QStringLiteral("MemoTotalBig")).frame & FrameBottom);
        const ReportObject total = object(QStringLiteral("MemoTotal"));
        QCOMPARE(total.text, QStringLiteral("￥[frxDsMain.\"TotalMoney\"]"));
        QCOMPARE(total.format, QStringLiteral("%2.2n"));
        QVERIFY(total.underline);
        QVERIFY(total.frame & FrameBottom);
        // The payment type, accountant and payee must all fit between the rule at 7 mm and the
        // bottom remark at 15 mm.
        for (const QString& name :
             {QStringLiteral("MemoPayType"), QStringLiteral("MemoAccountant"), QStringLiteral("MemoPayee")})
            QVERIFY2(object(name).rect.top() >= 7 && object(name).rect.bottom() <= 15, qPrintable(name));
        // The bottom remark ends at 15 + 9 = 24 mm, inside the 25 mm footer.
        QCOMPARE(object(QStringLiteral("MemoBottomRemark")).rect, QRectF(5, 15, 185, 9));
    }

    /// A long receipt on every template: each line printed once and in order, every band inside the
    /// printable area, the fixed templates' pages holding their full table, the total after the last line.
    void fortyLinesOnEveryTemplate_data()
    {
        // A rowsPerPage of 0 marks a template whose table grows with the receipt, so there is no
        // fixed row count per page to check.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("rowsPerPage");
        QTest::newRow("half, fixed") << kReference << 8;
        QTest::newRow("half, growing") << QStringLiteral("二等分（自适应行数）") << 0;
        QTest::newRow("third, fixed") << QStringLiteral("三等分（固定行数）") << 5;
        QTest::newRow("third, growing") << QStringLiteral("三等分（自适应行数）") << 0;
        QTest::newRow("A4, fixed") << QStringLiteral("A4纸张（固定行数）") << 20;
        QTest::newRow("A4, growing") << QStringLiteral("A4纸张（自适应行数）") << 0;
    }
    void fortyLinesOnEveryTemplate()
    {
        QFETCH(QString, name);
        QFETCH(int, rowsPerPage);
        TestEnvironment env;
        InsertReceipt(env, QStringLiteral("NO-40"), 40);
        const ReceiptReport r = PrepareReceiptReport(name, QStringLiteral("NO-40"));
        QVERIFY2(r.ok(), qPrintable(r.error));
        const ReportPage& paper = r.layout.page;
        // Forty lines need more than one page on every template, so page breaks are exercised on
        // each.
        QVERIFY(r.prepared.pages.size() > 1);

        QStringList printed;
        for (int p = 0; p < r.prepared.pages.size(); ++p) {
            const PreparedPage& page = r.prepared.pages.at(p);
            for (int b = 0; b < page.bands.size(); ++b) {
                const QRectF band = page.bands.at(b).rect;
                // Every band must lie within the top margin and the paper height minus the bottom
                // margin; the 1e-6 slack absorbs rounding of the summed millimetre positions.
                QVERIFY2(band.top() >= paper.topMargin - 1e-6 &&
                             band.bottom() <= paper.height - paper.bottomMargin + 1e-6,
                         qPrintable(QStringLiteral("page %1 band %2").arg(p + 1).arg(b)));
                // Line texts are collected in page and band order, so a line printed twice,
                // dropped or out of order fails the comparison with the expected list below.
                if (page.bands.at(b).kind == BandKind::MasterData)
                    printed.append(objectText(page, b, QStringLiteral("MemoProduct")));
            }
            // On fixed templates every page, the last one too, holds exactly rowsPerPage table
            // rows, the missing ones filled with empty Child rows.
            if (rowsPerPage > 0)
                QCOMPARE(page.bandsOf(BandKind::MasterData).size() + page.bandsOf(BandKind::Child).size(),
                         rowsPerPage);
            // Every sheet repeats the title: a continued receipt shows its number and the headings.
            QCOMPARE(page.bandsOf(BandKind::ReportTitle).size(), 1);
            // Only the last page carries the footer with the totals.
            QCOMPARE(page.bandsOf(BandKind::Footer).size(), p == r.prepared.pages.size() - 1 ? 1 : 0);
        }
        QStringList expected;
        for (int i = 1; i <= 40; ++i)
            expected.append(QStringLiteral("产品%1 规格A").arg(i, 2, 10, QLatin1Char('0')));
        QCOMPARE(printed, expected);
        if (rowsPerPage > 0)
            QCOMPARE(r.prepared.pages.size(), (40 + rowsPerPage - 1) / rowsPerPage);
    }

    void everyStandardTemplatePrintsAReceipt_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        // For a fixed template the whole table is printed, so three lines still give 8, 5 or 20
        // rows; a growing template gives exactly 3, and the template without lines gives none.
        QTest::addColumn<int>("rows");   // table rows printed for a 3-line receipt
        QTest::addColumn<bool>("lines"); // prints the lines

        QTest::newRow("half, fixed") << kReference << 218.0 << 130.0 << 8 << true;
        QTest::newRow("half, growing")
            << QStringLiteral("二等分（自适应行数）") << 241.0 << 140.0 << 3 << true;
        QTest::newRow("third, fixed") << QStringLiteral("三等分（固定行数）") << 241.0 << 93.0 << 5 << true;
        QTest::newRow("third, growing")
            << QStringLiteral("三等分（自适应行数）") << 241.0 << 93.0 << 3 << true;
        QTest::newRow("A4, fixed") << QStringLiteral("A4纸张（固定行数）") << 210.0 << 297.0 << 20 << true;
        QTest::newRow("A4, growing") << QStringLiteral("A4纸张（自适应行数）") << 210.0 << 297.0 << 3 << true;
        QTest::newRow("third without lines") << QStringLiteral("三等分无明细") << 241.0 << 93.0 << 0 << false;
        QTest::newRow("A4 with code")
            << QStringLiteral("A4纸张（防伪二维码）") << 210.0 << 297.0 << 20 << true;
    }
    void everyStandardTemplatePrintsAReceipt()
    {
        QFETCH(QString, name);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(int, rows);
        QFETCH(bool, lines);
        TestEnvironment env;
        InsertReceipt(env, QStringLiteral("NO-1"), 3);
        // A 30 × 8 pixel logo is saved into the data folder and its path put into the print
        // settings, so each template must load and place it.
        QImage logo(30, 8, QImage::Format_RGB32);
        logo.fill(Qt::blue);
        QVERIFY(logo.save(env.dataFolder() + QStringLiteral("/logo.png")));
        env.exec(QStringLiteral("update tb_PrintSetting set Logo = '%1' where id = 1")
                     .arg(env.dataFolder() + QStringLiteral("/logo.png")));

        const ReportLoadResult file = loadReportFile(TemplateFilePath(name));
        QVERIFY2(file.ok() && !file.report.isEmpty(), qPrintable(file.error));
        // Templates may only refer to the three data sources the receipt report provides.
        for (const QString& source : file.report.referencedSources())
            QVERIFY2(QStringList({kDsSetting, kDsMain, kDsDetail}).contains(source), qPrintable(source));
        // Every text object must use the default font family.
        for (const ReportBand& band : file.report.bands)
            for (const ReportObject& o : band.objects)
                if (o.kind == ObjectKind::Text)
                    QCOMPARE(o.fontFamily, kDefaultFontFamily);

        const ReceiptReport r = PrepareReceiptReport(name, QStringLiteral("NO-1"));
        QVERIFY2(r.ok(), qPrintable(r.error));
        // A three-line receipt fits on a single page on every template.
        QCOMPARE(r.prepared.pages.size(), 1);
        QCOMPARE(r.prepared.pageWidth, width);
        QCOMPARE(r.prepared.pageHeight, height);
        const PreparedPage& page = r.prepared.pages.first();
        QCOMPARE(page.bandsOf(BandKind::MasterData).size() + page.bandsOf(BandKind::Child).size(), rows);
        QCOMPARE(page.bandsOf(BandKind::MasterData).size(), lines ? 3 : 0);

        // Everything a receipt shows is on the page, inside the paper.
        QStringList texts;
        for (const PlacedObject& o : page.objects) {
            texts.append(o.object.text);
            // Objects must stay inside the paper; 0.01 mm of slack absorbs rounding.
            QVERIFY2(o.object.rect.right() <= width + 0.01 && o.object.rect.bottom() <= height + 0.01,
                     qPrintable(o.object.name));
        }
        const QString all = texts.join(QLatin1Char('\n'));
        // Each line i adds 3i, so three lines total 3 × (1 + 2 + 3) = 18, which gives both the
        // amount in words and ￥18.00 here.
        for (const QString& expected :
             {QStringLiteral("澄 川 软 件"), QStringLiteral("NO.NO-1"), QStringLiteral("澄川贸易公司"),
              QStringLiteral("2026 年 03 月 05 日"), QStringLiteral("壹拾捌元零角零分"),
              QStringLiteral("￥18.00"), QStringLiteral("转账"), QStringLiteral("王会计"),
              QStringLiteral("李出纳"), QStringLiteral("①存根(白)  ②客户(红)  ③财务(黄)"),
              QStringLiteral("欢迎您再次光临")})
            QVERIFY2(all.contains(expected), qPrintable(expected));
        // The second line's product appears only on templates that print lines.
        QCOMPARE(all.contains(QStringLiteral("产品02 规格A")), lines);
        // The logo in its picture, the number in red.
        const PlacedObject* picture = page.object(0, kLogoPicture);
        QVERIFY(picture != nullptr);
        QCOMPARE(picture->object.image.size(), QSize(30, 8));
        const PlacedObject* number = page.object(0, QStringLiteral("MemoReceiptNO"));
        QVERIFY(number != nullptr);
        QCOMPARE(number->object.color, QColor(Qt::red));
        if (!lines)
            QVERIFY(all.contains(QStringLiteral("办公用品"))); // the receipt's remark instead of lines
    }

    void receiptWithoutLinesOnTemplateWithoutLines()
    {
        TestEnvironment env;
        // A receipt with no lines, whose totals are then set by hand, since no lines add up to
        // them here.
        InsertReceipt(env, QStringLiteral("NO-0"), 0);
        env.exec(
            QStringLiteral("update tb_ReceiptMain set TotalMoney = 88, TotalMoneyBig = '捌拾捌元零角零分'"));
        const ReceiptReport r = PrepareReceiptReport(QStringLiteral("三等分无明细"), QStringLiteral("NO-0"));
        QVERIFY(r.ok());
        QCOMPARE(r.prepared.pages.size(), 1);
        const PreparedPage& page = r.prepared.pages.first();
        // Without a table, the single title band carries the totals and the remark, and nothing
        // else is printed.
        QCOMPARE(page.bands.size(), 1);
        QCOMPARE(page.bands.first().kind, BandKind::ReportTitle);
        QCOMPARE(objectText(page, 0, QStringLiteral("MemoTotalBig")), QStringLiteral("捌拾捌元零角零分"));
        QCOMPARE(objectText(page, 0, QStringLiteral("MemoTotal")), QStringLiteral("￥88.00"));
        QCOMPARE(objectText(page, 0, QStringLiteral("MemoRemark")), QStringLiteral("办公用品"));
    }

    /// Several receipts print as one job, in the order given; an unknown number stops it with its name.
    void severalReceiptsInOneJob()
    {
        TestEnvironment env;
        InsertReceipt(env, QStringLiteral("NO-1"), 1);
        InsertReceipt(env, QStringLiteral("NO-2"), 9);
        InsertReceipt(env, QStringLiteral("NO-3"), 2);
        // The receipts are given in reverse order of storing, and the pages must follow the order
        // given: NO-3 takes 1 page, NO-2 with nine lines takes 2, NO-1 takes 1, making 4.
        const ReceiptReport r = PrepareReceiptsReport(
            kReference, {QStringLiteral("NO-3"), QStringLiteral("NO-2"), QStringLiteral("NO-1")});
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(r.prepared.documentCount, 3);
        QCOMPARE(r.prepared.pages.size(), 4);
        QStringList numbers;
        for (const PreparedPage& page : r.prepared.pages)
            numbers.append(
                objectText(page, bandIndexOf(page, BandKind::ReportTitle), QStringLiteral("MemoReceiptNO")));
        QCOMPARE(numbers, (QStringList{QStringLiteral("NO.NO-3"), QStringLiteral("NO.NO-2"),
                                       QStringLiteral("NO.NO-2"), QStringLiteral("NO.NO-1")}));

        // A single unknown number fails the whole job: no pages are prepared, not even for NO-1,
        // which exists.
        const ReceiptReport unknown =
            PrepareReceiptsReport(kReference, {QStringLiteral("NO-1"), QStringLiteral("NO-9")});
        QVERIFY(!unknown.ok());
        QVERIFY2(unknown.error.contains(QStringLiteral("NO-9")), qPrintable(unknown.error));
        QVERIFY(unknown.prepared.pages.isEmpty());
    }

    /// A read that fails in a batch is told for each receipt as any failed read is told, once the
    /// rows of the receipts around it are read; the receipt goes on without its lines, and the
    /// file is let go for other copies.
    void failedReadsOfABatchAreToldAsAnyRead()
    {
        TestEnvironment env;
        InsertReceipt(env, QStringLiteral("NO-1"), 1);
        InsertReceipt(env, QStringLiteral("NO-2"), 9);
        InsertReceipt(env, QStringLiteral("NO-3"), 2);
        // Dropping the detail table makes every read of lines fail; the server variant needs
        // cascade to remove what depends on it.
        env.exec(env.usesServer() ? QStringLiteral("drop table tb_ReceiptDetail cascade")
                                  : QStringLiteral("drop table tb_ReceiptDetail"));
        ResultSet reference;
        // One plain read of the dropped table records the dialog any failed read shows; its text
        // is the reference for the batch below.
        GetQuery(reference, Statement{QStringLiteral(" select * "), QStringLiteral(" from tb_ReceiptDetail ")}
                                .line(QStringLiteral(" where ReceiptNO = ? "))
                                .bind(QStringLiteral("NO-1")));
        QCOMPARE(env.dialogs.shown.size(), 1);
        const auto told = env.dialogs.shown.first();
        env.dialogs.shown.clear();

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("三张.pdf"));
        QString error;
        int pages = 0;
        QVERIFY2(WriteReceiptsPdf(kReference,
                                  {QStringLiteral("NO-1"), QStringLiteral("NO-2"), QStringLiteral("NO-3")},
                                  pdf, &error, &pages),
                 qPrintable(error));
        // Each receipt is printed without lines, so each takes exactly one page.
        QCOMPARE(pages, 3); // no lines: one page each
        // One dialog per receipt, each with the same text as the single read, so a batch reports
        // its failure the same way as any read does.
        QCOMPARE(env.dialogs.shown.size(), 3);
        for (const auto& shown : std::as_const(env.dialogs.shown))
            QCOMPARE(shown.text, told.text);
        env.dialogs.shown.clear();

        const ReceiptReport printed =
            PrepareReceiptsReport(kReference, {QStringLiteral("NO-2"), QStringLiteral("NO-3")});
        QVERIFY2(printed.ok(), qPrintable(printed.error));
        QCOMPARE(printed.prepared.pages.size(), 2);
        // Preparing two receipts tells the failure twice, once per receipt.
        QCOMPARE(env.dialogs.shown.size(), 2);
        QCOMPARE(env.dialogs.shown.last().text, told.text);
        // Another connection writes at once: the batch's read transactions are over.
        if (!env.usesServer())
            QCOMPARE(TestEnvironment::writeFromAnotherConnection(), QString());
    }

    void missingTemplateGivesEmptyReportWithoutError()
    {
        TestEnvironment env;
        InsertReceipt(env, QStringLiteral("NO-1"), 2);
        // A removed template and an empty template name both give a successful result with no
        // pages and no dialog, so nothing is printed and no error is reported.
        QVERIFY(QFile::remove(TemplateFilePath(kReference)));
        const ReceiptReport r = PrepareReceiptReport(kReference, QStringLiteral("NO-1"));
        QVERIFY(r.ok());
        QVERIFY(r.prepared.pages.isEmpty());
        const ReceiptReport none = PrepareReceiptReport(QString(), QStringLiteral("NO-1"));
        QVERIFY(none.ok());
        QVERIFY(none.prepared.pages.isEmpty());
        QVERIFY(env.dialogs.shown.isEmpty());
    }

    void faultyTemplatesAreNamed_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("mentions");
        // The file is cut off inside the XML, so it cannot be parsed at all.
        QTest::newRow("not XML") << QByteArray("<report><band type=\"footer\">")
                                 << QStringLiteral("格式有误");
        // frxDsMain is a known source and is not named; the two unknown ones are named together,
        // joined by 、, in the order they appear in the file.
        QTest::newRow("unknown source")
            << QByteArray(
                   "<report><band type=\"masterData\" dataSource=\"frxDsLines\"/>"
                   "<band "
                   "type=\"footer\"><text>[frxDsMain.\"PayUnit\"][frxDsTotal.\"X\"]</text></band></report>")
            << QStringLiteral("frxDsLines、frxDsTotal");
    }
    void faultyTemplatesAreNamed()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, mentions);
        TestEnvironment env;
        InsertReceipt(env, QStringLiteral("NO-1"), 2);
        // The faulty content is written where TemplateFilePath looks for a template of that name,
        // so PrepareReceiptReport reads it like any other template.
        writeFile(TemplateFilePath(QStringLiteral("坏的")), content);
        const ReceiptReport r = PrepareReceiptReport(QStringLiteral("坏的"), QStringLiteral("NO-1"));
        QVERIFY(!r.ok());
        // The error names the template's full path as well as the problem, and no pages are
        // prepared.
        QVERIFY2(r.error.contains(TemplateFilePath(QStringLiteral("坏的"))), qPrintable(r.error));
        QVERIFY2(r.error.contains(mentions), qPrintable(r.error));
        QVERIFY(r.prepared.pages.isEmpty());
    }

    void logoIsLoadedOnlyFromAnExistingPicture_data()
    {
        // Every case except picture fails to load: no setting, a path to nothing, a text file
        // named as PNG, and a folder named as PNG.
        QTest::addColumn<QString>("logo"); // file name in the temporary folder; "" for an empty setting
        QTest::addColumn<bool>("loaded");
        QTest::newRow("no logo") << "" << false;
        QTest::newRow("missing file") << "没有.png" << false;
        QTest::newRow("picture") << "logo.png" << true;
        QTest::newRow("not a picture") << "text.png" << false;
        QTest::newRow("a folder") << "folder.png" << false;
    }
    void logoIsLoadedOnlyFromAnExistingPicture()
    {
        QFETCH(QString, logo);
        QFETCH(bool, loaded);
        TestEnvironment env;
        InsertReceipt(env, QStringLiteral("NO-1"), 1);
        QImage picture(30, 8, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QVERIFY(picture.save(env.dataFolder() + QStringLiteral("/logo.png")));
        writeFile(env.dataFolder() + QStringLiteral("/text.png"), "不是图片");
        QDir(env.dataFolder()).mkdir(QStringLiteral("folder.png"));
        // An empty case stores an empty path; the others store the full path inside the data
        // folder.
        const QString path = logo.isEmpty() ? QString() : env.dataFolder() + QLatin1Char('/') + logo;
        env.exec(QStringLiteral("update tb_PrintSetting set Logo = '%1' where id = 1").arg(path));

        const ReceiptReport r = PrepareReceiptReport(kReference, QStringLiteral("NO-1"));
        QVERIFY(r.ok());
        const PlacedObject* placed = r.prepared.pages.first().object(0, kLogoPicture);
        QVERIFY(placed != nullptr);
        // When loading fails the picture object is still placed, with an empty image, at its
        // margin-shifted rectangle, and no dialog is shown.
        QCOMPARE(placed->object.image.size(), loaded ? QSize(30, 8) : QSize(0, 0));
        QCOMPARE(placed->object.rect, QRectF(5, 5, 40, 10));
        QVERIFY(env.dialogs.shown.isEmpty());
    }

    void everyPrintStartsFromTheFileAndTheReceipt()
    {
        TestEnvironment env;
        InsertReceipt(env, QStringLiteral("NO-1"), 1);
        InsertReceipt(env, QStringLiteral("NO-2"), 2);
        // The first print is prepared only to be dropped; the second must not reuse its lines or
        // its title.
        QCOMPARE(PrepareReceiptReport(kReference, QStringLiteral("NO-1"))
                     .prepared.pages.first()
                     .bandsOf(BandKind::MasterData)
                     .size(),
                 1);
        // The title is changed in the settings between the two prints; the second print must show
        // the new title, so settings are read again for each print.
        env.exec(QStringLiteral("update tb_PrintSetting set ReceiptTitle = '新标题' where id = 1"));
        const ReceiptReport second = PrepareReceiptReport(kReference, QStringLiteral("NO-2"));
        QCOMPARE(second.prepared.pages.first().bandsOf(BandKind::MasterData).size(), 2);
        QCOMPARE(objectText(second.prepared.pages.first(), 0, QStringLiteral("MemoTitle")),
                 QStringLiteral("新标题"));
    }
};

// The moc output included below supplies the meta-object code for the Q_OBJECT test class declared
// in this source file.
RECEIPTS_PAINTING_TEST_MAIN(TestReceiptReport)
#include "test_receiptreport.moc"
