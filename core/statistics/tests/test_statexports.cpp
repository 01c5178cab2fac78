/*
 * Tests ExportXlsx, ExportDocx and ExportHtml, which write a StatSheet (title, headings, column
 * widths, centring and numeric flags, and rows) to a file. It also tests FileErrorText, which
 * words the reason for a failed write. Each test writes into a QTemporaryDir and reads the result
 * back. Package entries come out through the minizip unzip API in zipEntry, and tableTexts
 * flattens the XML tables into lists of strings to compare with the sheet. Failure tests catch
 * ExportError and check that the message names the native path. Cancelling goes through the
 * ExportProgress callback, which returns false to stop.
 */
#include "core/common/ExportTarget.h"
#include "core/common/FileErrorText.h"
#include "core/common/XlsxExport.h"
#include "core/statistics/DocxExport.h"
#include "core/statistics/HtmlExport.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <cerrno>
#include <unzip.h>

using namespace Qt::StringLiterals;

namespace {

// Rows are numbered from 1. Row 1's second cell holds markup characters and quotes to exercise
// each format's escaping, and the other rows hold a plain name. The first column is centred and
// numeric; the amount "-12.50" and the quantity "2.5" are numeric too.
StatSheet sampleSheet(int rows = 3)
{
    StatSheet s;
    s.title = u"收据统计"_s;
    s.headings = {u"序号"_s, u"交款单位"_s, u"总金额"_s, u"数量"_s};
    s.widths = {60, 150, 100, 100};
    s.centred = {true, false, false, false};
    s.numeric = {true, false, true, true};
    for (int r = 1; r <= rows; ++r)
        s.rows.append({QString::number(r), r == 1 ? u"<b>&\" 甲'"_s : u"乙公司"_s, u"-12.50"_s, u"2.5"_s});
    return s;
}

/// One file of a zip package, or nothing when it is missing.
QByteArray zipEntry(const QString& zipPath, const char* name)
{
    // The path is passed as UTF-8 bytes. If the package cannot be opened, the result is an empty
    // array.
    unzFile zip = unzOpen64(zipPath.toUtf8().constData());
    if (!zip)
        return {};
    QByteArray content;
    // The value 1 makes the entry name match case-sensitively. A missing entry leaves content
    // empty.
    if (unzLocateFile(zip, name, 1) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
        char buffer[8192];
        int n = 0;
        // Reads 8 KiB chunks until the reader returns 0 at the end or a negative error code.
        while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
            content.append(buffer, n);
        unzCloseCurrentFile(zip);
    }
    unzClose(zip);
    return content;
}

/// The texts of the elements named `cell`, each made of the `text` elements inside it, row by row.
QList<QStringList> tableTexts(const QByteArray& xml, const QString& row, const QString& cell,
                              const QStringList& text)
{
    // There are two modes. With text empty, each cell's whole text, children included, is read at
    // once; this is used for HTML th and td, and readElementText consumes the cell's end tag.
    // Otherwise, only the named child elements inside a cell are joined, such as xlsx t and v, and
    // the cell is appended at its end tag. Every row start opens a new list, and cells go into the
    // last one.
    QList<QStringList> rows;
    QXmlStreamReader reader(xml);
    QString current;
    bool inCell = false;
    while (!reader.atEnd()) {
        reader.readNext();
        const QString name = reader.name().toString();
        if (reader.isStartElement()) {
            if (name == row)
                rows.append(QStringList());
            else if (name == cell && text.isEmpty()) // the cell's own text
                rows.last().append(reader.readElementText(QXmlStreamReader::IncludeChildElements));
            else if (name == cell) {
                inCell = true;
                current.clear();
            } else if (inCell && text.contains(name)) {
                current += reader.readElementText(QXmlStreamReader::IncludeChildElements);
            }
        } else if (reader.isEndElement() && name == cell) {
            inCell = false;
            rows.last().append(current);
        }
    }
    // QVERIFY2 expands to a bare return, which is not allowed in a function returning a value, so
    // it runs inside a lambda.
    [&] { QVERIFY2(!reader.hasError(), qPrintable(reader.errorString())); }();
    return rows;
}

// Every format writes the headings as the table's first row, followed by the data rows.
QList<QStringList> expectedTexts(const StatSheet& s)
{
    QList<QStringList> out{s.headings};
    out += s.rows.toList();
    return out;
}

using Exporter = bool (*)(const StatSheet&, const QString&, const ExportProgress&);

} // namespace

