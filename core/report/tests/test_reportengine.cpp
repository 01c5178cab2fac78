#include "core/report/ReportExpression.h"
#include "core/report/ReportFile.h"
#include "core/report/ReportPreparer.h"
#include "tests/support/TestMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace report;

namespace {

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
    Report r;
    r.page = {218, 130, 5, 5, 5, 5};
    ReportBand title = band(BandKind::ReportTitle, QStringLiteral("Title"), 35);
    title.objects.append(
        textObject(QStringLiteral("No"), {140, 10, 50, 6}, QStringLiteral("NO.[frxDsMain.\"ReceiptNO\"]")));
    r.setBand(title);
    ReportBand master = band(BandKind::MasterData, QStringLiteral("Lines"), 7);
    master.dataSource = QStringLiteral("frxDsDetail");
    master.rowsPerPage = rowsPerPage;
    master.fillEmptyRows = fill;
    master.objects.append(
        textObject(QStringLiteral("Product"), {0, 0, 55, 7}, QStringLiteral("[frxDsDetail.\"Product\"]")));
    r.setBand(master);
    ReportBand child = band(BandKind::Child, QStringLiteral("Empty"), 7);
    child.objects.append(
        textObject(QStringLiteral("Product"), {0, 0, 55, 7}, QStringLiteral("[frxDsDetail.\"Product\"]")));
    r.setBand(child);
    ReportBand footer = band(BandKind::Footer, QStringLiteral("Total"), 25);
    footer.objects.append(textObject(QStringLiteral("Big"), {0, 0, 100, 7},
                                     QStringLiteral("合计：[frxDsMain.\"TotalMoneyBig\"]")));
    r.setBand(footer);
    return r;
}

ReportData receiptData(int lines)
{
    QList<QVariantList> rows;
    for (int i = 1; i <= lines; ++i)
        rows.append({i, QStringLiteral("产品%1").arg(i)});
    ReportData data;
    data.add(ReportDataSource(QStringLiteral("frxDsMain"),
                              {QStringLiteral("ReceiptNO"), QStringLiteral("TotalMoneyBig")},
                              {{QStringLiteral("SJ0001"), QStringLiteral("壹元零角零分")}}));
    data.add(ReportDataSource(QStringLiteral("frxDsDetail"),
                              {QStringLiteral("index"), QStringLiteral("Product")}, rows));
    return data;
}

