/*
 * Tests PrepareReceiptReport at the layout level without drawing anything. Each test builds a
 * TestEnvironment, stores receipts with InsertReceipt, and may change tables through env.exec or
 * template files on disk. It then inspects the PreparedReport's paper size, pages, bands and
 * placed objects. objectText and bandIndexOf find an object's text on a band and the nth band of a
 * given kind. The cases cover paging, every standard template, receipts without lines, missing and
 * faulty templates, logos, and rereading settings on each call.
 */
#include "receipts/printing_tests/ReceiptFixture.h"
#include "report/ReceiptReport.h"
#include "report/ReportFile.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>

using namespace report;

namespace {

// The fixed-row half-sheet template, used as the reference layout.
const QString kReference = QStringLiteral("二等分（固定行数）");

QString objectText(const PreparedPage& page, int bandIndex, const QString& name)
{
    const PlacedObject* o = page.object(bandIndex, name);
    return o ? o->object.text : QStringLiteral("<none>");
}

int bandIndexOf(const PreparedPage& page, BandKind kind, int nth = 0)
{
    for (int i = 0; i < page.bands.size(); ++i)
        if (page.bands.at(i).kind == kind && nth-- == 0)
            return i;
    return -1;
}

void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    // WriteOnly truncates an existing file, so the content replaces whatever was there.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

} // namespace

class TestReceiptReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void referenceTemplatePagesNineLines()
    {
        TestEnvironment env;
        InsertReceipt(env, QStringLiteral("SJ20260305001"), 9);
        // The number is asked for in lower case, yet the title shows the stored upper-case form,
        // so the lookup ignores letter case.
        const ReceiptReport r = PrepareReceiptReport(kReference, QStringLiteral("sj20260305001"));
        QVERIFY2(r.ok(), qPrintable(r.error));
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
        QCOMPARE(first.bands.at(title).rect, QRectF(5, 5, 208, 35));
        QCOMPARE(objectText(first, title, QStringLiteral("MemoReceiptNO")), QStringLiteral("NO.SJ20260305001"));
        QCOMPARE(objectText(first, title, QStringLiteral("MemoDate")), QStringLiteral("2026 年 03 月 05 日"));
        QCOMPARE(objectText(first, title, QStringLiteral("MemoPayUnit")), QStringLiteral("交款单位：澄川贸易公司"));
        QCOMPARE(objectText(first, title, QStringLiteral("MemoTitle")), QStringLiteral("澄 川 软 件"));
        QCOMPARE(first.object(title, QStringLiteral("MemoReceiptNO"))->object.color, QColor(Qt::red));
        const PlacedObject* right = first.object(title, QStringLiteral("MemoRightRemark"));
        QCOMPARE(right->object.rotation, 270);
        // Placed rects are in page coordinates: the title band's origin (5, 5) plus the object's
        // offset within the band, here 192.25 and 25.
        QCOMPARE(right->object.rect, QRectF(5 + 192.25, 5 + 25, 8, 64));

        for (int i = 0; i < 8; ++i) {
            const int b = bandIndexOf(first, BandKind::MasterData, i);
            // Rows follow the 35 mm title, so the first line starts at 5 + 35 = 40 and the eighth
            // at 40 + 7 × 7 = 89.
            QCOMPARE(first.bands.at(b).rect.top(), 40.0 + 7 * i);
            QCOMPARE(objectText(first, b, QStringLiteral("MemoProduct")), QStringLiteral("产品%1 规格A").arg(i + 1, 2, 10, QLatin1Char('0')));
        }
        // Line 8: 1.50 × 8 × 2 = 24.00 in the boxes 十 元 角 分; the price with two decimals.
        const int eighth = bandIndexOf(first, BandKind::MasterData, 7);
        QCOMPARE(objectText(first, eighth, QStringLiteral("MemoPrice")), QStringLiteral("12.00"));
        QCOMPARE(objectText(first, eighth, QStringLiteral("MemoNum")), QStringLiteral("2"));
        // Digit boxes count up from the right. For 24.00, MemoMoney2 holds 0, MemoMoney3 holds 4
        // and MemoMoney4 holds 2. The currency sign goes in the box just above the highest digit,
        // and higher boxes stay blank.
        QCOMPARE(objectText(first, eighth, QStringLiteral("MemoMoney4")), QStringLiteral("2"));
        QCOMPARE(objectText(first, eighth, QStringLiteral("MemoMoney3")), QStringLiteral("4"));
        QCOMPARE(objectText(first, eighth, QStringLiteral("MemoMoney2")), QStringLiteral("0"));
        QCOMPARE(objectText(first, eighth, QStringLiteral("MemoMoney5")), QStringLiteral("￥"));
        QCOMPARE(objectText(first, eighth, QStringLiteral("MemoMoney6")), QString());

        // Page 2: no title; line 9 at the top margin, then 7 empty rows and the total.
        QCOMPARE(second.bandsOf(BandKind::ReportTitle).size(), 0);
        QCOMPARE(second.bandsOf(BandKind::MasterData).first().rect.top(), 5.0);
        QCOMPARE(second.bandsOf(BandKind::Child).last().rect.top(), 5.0 + 7 * 7);
        const int footer = bandIndexOf(second, BandKind::Footer);
        // The footer follows the eight rows at 5 + 8 × 7 = 61 and is 25 mm high. 135.00 is the sum
        // of all nine lines.
        QCOMPARE(second.bands.at(footer).rect, QRectF(5, 5 + 8 * 7, 208, 25));
        QCOMPARE(objectText(second, footer, QStringLiteral("MemoTotalBig")), QStringLiteral("合计人民币（大写）壹佰叁拾伍元零角零分"));
        QCOMPARE(objectText(second, footer, QStringLiteral("MemoTotal")), QStringLiteral("￥135.00"));
        QCOMPARE(objectText(second, footer, QStringLiteral("MemoPayee")), QStringLiteral("收款人：李出纳"));
        QCOMPARE(objectText(second, footer, QStringLiteral("MemoBottomRemark")),
                 QStringLiteral("澄川软件欢迎您再次光临！ \r\n(下方备注可通过按钮[打印收据]->[打印设置]窗口进行设置)"));
    }

    void everyStandardTemplatePrintsAReceipt_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("rows");   // table rows printed for a 3-line receipt
        QTest::addColumn<bool>("lines"); // prints the lines

        // Fixed templates pad a three-line receipt with Child rows up to their row count (8, 5 or
        // 20). Growing ones print just the three lines, and the template without lines prints
        // none.
        QTest::newRow("half, fixed") << kReference << 218.0 << 130.0 << 8 << true;
        QTest::newRow("half, growing") << QStringLiteral("二等分（自适应行数）") << 241.0 << 140.0 << 3 << true;
        QTest::newRow("third, fixed") << QStringLiteral("三等分（固定行数）") << 241.0 << 93.0 << 5 << true;
        QTest::newRow("third, growing") << QStringLiteral("三等分（自适应行数）") << 241.0 << 93.0 << 3 << true;
        QTest::newRow("A4, fixed") << QStringLiteral("A4纸张（固定行数）") << 210.0 << 297.0 << 20 << true;
        QTest::newRow("A4, growing") << QStringLiteral("A4纸张（自适应行数）") << 210.0 << 297.0 << 3 << true;
        QTest::newRow("third without lines") << QStringLiteral("三等分无明细") << 241.0 << 93.0 << 0 << false;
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

        // The template file itself is checked first: it may only reference the three known data
        // sources, and every text object must use kDefaultFontFamily.
        const ReportLoadResult file = loadReportFile(TemplateFilePath(name));
        QVERIFY2(file.ok() && !file.report.isEmpty(), qPrintable(file.error));
        for (const QString& source : file.report.referencedSources())
            QVERIFY2(QStringList({kDsSetting, kDsMain, kDsDetail}).contains(source), qPrintable(source));
        for (const ReportBand& band : file.report.bands)
            for (const ReportObject& o : band.objects)
                if (o.kind == ObjectKind::Text)
                    QCOMPARE(o.fontFamily, kDefaultFontFamily);

        const ReceiptReport r = PrepareReceiptReport(name, QStringLiteral("NO-1"));
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(r.prepared.pages.size(), 1);
        QCOMPARE(r.prepared.pageWidth, width);
        QCOMPARE(r.prepared.pageHeight, height);
        const PreparedPage& page = r.prepared.pages.first();
        // MasterData plus Child bands must equal the template's row count.
        QCOMPARE(page.bandsOf(BandKind::MasterData).size() + page.bandsOf(BandKind::Child).size(), rows);
        QCOMPARE(page.bandsOf(BandKind::MasterData).size(), lines ? 3 : 0);

        // Everything a receipt shows is on the page, inside the paper.
        QStringList texts;
        for (const PlacedObject& o : page.objects) {
            texts.append(o.object.text);
            // Every object must end inside the paper, with 0.01 mm of slack for rounding.
            QVERIFY2(o.object.rect.right() <= width + 0.01 && o.object.rect.bottom() <= height + 0.01, qPrintable(o.object.name));
        }
        const QString all = texts.join(QLatin1Char('\n'));
        // All texts are joined so each expected value can be found in any object. 18.00 is the
        // three lines' total, given in figures and in words.
        for (const QString& expected : {QStringLiteral("澄 川 软 件"), QStringLiteral("NO.NO-1"), QStringLiteral("澄川贸易公司"),
                                        QStringLiteral("2026 年 03 月 05 日"), QStringLiteral("壹拾捌元零角零分"),
                                        QStringLiteral("￥18.00"), QStringLiteral("转账"), QStringLiteral("王会计"),
                                        QStringLiteral("李出纳"), QStringLiteral("①存根(白)  ②客户(红)  ③财务(黄)"),
                                        QStringLiteral("欢迎您再次光临")})
            QVERIFY2(all.contains(expected), qPrintable(expected));
        // The second line's product appears exactly when the template prints lines.
        QCOMPARE(all.contains(QStringLiteral("产品02 规格A")), lines);
        if (!lines)
            QVERIFY(all.contains(QStringLiteral("办公用品"))); // the receipt's remark instead of lines
    }

    void receiptWithoutLinesOnTemplateWithoutLines()
    {
        TestEnvironment env;
        InsertReceipt(env, QStringLiteral("NO-0"), 0);
        // With no lines, the totals come only from the main table, so they are set there directly.
        env.exec(QStringLiteral("update tb_ReceiptMain set TotalMoney = 88, TotalMoneyBig = '捌拾捌元零角零分'"));
        const ReceiptReport r = PrepareReceiptReport(QStringLiteral("三等分无明细"), QStringLiteral("NO-0"));
        QVERIFY(r.ok());
        QCOMPARE(r.prepared.pages.size(), 1);
        const PreparedPage& page = r.prepared.pages.first();
        // The template without lines lays out a single title band that carries the totals and the
        // remark.
        QCOMPARE(page.bands.size(), 1);
        QCOMPARE(page.bands.first().kind, BandKind::ReportTitle);
        QCOMPARE(objectText(page, 0, QStringLiteral("MemoTotalBig")), QStringLiteral("捌拾捌元零角零分"));
        QCOMPARE(objectText(page, 0, QStringLiteral("MemoTotal")), QStringLiteral("￥88.00"));
        QCOMPARE(objectText(page, 0, QStringLiteral("MemoRemark")), QStringLiteral("办公用品"));
    }

    void missingTemplateGivesEmptyReportWithoutError()
    {
        TestEnvironment env;
        InsertReceipt(env, QStringLiteral("NO-1"), 2);
        QVERIFY(QFile::remove(TemplateFilePath(kReference)));
        // A deleted template file and an empty name both give an ok result with no pages and no
        // dialog.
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
        // The truncated XML must fail. The second case uses two unknown sources, one as a band
        // source and one in a text field, and the error must list both joined by 、 while frxDsMain
        // is accepted.
        QTest::newRow("not XML") << QByteArray("<report><band type=\"footer\">") << QStringLiteral("格式有误");
        QTest::newRow("unknown source")
            << QByteArray("<report><band type=\"masterData\" dataSource=\"frxDsLines\"/>"
                          "<band type=\"footer\"><text>[frxDsMain.\"PayUnit\"][frxDsTotal.\"X\"]</text></band></report>")
            << QStringLiteral("frxDsLines、frxDsTotal");
    }
    void faultyTemplatesAreNamed()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, mentions);
        TestEnvironment env;
        InsertReceipt(env, QStringLiteral("NO-1"), 2);
        writeFile(TemplateFilePath(QStringLiteral("坏的")), content);
        const ReceiptReport r = PrepareReceiptReport(QStringLiteral("坏的"), QStringLiteral("NO-1"));
        QVERIFY(!r.ok());
        // A faulty template yields no pages, and its error names the template's file path and the
        // offending detail.
        QVERIFY2(r.error.contains(TemplateFilePath(QStringLiteral("坏的"))), qPrintable(r.error));
        QVERIFY2(r.error.contains(mentions), qPrintable(r.error));
        QVERIFY(r.prepared.pages.isEmpty());
    }

    void logoIsLoadedOnlyFromAnExistingPicture_data()
    {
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
        // The folder gets a real 30 × 8 picture, a text file with a .png name and a folder named
        // folder.png, so each case points at one of them.
        QImage picture(30, 8, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QVERIFY(picture.save(env.dataFolder() + QStringLiteral("/logo.png")));
        writeFile(env.dataFolder() + QStringLiteral("/text.png"), "不是图片");
        QDir(env.dataFolder()).mkdir(QStringLiteral("folder.png"));
        const QString path = logo.isEmpty() ? QString() : env.dataFolder() + QLatin1Char('/') + logo;
        // The "no logo" case writes an empty Logo setting instead of a path.
        env.exec(QStringLiteral("update tb_PrintSetting set Logo = '%1' where id = 1").arg(path));

        const ReceiptReport r = PrepareReceiptReport(kReference, QStringLiteral("NO-1"));
        QVERIFY(r.ok());
        const PlacedObject* placed = r.prepared.pages.first().object(0, kLogoPicture);
        QVERIFY(placed != nullptr);
        // Only the real picture loads; in every other case the image stays 0 × 0. The logo object
        // is still placed at the same 40 × 10 spot, and no dialog appears.
        QCOMPARE(placed->object.image.size(), loaded ? QSize(30, 8) : QSize(0, 0));
        QCOMPARE(placed->object.rect, QRectF(5, 5, 40, 10));
        QVERIFY(env.dialogs.shown.isEmpty());
    }

    void everyPrintStartsFromTheFileAndTheReceipt()
    {
        TestEnvironment env;
        InsertReceipt(env, QStringLiteral("NO-1"), 1);
        InsertReceipt(env, QStringLiteral("NO-2"), 2);
        // NO-1 is prepared, the title setting is changed, then NO-2 is prepared. The result must
        // show NO-2's two lines and the new title, so nothing carries over from the earlier call.
        QCOMPARE(PrepareReceiptReport(kReference, QStringLiteral("NO-1")).prepared.pages.first().bandsOf(BandKind::MasterData).size(), 1);
        env.exec(QStringLiteral("update tb_PrintSetting set ReceiptTitle = '新标题' where id = 1"));
        const ReceiptReport second = PrepareReceiptReport(kReference, QStringLiteral("NO-2"));
        QCOMPARE(second.prepared.pages.first().bandsOf(BandKind::MasterData).size(), 2);
        QCOMPARE(objectText(second.prepared.pages.first(), 0, QStringLiteral("MemoTitle")), QStringLiteral("新标题"));
    }
};

// Runs without a GUI application, unlike the PDF tests.
QTEST_GUILESS_MAIN(TestReceiptReport)
#include "test_receiptreport.moc"