class TestStatExports : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void xlsxHoldsTheGridTexts();
    void docxHoldsOneTableWithTheGrid();
    void htmlIsEscapedUtf8();
    void failuresNameTheFileAndLeaveNothing_data();
    void failuresNameTheFileAndLeaveNothing();
    void systemReasonsAreToldInChinese_data();
    void systemReasonsAreToldInChinese();
    void fileErrorTexts_data();
    void fileErrorTexts();
    void docxKeepsLineBreaks();
    void cancelLeavesTheOldFile_data();
    void cancelLeavesTheOldFile();
    void aRowWithoutTextsIsWritten_data();
    void aRowWithoutTextsIsWritten();
    void thousandRowsForAnOfficeSuite();
};

void TestStatExports::xlsxHoldsTheGridTexts()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"统计.xlsx"_s);
    const StatSheet sheet = sampleSheet();
    QVERIFY(ExportXlsx(sheet, path));
    // Cells from numeric columns come back as written values, so "-12.50" reads back as -12.5
    // while text cells keep their text.
    const QByteArray xml = zipEntry(path, "xl/worksheets/sheet1.xml");
    QVERIFY(!xml.isEmpty());
    // Strings are written inline; numbers as values.
    QCOMPARE(tableTexts(xml, u"row"_s, u"c"_s, {u"t"_s, u"v"_s}),
             (QList<QStringList>{sheet.headings,
                                 {u"1"_s, u"<b>&\" 甲'"_s, u"-12.5"_s, u"2.5"_s},
                                 {u"2"_s, u"乙公司"_s, u"-12.5"_s, u"2.5"_s},
                                 {u"3"_s, u"乙公司"_s, u"-12.5"_s, u"2.5"_s}}));
    QVERIFY(xml.contains(R"(<c r="C2" s=)")); // a number cell, not a string
    QVERIFY(!xml.contains(R"(<c r="C2" s="3" t="inlineStr")"));
    const QByteArray styles = zipEntry(path, "xl/styles.xml");
    // The styles part must define the 0.00 and 0.0 number formats and a bold font. The sheet must
    // declare column widths in a cols element.
    QVERIFY(styles.contains(R"(formatCode="0.00")"));
    QVERIFY(styles.contains(R"(formatCode="0.0")"));
    QVERIFY(styles.contains("<b/>"));
    QVERIFY(xml.contains("<cols>"));
    QVERIFY(QFile::permissions(path) & QFileDevice::ReadOther); // not left private like a temporary
    QCOMPARE(QDir(dir.path()).entryList(QDir::Hidden | QDir::Files).size(), 1); // no temporary left
}

void TestStatExports::docxHoldsOneTableWithTheGrid()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"统计.docx"_s);
    StatSheet sheet = sampleSheet();
    sheet.widths = {60, 250, 300, 200}; // wider than a portrait page
    QVERIFY(ExportDocx(sheet, path));
    const QByteArray xml = zipEntry(path, "word/document.xml");
    QCOMPARE(tableTexts(xml, u"tr"_s, u"tc"_s, {u"t"_s}), expectedTexts(sheet));
    // One table with one repeated header row. There are four rows (headings plus three), and each
    // centres only column 0, giving four jc elements.
    QCOMPARE(xml.count("<w:tbl>"), 1);
    QCOMPARE(xml.count("<w:tblHeader/>"), 1);
    QCOMPARE(xml.count("<w:jc w:val=\"center\"/>"), 4); // column 0 in every row
    QVERIFY(xml.contains("w:orient=\"landscape\""));
    QVERIFY(!zipEntry(path, "[Content_Types].xml").isEmpty());
    // The East Asian font is set in the document's styles.
    QVERIFY(zipEntry(path, "word/styles.xml").contains("w:eastAsia=\"SimSun\""));

    StatSheet narrow = sampleSheet(1);
    narrow.widths = {60, 100, 100, 100}; // 360 pixels fit a portrait page
    // Exporting again to the same path replaces the earlier package, and this one has no landscape
    // section.
    QVERIFY(ExportDocx(narrow, path));
    QVERIFY(!zipEntry(path, "word/document.xml").contains("landscape"));
}