QString textOn(const PreparedPage& page, const PlacedBand& placed, const QString& name)
{
    for (int i = 0; i < page.bands.size(); ++i)
        if (page.bands.at(i).rect == placed.rect && page.bands.at(i).kind == placed.kind)
            if (const PlacedObject* o = page.object(i, name))
                return o->object.text;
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
                QCOMPARE(rows.at(i).row, printed);
                QCOMPARE(rows.at(i).rect, QRectF(5, top + 7 * i, 208, 7));
                QCOMPARE(textOn(page, rows.at(i), QStringLiteral("Product")),
                         QStringLiteral("产品%1").arg(printed + 1));
                ++printed;
            }
            if (last) {
                const QList<PlacedBand> empty = page.bandsOf(BandKind::Child);
                for (int i = 0; i < empty.size(); ++i) {
                    QCOMPARE(empty.at(i).rect.top(), top + 7 * (rows.size() + i));
                    QCOMPARE(textOn(page, empty.at(i), QStringLiteral("Product")), QString());
                }
                QCOMPARE(page.bandsOf(BandKind::Footer).first().rect.top(),
                         top + 7 * (rows.size() + empty.size()));
                QCOMPARE(textOn(page, page.bandsOf(BandKind::Footer).first(), QStringLiteral("Big")),
                         QStringLiteral("合计：壹元零角零分"));
            }
        }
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
        QCOMPARE(prepared.pages.at(1).bandsOf(BandKind::Footer).first().rect.top(), 5.0 + 8 * 7);

        // A footer that no longer fits moves to a page of its own.
        const PreparedReport full = prepareReport(receiptLikeReport(0, false), receiptData(12));
        QCOMPARE(full.pages.size(), 2);
        QCOMPARE(full.pages.at(1).bands.size(), 1);
        QCOMPARE(full.pages.at(1).bands.first().kind, BandKind::Footer);
    }

    void pageHeaderAndFooterOnEveryPage()
    {
        Report r = receiptLikeReport(8, true);
        r.setBand(band(BandKind::PageHeader, QStringLiteral("Head"), 5));
        r.setBand(band(BandKind::PageFooter, QStringLiteral("Foot"), 4));
        const PreparedReport prepared = prepareReport(r, receiptData(9));
        QCOMPARE(prepared.pages.size(), 2);
        for (const PreparedPage& page : prepared.pages) {
            QCOMPARE(page.bandsOf(BandKind::PageHeader).size(), 1);
            QCOMPARE(page.bandsOf(BandKind::PageFooter).size(), 1);
            QCOMPARE(page.bandsOf(BandKind::PageFooter).first().rect.top(), 130.0 - 5 - 4);
        }
        // The title comes first, the header below it.
        QCOMPARE(prepared.pages.at(0).bands.at(0).kind, BandKind::ReportTitle);
        QCOMPARE(prepared.pages.at(0).bandsOf(BandKind::PageHeader).first().rect.top(), 40.0);
        QCOMPARE(prepared.pages.at(1).bandsOf(BandKind::MasterData).first().rect.top(), 10.0);
    }

    void emptyReportHasNoPage() { QVERIFY(prepareReport(Report(), receiptData(3)).pages.isEmpty()); }

    void expressions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");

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
        QTest::newRow("unknown source") << "A[frxDsNone.\"PayUnit\"]B"
                                        << ""
                                        << "AB";
        QTest::newRow("unknown field") << "A[frxDsMain.\"Nothing\"]B"
                                       << ""
                                       << "AB";
        QTest::newRow("plain brackets stay") << "[如地址、电话等]"
                                             << ""
                                             << "[如地址、电话等]";
        QTest::newRow("unclosed reference") << "[frxDsMain.\"PayUnit\""
                                            << ""
                                            << "[frxDsMain.\"PayUnit\"";
        QTest::newRow("null value") << "[frxDsMain.\"Remark\"]"
                                    << "%2.2n"
                                    << "";
        QTest::newRow("thousands, two decimals") << "￥[frxDsMain.\"TotalMoney\"]"
                                                 << "%2.2n"
                                                 << "￥1,234,567.01";
        QTest::newRow("small number") << "[frxDsMain.\"Small\"]"
                                      << "%2.2n"
                                      << "0.50";
        QTest::newRow("negative") << "[frxDsMain.\"Negative\"]"
                                  << "%2.2n"
                                  << "-1,000.00";
        QTest::newRow("fixed without separators") << "[frxDsMain.\"TotalMoney\"]"
                                                  << "%0.1f"
                                                  << "1234567.0";
        QTest::newRow("not a number stays") << "[frxDsMain.\"PayUnit\"]"
                                            << "%2.2n"
                                            << "澄川贸易";
        QTest::newRow("date") << "[frxDsMain.\"ReceiptDate\"]"
                              << "yyyy 年 MM 月 dd 日"
                              << "2026 年 03 月 05 日";
        QTest::newRow("midnight date") << "[frxDsMain.\"MidnightDate\"]"
                                       << "yyyy 年 MM 月 dd 日"
                                       << "2026 年 12 月 31 日";
        QTest::newRow("date and time") << "[frxDsMain.\"ReceiptDate\"]"
                                       << "yyyy-MM-dd HH:mm"
                                       << "2026-03-05 14:07";
        QTest::newRow("no format keeps stored text") << "[frxDsMain.\"ReceiptDate\"]"
                                                     << ""
                                                     << "2026-03-05 14:07:09";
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
             QStringLiteral("Negative"), QStringLiteral("ReceiptDate"), QStringLiteral("MidnightDate")},
            {{QStringLiteral("澄川贸易"), QStringLiteral("现金"), QStringLiteral("李四"), QVariant(),
              1234567.005, 0.5, -1000.0, QStringLiteral("2026-03-05 14:07:09"),
              QStringLiteral("2026-12-31 00:00:00")}}));
        QCOMPARE(evaluateText(text, format, data), expected);
    }

    void layoutSurvivesSaveAndLoad()
    {
        Report r = receiptLikeReport(8, true);
        r.setBand(band(BandKind::PageFooter, QStringLiteral("Foot"), 4));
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
        text.frame = FrameLeft | FrameBottom;
        text.rotation = 270;
        text.lineWidth = 0.3;
        ReportObject line;
        line.kind = ObjectKind::Line;
        line.name = QStringLiteral("Rule");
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
        const qsizetype begin = text.indexOf(QStringLiteral("```xml\n"));
        QVERIFY(begin >= 0);
        const qsizetype end = text.indexOf(QStringLiteral("```"), begin + 7);
        Report example;
        QString error;
        QVERIFY2(parseReportXml(text.mid(begin + 7, end - begin - 7).toUtf8(), &example, &error),
                 qPrintable(error));
        const PreparedReport prepared = prepareReport(example, receiptData(5));
        QCOMPARE(prepared.pages.size(), 2);
        QCOMPARE(prepared.pages.at(1).bandsOf(BandKind::Child).size(), 3);
        QCOMPARE(prepared.pages.at(1).bandsOf(BandKind::PageFooter).first().rect.top(), 130.0 - 5 - 5);
    }

    void missingFileGivesEmptyReportWithoutError()
    {
        QTemporaryDir dir;
        const ReportLoadResult loaded = loadReportFile(dir.filePath(QStringLiteral("没有.fr3")));
        QVERIFY(loaded.ok());
        QVERIFY(loaded.report.isEmpty());
        QVERIFY(loaded.fileName.isEmpty());
    }

    void badFilesAreRefusedNamingTheFile_data()
    {
        QTest::addColumn<QByteArray>("content");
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
        QVERIFY2(loaded.error.contains(path), qPrintable(loaded.error));
        QVERIFY(loaded.report.isEmpty());
    }
};

RECEIPTS_CORE_TEST_MAIN(TestReportEngine)
#include "test_reportengine.moc"