void TestStatExports::htmlIsEscapedUtf8()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"统计.html"_s);
    const StatSheet sheet = sampleSheet();
    QVERIFY(ExportHtml(sheet, path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray html = file.readAll();
    QVERIFY(html.contains("<meta charset=\"utf-8\">"));
    QVERIFY(html.contains("<title>收据统计</title>"));
    // The raw "<b>&" of row 1 must not appear, so cell text is escaped.
    QVERIFY(!html.contains("<b>&"));
    // Past the doctype and head, the page is well-formed XML: read its table back.
    const qsizetype table = html.indexOf("<table>");
    // Takes "<table>" through "</table>", which is 8 characters long, so the slice parses as XML
    // without the doctype.
    const QByteArray body = html.mid(table, html.indexOf("</table>") + 8 - table);
    const QList<QStringList> headings = tableTexts(body, u"tr"_s, u"th"_s, {});
    // The heading row holds th cells only, so its td list is empty, hence cells.mid(1) below.
    const QList<QStringList> cells = tableTexts(body, u"tr"_s, u"td"_s, {});
    QCOMPARE(headings.at(0), sheet.headings);
    // Only the centred column carries the inline style.
    QVERIFY(html.contains("<th style=\"text-align:center\">序号</th><th>交款单位</th>"));
    QCOMPARE(cells.mid(1), sheet.rows.toList());
}

void TestStatExports::failuresNameTheFileAndLeaveNothing_data()
{
    QTest::addColumn<void*>("exporter");
    // The exporters are stored as void* so that they fit a test column, and are cast back to
    // Exporter in the tests.
    QTest::newRow("xlsx") << reinterpret_cast<void*>(&ExportXlsx);
    QTest::newRow("docx") << reinterpret_cast<void*>(&ExportDocx);
    QTest::newRow("html") << reinterpret_cast<void*>(&ExportHtml);
}

void TestStatExports::failuresNameTheFileAndLeaveNothing()
{
    QFETCH(void*, exporter);
    const auto run = reinterpret_cast<Exporter>(exporter);
    QTemporaryDir dir;
    // The parent folder does not exist, so the export must throw.
    const QString missing = dir.filePath(u"没有的文件夹/统计.out"_s);
    try {
        run(sampleSheet(), missing, {});
        QFAIL("an export into a missing folder must fail");
    } catch (const ExportError& e) {
        // The message must name the path with native separators.
        QVERIFY2(e.message().contains(QDir::toNativeSeparators(missing)), qPrintable(e.message()));
    }
    // A folder in the way of the file.
    const QString folder = dir.filePath(u"占用"_s);
    // A directory with the target's name stands where the file should go.
    QVERIFY(QDir().mkpath(folder));
    QVERIFY_THROWS_EXCEPTION(ExportError, run(sampleSheet(), folder, {}));
    // QDir::Files excludes the folder itself, so any count above 0 means a file or hidden
    // temporary was left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

void TestStatExports::systemReasonsAreToldInChinese_data()
{
    QTest::addColumn<void*>("exporter");
    QTest::addColumn<QString>("place"); // under the temporary folder
    QTest::addColumn<QString>("reason");
    // Each exporter gets two rows: a missing folder, and a path that passes through a regular
    // file.
    const std::pair<const char*, void*> kinds[] = {{"xlsx", reinterpret_cast<void*>(&ExportXlsx)},
                                                   {"docx", reinterpret_cast<void*>(&ExportDocx)},
                                                   {"html", reinterpret_cast<void*>(&ExportHtml)}};
    for (const auto& [name, exporter] : kinds) {
        QTest::addRow("%s missing folder", name)
            << exporter << u"没有的文件夹/统计.out"_s << u"文件夹不存在（No such file or directory）。"_s;
        QTest::addRow("%s file in the path", name)
            << exporter << u"一个文件/统计.out"_s << u"路径中有一段不是文件夹（Not a directory）。"_s;
    }
}

void TestStatExports::systemReasonsAreToldInChinese()
{
    QFETCH(void*, exporter);
    QFETCH(QString, place);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    // Creates the empty file that the "file in the path" rows go through.
    QFile file(dir.filePath(u"一个文件"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString path = dir.filePath(place);
    try {
        reinterpret_cast<Exporter>(exporter)(sampleSheet(), path, {});
        QFAIL("the export must fail");
    } catch (const ExportError& e) {
        // The whole message is a fixed sentence with the native path in quotes, followed by the
        // reason text from the data row.
        QCOMPARE(e.message(), u"无法写入文件“%1”：%2"_s.arg(QDir::toNativeSeparators(path), reason));
    }
}

void TestStatExports::fileErrorTexts_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("text");
    // The errno value and the system's words go in, and a known cause comes back in Chinese with
    // the system words in parentheses.
    QTest::newRow("full disk") << ENOSPC << u"No space left on device"_s
                               << u"磁盘已满（No space left on device）。"_s;
    QTest::newRow("no rights") << EACCES << u"Permission denied"_s
                               << u"没有写入这里的权限（Permission denied）。"_s;
    QTest::newRow("read-only") << EROFS << u"Read-only file system"_s
                               << u"这个位置只能读取，不能写入（Read-only file system）。"_s;
    // With error 0, text that is only blank counts as no words, giving the bare sentence without
    // parentheses. Real words are kept in parentheses.
    QTest::newRow("unknown, no words") << 0 << u" "_s << u"系统无法完成写入。"_s;
    QTest::newRow("unknown with words") << 0 << u"Error creating output xlsx file."_s
                                        << u"系统无法完成写入（Error creating output xlsx file.）。"_s;
}

void TestStatExports::fileErrorTexts()
{
    QFETCH(int, error);
    QFETCH(QString, system);
    QFETCH(QString, text);
    QCOMPARE(FileErrorText(error, system), text);
}

void TestStatExports::docxKeepsLineBreaks()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"统计.docx"_s);
    StatSheet sheet = sampleSheet(2);
    QList<QStringList> rows = sheet.rows.toList();
    // "\n" and "\r\n" each become one w:br between text runs inside one w:r. A trailing "\n" still
    // leaves a break, so the cells give 1 + 2 + 1 = 4 breaks.
    rows[0][1] = u"第一行\n第二行"_s;
    rows[1][1] = u"甲\r\n\r\n乙\n"_s;
    sheet.rows = rows;
    QVERIFY(ExportDocx(sheet, path));
    const QByteArray xml = zipEntry(path, "word/document.xml");
    QVERIFY(xml.contains("<w:r><w:t xml:space=\"preserve\">第一行</w:t><w:br/>"
                         "<w:t xml:space=\"preserve\">第二行</w:t></w:r>"));
    QVERIFY(xml.contains("<w:r><w:t xml:space=\"preserve\">甲</w:t><w:br/><w:br/>"
                         "<w:t xml:space=\"preserve\">乙</w:t><w:br/></w:r>"));
    QCOMPARE(xml.count("<w:br/>"), 4);
}

void TestStatExports::cancelLeavesTheOldFile_data()
{
    // Reuses the same three exporter rows.
    failuresNameTheFileAndLeaveNothing_data();
}

void TestStatExports::cancelLeavesTheOldFile()
{
    QFETCH(void*, exporter);
    const auto run = reinterpret_cast<Exporter>(exporter);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"统计.out"_s);
    // An earlier file holding "old" sits at the target path.
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    int calls = 0;
    // With 5000 rows, the callback stops once done reaches half the total. The export then returns
    // false rather than throwing, keeps the old content, and leaves no second file.
    QVERIFY(!run(sampleSheet(5000), path, [&](qsizetype done, qsizetype total) {
        ++calls;
        return done < total / 2;
    }));
    QVERIFY(calls >= 1);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    // Without cancelling, the file is replaced.
    QVERIFY(run(sampleSheet(5000), path, [](qsizetype, qsizetype) { return true; }));
    QVERIFY(QFile(path).size() > 3);
}

void TestStatExports::aRowWithoutTextsIsWritten_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("xlsx") << u"xlsx"_s;
    QTest::newRow("docx") << u"docx"_s;
    QTest::newRow("html") << u"html"_s;
}

/// A grid never run holds its headings and one empty row; the file holds both rows.
void TestStatExports::aRowWithoutTextsIsWritten()
{
    QFETCH(QString, suffix);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"统计."_s + suffix);
    StatSheet sheet = sampleSheet(0);
    // sampleSheet(0) holds headings only, and one row of four empty strings is appended.
    sheet.rows.append(QStringList(4, QString()));
    QList<QStringList> rows;
    if (suffix == u"xlsx"_s) {
        QVERIFY(ExportXlsx(sheet, path));
        // The comparison needs one c element per empty cell, since each cell adds one entry to the
        // row.
        rows = tableTexts(zipEntry(path, "xl/worksheets/sheet1.xml"), u"row"_s, u"c"_s, {u"t"_s, u"v"_s});
    } else if (suffix == u"docx"_s) {
        QVERIFY(ExportDocx(sheet, path));
        rows = tableTexts(zipEntry(path, "word/document.xml"), u"tr"_s, u"tc"_s, {u"t"_s});
    } else {
        QVERIFY(ExportHtml(sheet, path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray html = file.readAll();
        const qsizetype table = html.indexOf("<table>");
        const QByteArray body = html.mid(table, html.indexOf("</table>") + 8 - table);
        // In th mode the data row comes back empty, and in td mode the heading row does. Row 1 is
        // therefore taken from the td reading.
        rows = tableTexts(body, u"tr"_s, u"th"_s, {});
        const QList<QStringList> cells = tableTexts(body, u"tr"_s, u"td"_s, {});
        QCOMPARE(cells.size(), 2);
        rows[1] = cells.at(1);
    }
    QCOMPARE(rows, expectedTexts(sheet));
}

/// Writes a 1 000-row result in the three forms into the folder RECEIPTS_EXPORT_SAMPLES names, to
/// be opened by an office suite; the files are read back here as well.
void TestStatExports::thousandRowsForAnOfficeSuite()
{
    // Skipped unless the environment variable names a folder.
    const QString folder = qEnvironmentVariable("RECEIPTS_EXPORT_SAMPLES");
    if (folder.isEmpty())
        QSKIP("RECEIPTS_EXPORT_SAMPLES names no folder");
    StatSheet sheet = sampleSheet(1000);
    QList<QStringList> rows = sheet.rows.toList();
    // The last row gets a seven-digit amount.
    rows[999][2] = u"1234567.89"_s;
    sheet.rows = rows;
    QVERIFY(ExportXlsx(sheet, folder + u"/收据统计.xlsx"_s));
    QVERIFY(ExportDocx(sheet, folder + u"/收据统计.docx"_s));
    QVERIFY(ExportHtml(sheet, folder + u"/收据统计.html"_s));
    const QByteArray xml = zipEntry(folder + u"/收据统计.docx"_s, "word/document.xml");
    // The docx is read back to check every one of the 1 001 rows.
    QCOMPARE(tableTexts(xml, u"tr"_s, u"tc"_s, {u"t"_s}), expectedTexts(sheet));
}

RECEIPTS_CORE_TEST_MAIN(TestStatExports)
#include "test_statexports.moc"
