/*
 * Covers reading price lists from files and previewing their product import. The same eight
 * product rows are written as XLSX workbooks and as CSV files in several encodings, separators and
 * layouts. Each file is read by ReadSheetFile, turned by previewText into one text line per
 * preview row, and compared with the expected outcome. Other tests check encoding and separator
 * detection, the ImportError each unreadable file must raise, sheet choice, column descriptions,
 * formula-safe CSV export, and how XLSX cells, dates and numbers become text. Files go into a
 * QTemporaryDir for each test, written by the ImportFiles helpers.
 */
#include "core/common/CsvExport.h"
#include "core/masterdata/CsvReader.h"
#include "core/masterdata/ImportError.h"
#include "core/masterdata/ProductImport.h"
#include "core/masterdata/SheetFile.h"
#include "core/masterdata/XlsxReader.h"
#include "core/masterdata/tests/ImportFiles.h"
#include "tests/support/TestMain.h"

#include <QDate>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

using Formula = QPair<double, QString>;

/// The catalogue every preview of this file compares against.
ProductCatalogueSnapshot storedCatalogue()
{
    // Two stored products, 苹果 with code A1 at price 5 and 香蕉 without a code at 3.5, and the units
    // 斤 and 个; every preview row is judged against these.
    return {{{u"1"_s, u"A1"_s, u"苹果"_s, u"斤"_s, u"5"_s, QString()},
             {u"2"_s, QString(), u"香蕉"_s, u"斤"_s, u"3.5"_s, u"进口"_s}},
            {u"斤"_s, u"个"_s}};
}

// The same order as previewText prints the fields, so an outcome line reads like its file row.
const QStringList kHeadings{u"产品名称"_s, u"单位"_s, u"单价"_s, u"备注"_s, u"编码"_s};

/// The rows most files of the table hold below their headings; prices as numbers where a
/// spreadsheet has them so.
QList<QVariantList> standardRows()
{
    // Eight rows that together give every outcome: an exact match, a changed price, new products,
    // an empty name, a negative price, a price that is no number and a repeated name.
    return {
        {u"苹果"_s, u"斤"_s, 5.0, QString(), u"A1"_s},      {u"香蕉"_s, u"斤"_s, 4.0, u"进口"_s, QString()},
        {u"橙子"_s, u"个"_s, 2.5, QString(), u"C3"_s},      {u"葡萄"_s, u"箱"_s, 8.0, QString(), QString()},
        {QString(), u"个"_s, 1.0, u"空名"_s, QString()},    {u"梨"_s, u"个"_s, -1.0, QString(), QString()},
        {u"桃"_s, u"个"_s, u"abc"_s, QString(), QString()}, {u"苹果"_s, u"斤"_s, 6.0, QString(), QString()}};
}

// Rows are numbered from 2 because row 1 holds the headings. 苹果 at 5 matches the stored product
// and is skipped, while 香蕉 at 4 instead of 3.5 is changed. 橙子, 葡萄 and 梨 are new (a negative price
// is allowed). The nameless row and the price 'abc' are refused, and the second 苹果 is refused as a
// repeat of row 2.
const QString kStandardOutcome = u"2 相同，跳过 苹果|斤|5||A1\n"
                                 "3 修改 香蕉|斤|4|进口| 单价 3.5 → 4\n"
                                 "4 新增 橙子|个|2.5||C3\n"
                                 "5 新增 葡萄|箱|8||\n"
                                 "6 拒绝 产品名称为空\n"
                                 "7 新增 梨|个|-1||\n"
                                 "8 拒绝 单价“abc”不是数字\n"
                                 "9 拒绝 与第 2 行的产品名称重复"_s;

// Doubles are written with QString::number, so 5.0 becomes '5'. Cells are never quoted, which the
// standard rows, holding no separators or quotes, do not need.
QString csvText(const QList<QVariantList>& rows, const QString& lineEnd = u"\r\n"_s)
{
    QString text = kHeadings.join(u',') + lineEnd;
    for (const QVariantList& row : rows) {
        QStringList cells;
        for (const QVariant& v : row)
            cells.append(v.typeId() == QMetaType::Double ? QString::number(v.toDouble()) : v.toString());
        text += cells.join(u',') + lineEnd;
    }
    return text;
}

// Prepends kHeadings as the first row, for writers that take headings and data as one table.
QList<QVariantList> withHeadings(const QList<QVariantList>& rows)
{
    QVariantList headings;
    for (const QString& h : kHeadings)
        headings.append(h);
    return QList<QVariantList>{headings} + rows;
}

/// The preview as one text: a line per row with its number, outcome and values or reason, and its
/// warning. The heading row is found as the import finds it.
QString previewText(const SheetRows& fileRows)
{
    // FindProductHeadingRow gives the index of the heading row, so title rows above it drop out
    // while every row keeps its own file number.
    const SheetRows rows = fileRows.mid(FindProductHeadingRow(fileRows));
    // With no rows left, the columns are guessed from no headings instead of reading a first row
    // that is not there.
    const ProductColumns columns = GuessProductColumns(rows.isEmpty() ? QStringList() : rows.first().cells);
    const ProductImportPreview preview = PreviewProductImport(rows, columns, storedCatalogue(), false);
    QStringList lines;
    for (const ProductImportRow& row : preview.rows) {
        // fileRow is the row's number in the file, not its place in the preview.
        QString line = QString::number(row.fileRow) + u' ' + ImportOutcomeText(row.outcome) + u' ';
        if (row.outcome == ImportOutcome::Refused) {
            line += row.detail;
        } else {
            const ProductEntry& p = row.product;
            line += QStringList{p.name, p.unit, p.price, p.remark, p.code}.join(u'|');
            if (row.outcome == ImportOutcome::Changed)
                line += u' ' + row.detail;
        }
        if (!row.warning.isEmpty())
            line += u" 提示："_s + row.warning;
        lines.append(line);
    }
    return lines.join(u'\n');
}

// The first LibreOffice command name found on the PATH, or an empty string when there is none.
QString sofficePath()
{
    for (const char* name : {"soffice", "libreoffice", "localc"})
        if (const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name)); !found.isEmpty())
            return found;
    return {};
}

/// Writes the file the row names into `folder`; its path.
QString makeFile(const QString& kind, const QString& folder)
{
    // Every kind but the hand-written ones starts from this CRLF text of the standard rows.
    const QString csv = csvText(standardRows());
    QString path = folder + u"/价目表.csv"_s;
    if (kind == u"xlsx shared strings") {
        path = folder + u"/价目表.xlsx"_s;
        ImportFiles::writeXlsx(path, withHeadings(standardRows()));
    } else if (kind == u"xlsx inline strings") {
        path = folder + u"/价目表.xlsx"_s;
        ImportFiles::writeXlsx(path, withHeadings(standardRows()), true);
    } else if (kind == u"xlsx by LibreOffice") {
        // Writes the CSV and has LibreOffice convert it into a workbook in the same folder.
        // waitForFinished(-1) waits without limit, and a failed conversion returns an empty path.
        ImportFiles::writeBytes(path, csv.toUtf8());
        QProcess convert;
        convert.start(sofficePath(),
                      {u"--headless"_s, u"--convert-to"_s, u"xlsx"_s, u"--outdir"_s, folder, path});
        if (!convert.waitForFinished(-1) || convert.exitCode() != 0)
            return {};
        path = folder + u"/价目表.xlsx"_s;
    } else if (kind == u"csv UTF-8") {
        ImportFiles::writeBytes(path, csv.toUtf8());
    } else if (kind == u"csv UTF-8 with BOM, LF") {
        // A UTF-8 byte-order mark, and LF line ends instead of CRLF.
        ImportFiles::writeBytes(path, "\xEF\xBB\xBF" + csvText(standardRows(), u"\n"_s).toUtf8());
    } else if (kind == u"csv GB18030") {
        // No mark: the reader must tell GB18030 from UTF-8 by the bytes alone.
        ImportFiles::writeBytes(path, ImportFiles::encoded(csv, "GB18030"));
    } else if (kind == u"csv UTF-16 with BOM") {
        // A UTF-16 little-endian byte-order mark before the encoded text.
        ImportFiles::writeBytes(path, "\xFF\xFE" + ImportFiles::encoded(csv, "UTF-16LE"));
    } else if (kind == u"csv quoted fields") {
        // Quoted fields holding a comma, a CRLF line break, doubled quotes, a blank-padded price
        // and an empty string; the last line has no line end.
        ImportFiles::writeBytes(path, u"产品名称,单位,单价,备注,编码\r\n"
                                      "\"苹果, 红富士\",个,3,\"第一行\r\n第二行\",\"含\"\"引号\"\"\"\r\n"
                                      "\"橙子\",个,\" 2.50 \",\"\",\r\n"
                                      "柚子,个,1,\"末尾没有换行\",\"Z,9\""_s.toUtf8());
    } else if (kind == u"csv empty rows") {
        ImportFiles::writeBytes(
            path, u"产品名称,单位,单价\r\n橙子,个,2\r\n\r\n , ,\r\n柠檬,个,1\r\n\r\n"_s.toUtf8());
    } else if (kind == u"xlsx empty rows") {
        path = folder + u"/价目表.xlsx"_s;
        // The expected outcome numbers 柠檬 as row 5, as in the CSV with blank lines.
        ImportFiles::writeXlsx(
            path,
            {{u"产品名称"_s, u"单位"_s, u"单价"_s}, {u"橙子"_s, u"个"_s, 2.0}, {u"柠檬"_s, u"个"_s, 1.0}},
            false, {2});
    } else if (kind == u"xlsx date and formula") {
        path = folder + u"/价目表.xlsx"_s;
        // Headings in other words and in English. The price is a formula whose cached value
        // carries binary noise, the remark is a date, and the code is a whole number.
        ImportFiles::writeXlsx(path,
                               {{u"名称"_s, u"价格"_s, u"Remark"_s, u"Code"_s},
                                {u"橙子"_s, QVariant::fromValue(Formula(0.30000000000000004, u"=0.1+0.2"_s)),
                                 QDate(2024, 3, 15), 1234567.0}});
    } else if (kind == u"csv semicolons") {
        // Every comma of the standard text becomes the separator, so only the separator differs
        // from the UTF-8 file.
        QString text = csv;
        ImportFiles::writeBytes(path, text.replace(u',', u';').toUtf8());
    } else if (kind == u"csv tabs") {
        QString text = csv;
        ImportFiles::writeBytes(path, text.replace(u',', u'\t').toUtf8());
    } else if (kind == u"csv Unicode text (UTF-16 with BOM, tabs)") {
        QString text = csv;
        ImportFiles::writeBytes(path,
                                "\xFF\xFE" + ImportFiles::encoded(text.replace(u',', u'\t'), "UTF-16LE"));
    } else if (kind == u"csv UTF-16LE without BOM") {
        // No byte-order mark: the encoding must be told from the bytes themselves.
        ImportFiles::writeBytes(path, ImportFiles::encoded(csv, "UTF-16LE"));
    } else if (kind == u"csv UTF-16BE without BOM, semicolons") {
        QString text = csv;
        ImportFiles::writeBytes(path, ImportFiles::encoded(text.replace(u',', u';'), "UTF-16BE"));
    } else if (kind == u"csv title rows above the headings") {
        // Two title lines above the headings push every row down by two numbers.
        ImportFiles::writeBytes(path, (u"2024 年价目表\r\n制表：张三,,2024-03-01\r\n"_s + csv).toUtf8());
    } else if (kind == u"xlsx title row above the headings") {
        path = folder + u"/价目表.xlsx"_s;
        // One title cell above the headings pushes every row down by one.
        ImportFiles::writeXlsx(path,
                               QList<QVariantList>{{u"价目表（内部）"_s}} + withHeadings(standardRows()));
    } else if (kind == u"xlsx merged cells") {
        // The unit 个 merged over B2:B4, a remark merged over D3:E3, a price merged over C4:C5.
        path = folder + u"/价目表.xlsx"_s;
        // Inside each merge only the top-left cell holds the value; the other cells are written
        // empty ({}) or left out.
        ImportFiles::writeSheetsXlsx(
            path,
            {{u"价目表"_s,
              {},
              ImportFiles::inlineRow(1, {u"产品名称"_s, u"单位"_s, u"单价"_s, u"备注"_s, u"编码"_s}) +
                  ImportFiles::inlineRow(2, {u"橙子"_s, u"个"_s, u"2.5"_s}) +
                  ImportFiles::inlineRow(3, {u"柚子"_s, {}, u"6"_s, u"大果"_s}) +
                  ImportFiles::inlineRow(4, {u"柠檬"_s, {}, u"1"_s}) + ImportFiles::inlineRow(5, {u"青柠"_s}),
              R"(<mergeCells count="3"><mergeCell ref="B2:B4"/><mergeCell ref="D3:E3"/><mergeCell ref="C4:C5"/></mergeCells>)"}});
    } else if (kind == u"xlsx error values") {
        // What LibreOffice stores for a formula that could not be worked out: t="e".
        path = folder + u"/价目表.xlsx"_s;
        // Row 2's name is an error, row 3's price is an error, and row 4's error sits under 规格, a
        // column that is not imported.
        ImportFiles::writeSheetsXlsx(
            path,
            {{u"价目表"_s,
              {},
              ImportFiles::inlineRow(1, {u"产品名称"_s, u"单位"_s, u"单价"_s, u"规格"_s}) +
                  R"(<row r="2"><c r="A2" t="e"><f>NAME()</f><v>#NAME?</v></c><c r="C2"><v>3</v></c></row>)"
                  R"(<row r="3"><c r="A3" t="inlineStr"><is><t>橙子</t></is></c><c r="C3" t="e"><v>#DIV/0!</v></c></row>)"
                  R"(<row r="4"><c r="A4" t="inlineStr"><is><t>柚子</t></is></c><c r="C4"><v>6</v></c><c r="D4" t="e"><v>#REF!</v></c></row>)",
              {}}});
    } else if (kind == u"csv prices with more decimals than cents") {
        // Prices with three decimals get a rounding warning; 1.50 has only a trailing zero and
        // gets none.
        ImportFiles::writeBytes(path, "名称,单价\n橙子,12.345\n柚子,0.005\n柠檬,1.50\n青柠,-2.125\n");
    } else if (kind == u"csv English headings") {
        // English headings with stray blanks, capitals and a trailing colon.
        ImportFiles::writeBytes(path, "Product Name, Unit ,PRICE,Notes:,code\nKiwi,个,0.5,,K-1\n");
    }
    return path;
}

} // namespace

class TestSheetFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs a file kind for makeFile with the text previewText must give for it.
    void filePreview_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("outcome");
        // All these writers and encodings hold the standard rows, so each must give
        // kStandardOutcome.
        for (const char* kind : {"xlsx shared strings", "xlsx inline strings", "xlsx by LibreOffice",
                                 "csv UTF-8", "csv UTF-8 with BOM, LF", "csv GB18030", "csv UTF-16 with BOM"})
            QTest::newRow(kind) << QString::fromUtf8(kind) << kStandardOutcome;
        // Quoted separators, line breaks and quotes arrive in the values as text, and ' 2.50 ' is
        // trimmed and shown as 2.5.
        QTest::newRow("csv quoted fields") << u"csv quoted fields"_s
                                           << u"2 新增 苹果, 红富士|个|3|第一行\r\n第二行|含\"引号\"\n"
                                              "3 新增 橙子|个|2.5||\n"
                                              "4 新增 柚子|个|1|末尾没有换行|Z,9"_s;
        // Rows without any text are left out; the others keep the numbers the file gives them.
        QTest::newRow("csv empty rows") << u"csv empty rows"_s << u"2 新增 橙子|个|2||\n5 新增 柠檬|个|1||"_s;
        QTest::newRow("xlsx empty rows")
            << u"xlsx empty rows"_s << u"2 新增 橙子|个|2||\n5 新增 柠檬|个|1||"_s;
        // A formula's cached value in its shortest text; a date cell as a date.
        QTest::newRow("xlsx date and formula")
            << u"xlsx date and formula"_s << u"2 新增 橙子||0.3|2024-03-15|1234567"_s;
        // Headings are matched without regard to letter case, blanks around them or a trailing
        // colon.
        QTest::newRow("csv English headings") << u"csv English headings"_s << u"2 新增 Kiwi|个|0.5||K-1"_s;
        // Separators and encodings are told apart by what the file holds.
        for (const char* kind : {"csv semicolons", "csv tabs", "csv Unicode text (UTF-16 with BOM, tabs)",
                                 "csv UTF-16LE without BOM", "csv UTF-16BE without BOM, semicolons"})
            QTest::newRow(kind) << QString::fromUtf8(kind) << kStandardOutcome;
        // Title rows above the headings are passed over; the rows keep their numbers.
        QString shifted;
        // Adds 2 to each line's leading row number and moves the repeat reference to row 4, so '9
        // 拒绝 与第 2 行…' becomes '11 拒绝 与第 4 行…'.
        for (QString line : kStandardOutcome.split(u'\n')) {
            const int number = line.section(u' ', 0, 0).toInt();
            // Replaces only the leading number, up to the first blank.
            line.replace(0, line.indexOf(u' '), QString::number(number + 2));
            shifted += (shifted.isEmpty() ? QString() : u"\n"_s) + line.replace(u"第 2 行"_s, u"第 4 行"_s);
        }
        QTest::newRow("csv title rows above the headings")
            << u"csv title rows above the headings"_s << shifted;
        QString shiftedByOne;
        // The same shift, by one, for the workbook's single title row.
        for (QString line : kStandardOutcome.split(u'\n')) {
            const int number = line.section(u' ', 0, 0).toInt();
            line.replace(0, line.indexOf(u' '), QString::number(number + 1));
            shiftedByOne +=
                (shiftedByOne.isEmpty() ? QString() : u"\n"_s) + line.replace(u"第 2 行"_s, u"第 3 行"_s);
        }
        QTest::newRow("xlsx title row above the headings")
            << u"xlsx title row above the headings"_s << shiftedByOne;
        // Every cell of a merged range holds its value, in the rows the file has.
        QTest::newRow("xlsx merged cells") << u"xlsx merged cells"_s
                                           << u"2 新增 橙子|个|2.5||\n"
                                              "3 新增 柚子|个|6|大果|大果\n"
                                              "4 新增 柠檬|个|1||\n"
                                              "5 新增 青柠||1||"_s;
        // An error value in a column that is imported refuses the row, named by its cell; in a
        // column left out it does not matter.
        QTest::newRow("xlsx error values") << u"xlsx error values"_s
                                           << u"2 拒绝 单元格 A2 是错误值“#NAME?”（产品名称）\n"
                                              "3 拒绝 单元格 C3 是错误值“#DIV/0!”（单价）\n"
                                              "4 新增 柚子||6||"_s;
        // Stored as given, with the amount a receipt prints of it.
        QTest::newRow("csv prices with more decimals than cents")
            << u"csv prices with more decimals than cents"_s
            << u"2 新增 橙子||12.345|| 提示：单价 12.345 的小数多于两位，收据上印作 12.35\n"
               "3 新增 柚子||0.005|| 提示：单价 0.005 的小数多于两位，收据上印作 0.01\n"
               "4 新增 柠檬||1.5||\n"
               "5 新增 青柠||-2.125|| 提示：单价 -2.125 的小数多于两位，收据上印作 -2.13"_s;
    }
    void filePreview()
    {
        QFETCH(QString, kind);
        QFETCH(QString, outcome);
        // Rows that need LibreOffice are skipped, not failed, when it is not installed.
        if (kind.contains(u"LibreOffice") && sofficePath().isEmpty())
            QSKIP("LibreOffice is not installed");
        QTemporaryDir folder;
        const QString path = makeFile(kind, folder.path());
        // A failed conversion gives an empty path, caught here before any read.
        QVERIFY2(QFile::exists(path), qPrintable(kind));
        QCOMPARE(previewText(ReadSheetFile(path)), outcome);
    }

    void csvEncodingIsDetected_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("encoding");
        const QString text = u"名称\r\n澄川商贸\r\n"_s;
        // DecodeCsvBytes returns the text with any byte-order mark removed and reports through the
        // pointer which encoding it found.
        QTest::newRow("UTF-8") << text.toUtf8() << int(CsvEncoding::Utf8);
        QTest::newRow("UTF-8 BOM") << QByteArray("\xEF\xBB\xBF" + text.toUtf8()) << int(CsvEncoding::Utf8Bom);
        QTest::newRow("GB18030") << ImportFiles::encoded(text, "GB18030") << int(CsvEncoding::Gb18030);
        QTest::newRow("UTF-16LE BOM")
            << QByteArray("\xFF\xFE" + ImportFiles::encoded(text, "UTF-16LE")) << int(CsvEncoding::Utf16);
        QTest::newRow("UTF-16LE without BOM")
            << ImportFiles::encoded(text, "UTF-16LE") << int(CsvEncoding::Utf16NoBom);
        // Both byte orders without a mark report the same Utf16NoBom.
        QTest::newRow("UTF-16BE without BOM")
            << ImportFiles::encoded(text, "UTF-16BE") << int(CsvEncoding::Utf16NoBom);
    }
    void csvEncodingIsDetected()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, encoding);
        CsvEncoding found{};
        QCOMPARE(DecodeCsvBytes(bytes, &found), u"名称\r\n澄川商贸\r\n"_s);
        QCOMPARE(int(found), encoding);
    }

    // Each kind of unreadable file must raise an ImportError whose message holds the given text.
    void unreadableFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("damaged zip") << u"damaged"_s << u"不是有效的 .xlsx 工作簿"_s;
        QTest::newRow("truncated zip") << u"truncated"_s << u"不是有效的 .xlsx 工作簿"_s;
        QTest::newRow("no sheet") << u"no sheet"_s << u"中没有工作表"_s;
        QTest::newRow("old .xls") << u"xls"_s << u"不支持旧的 .xls 格式"_s;
        QTest::newRow("binary") << u"binary"_s << u"不是 CSV 文本文件"_s;
        QTest::newRow("UTF-8 mark over other bytes") << u"bad bom"_s << u"不是 UTF-8 的字节"_s;
        QTest::newRow("folder") << u"folder"_s << u"是一个文件夹"_s;
        QTest::newRow("missing") << u"missing"_s << u"不存在"_s;
        // Never read until the machine gives out: a device, a pipe, a file beyond the limit.
        QTest::newRow("/dev/zero") << u"device"_s << u"不是普通文件（而是设备或管道）"_s;
        QTest::newRow("a pipe") << u"pipe"_s << u"不是普通文件（而是设备或管道）"_s;
        // The limit is 256 MB; a file of 257 MB is refused with both sizes in the message.
        QTest::newRow("too large") << u"large"_s << u"过大（257 MB，最多 256 MB）"_s;
        // A file without any text: one message, whatever the file's kind (and the sheet of a workbook).
        QTest::newRow("zero bytes") << u"zero"_s << u"：文件中没有任何数据。"_s;
        QTest::newRow("a byte-order mark alone") << u"bom alone"_s << u"：文件中没有任何数据。"_s;
        QTest::newRow("blank lines and separators") << u"blank"_s << u"：文件中没有任何数据。"_s;
        QTest::newRow("an empty sheet") << u"empty sheet"_s << u"：工作表“产品”中没有任何数据。"_s;
    }
    void unreadableFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QTemporaryDir folder;
        QString path = folder.filePath(u"价目表.xlsx"_s);
        if (kind == u"damaged" || kind == u"truncated") {
            ImportFiles::writeXlsx(path, withHeadings(standardRows()));
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QByteArray bytes = f.readAll();
            if (kind == u"truncated") {
                // Half the bytes are kept, so the end of the archive is lost.
                bytes.truncate(bytes.size() / 2);
            } else {
                // The compressed data of every part is overwritten; the directory stays readable.
                for (qsizetype i = 200; i + 40 < bytes.size() * 3 / 4; i += 97)
                    bytes[i] = char(bytes[i] ^ 0x5A);
            }
            // The file is emptied and rewritten in place with the altered bytes.
            QVERIFY(f.resize(0));
            QCOMPARE(f.write(bytes), bytes.size());
        } else if (kind == u"no sheet") {
            // A workbook whose sheet list is empty.
            ImportFiles::writeHandMadeXlsx(path, "<sheets/>", {}, {}, {});
        } else if (kind == u"xls") {
            path = folder.filePath(u"价目表.xls"_s);
            // Eight leading bytes followed by 504 zero bytes, 512 in all, under an .xls name.
            ImportFiles::writeBytes(path, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) +
                                              QByteArray(504, '\0'));
        } else if (kind == u"binary") {
            path = folder.filePath(u"价目表.csv"_s);
            // The length argument keeps the NUL and the bytes after it in the file.
            ImportFiles::writeBytes(path, QByteArray("名称\n\0\x01\x02", 10));
        } else if (kind == u"bad bom") {
            path = folder.filePath(u"价目表.csv"_s);
            // A UTF-8 byte-order mark followed by bytes that do not decode as UTF-8.
            ImportFiles::writeBytes(path, "\xEF\xBB\xBF\xC3\x28,x\n");
        } else if (kind == u"zero" || kind == u"bom alone" || kind == u"blank") {
            path = folder.filePath(u"价目表.csv"_s);
            // Three files without text: no bytes, a byte-order mark alone, and lines of blanks and
            // separators only.
            ImportFiles::writeBytes(path, kind == u"zero"    ? QByteArray()
                                          : kind == u"blank" ? QByteArray("\r\n , ,\r\n\t\r\n")
                                                             : QByteArray("\xEF\xBB\xBF"));
        } else if (kind == u"empty sheet") {
            ImportFiles::writeSheetsXlsx(path, {{u"产品"_s, {}, {}, {}}});
        } else if (kind == u"folder") {
            // The folder itself, not a file in it.
            path = folder.path();
        } else if (kind == u"device") {
            // A device whose reads never end; it must be refused before any reading.
            path = u"/dev/zero"_s;
        } else if (kind == u"pipe") {
            path = folder.filePath(u"价目表.csv"_s);
            // A named pipe with mode 0600; opening it for reading would wait for a writer.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == u"large") {
            path = folder.filePath(u"价目表.csv"_s);
            QFile large(path);
            // 257 << 20 bytes, 257 MB in the message's units.
            QVERIFY(large.open(QIODevice::WriteOnly) &&
                    large.resize(qint64(257) << 20)); // sparse: no disk taken
        } else {
            // Any other kind names a file that does not exist.
            path = folder.filePath(u"没有这个文件.csv"_s);
        }
        try {
            ReadSheetFile(path);
            // Reached only if ReadSheetFile threw no ImportError.
            QFAIL("the file was read");
        } catch (const ImportError& e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
            // For every kind but these two, the message must name the path in native form.
            if (kind != u"bad bom" && kind != u"no sheet")
                QVERIFY2(e.message().contains(QDir::toNativeSeparators(path)), qPrintable(e.message()));
        }
    }

    /// What the import says it read of a CSV file: its encoding and separator.
    void csvLayoutIsTold_data()
    {
        // Each row gives a file's bytes and the description of encoding and separator the reader
        // must report.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("description");
        const QString text = u"产品名称,单价,备注\r\n橙子,2,\"甜;脆\"\r\n"_s;
        QString tabs = text;
        tabs.replace(u',', u'\t');
        // Semicolons, with a comma and a tab inside a quoted field and an unquoted comma in the
        // last row; the separator must still come out as the semicolon.
        QString semicolons = u"产品名称;单价;备注\r\n橙子;2;\"甜,脆\t香\"\r\n柚子;3;大,甜\r\n"_s;
        QTest::newRow("comma, UTF-8") << text.toUtf8() << u"编码 UTF-8，分隔符 逗号"_s;
        QTest::newRow("semicolon, GB18030, separators of others quoted")
            << ImportFiles::encoded(semicolons, "GB18030") << u"编码 GB18030，分隔符 分号"_s;
        QTest::newRow("tab, UTF-16 with BOM")
            << QByteArray("\xFF\xFE" + ImportFiles::encoded(tabs, "UTF-16LE"))
            << u"编码 UTF-16（带 BOM），分隔符 制表符"_s;
        QTest::newRow("tab, UTF-16 without BOM")
            << ImportFiles::encoded(tabs, "UTF-16LE") << u"编码 UTF-16（无 BOM），分隔符 制表符"_s;
        QTest::newRow("comma, UTF-8 with BOM")
            << QByteArray("\xEF\xBB\xBF" + text.toUtf8()) << u"编码 UTF-8（带 BOM），分隔符 逗号"_s;
        // One column has no separator to find, and comma is reported.
        QTest::newRow("one column: comma")
            << u"名称\r\n澄川商贸\r\n"_s.toUtf8() << u"编码 UTF-8，分隔符 逗号"_s;
    }
    void csvLayoutIsTold()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, description);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"价目表.csv"_s);
        ImportFiles::writeBytes(path, bytes);
        const SheetContent content = ReadSheetContent(path);
        QCOMPARE(content.description(), description);
        // The first and last rows split into the same number of cells, so quoted separators stayed
        // inside their fields.
        QCOMPARE(content.rows.first().cells.size(), content.rows.last().cells.size());
    }

    /// A quote that never ends would swallow the rest of the file: the file is refused, naming the
    /// line the quote opened on (as an editor counts lines, quoted line breaks included).
    void unterminatedQuote_data()
    {
        // Each row gives a file text and the line the quote opens on.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line");
        QTest::newRow("in the third line") << u"产品名称,单价\n橙子,2\n\"柚子,3\n柠檬,1\n"_s << 3;
        QTest::newRow("after a quoted line break")
            << u"产品名称,单价,备注\r\n橙子,2,\"一\r\n二\"\r\n柚子,3,\"大果\r\n柠檬,1,\r\n"_s << 4;
        QTest::newRow("in the last line, no line end") << u"产品名称,单价\n橙子,\"2"_s << 2;
    }
    void unterminatedQuote()
    {
        QFETCH(QString, text);
        QFETCH(int, line);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"价目表.csv"_s);
        ImportFiles::writeBytes(path, text.toUtf8());
        try {
            ReadSheetFile(path);
            QFAIL("the file was read");
        } catch (const ImportError& e) {
            QVERIFY2(e.message().contains(u"第 %1 行的引号没有结束"_s.arg(line)), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QDir::toNativeSeparators(path)), qPrintable(e.message()));
        }
    }

    /// The sheet read is the one the user sees on opening the workbook, or the one named.
    void sheetChoice_data()
    {
        QTest::addColumn<QList<int>>("hidden"); // per sheet: 0 shown, 1 hidden, 2 very hidden
        QTest::addColumn<int>("activeTab");
        QTest::addColumn<QString>("named");
        QTest::addColumn<QString>("read");
        // Sheet 0 is hidden and tab 2 is active, so 产品 is read.
        QTest::newRow("first hidden, then 说明, then 产品 active")
            << QList<int>{1, 0, 0} << 2 << QString() << u"产品"_s;
        QTest::newRow("first hidden, no active sheet: the first visible")
            << QList<int>{1, 0, 0} << -1 << QString() << u"说明"_s;
        // The active tab points at a very hidden sheet, so the first visible one, 旧价, is read.
        QTest::newRow("active sheet hidden: the first visible")
            << QList<int>{0, 2, 0} << 1 << QString() << u"旧价"_s;
        // A sheet asked for by name is read even when hidden.
        QTest::newRow("named, hidden") << QList<int>{1, 0, 0} << 2 << u"旧价"_s << u"旧价"_s;
        QTest::newRow("named") << QList<int>{0, 0, 0} << 0 << u"产品"_s << u"产品"_s;
    }
    void sheetChoice()
    {
        QFETCH(QList<int>, hidden);
        QFETCH(int, activeTab);
        QFETCH(QString, named);
        QFETCH(QString, read);
        const QStringList names{u"旧价"_s, u"说明"_s, u"产品"_s};
        QList<ImportFiles::HandMadeSheet> sheets;
        // Each sheet has a heading row and one row whose first cell names the sheet, so the row
        // read shows which sheet was chosen.
        for (qsizetype i = 0; i < names.size(); ++i)
            sheets.append({names.at(i),
                           QByteArray(hidden.at(i) == 0   ? ""
                                      : hidden.at(i) == 1 ? "hidden"
                                                          : "veryHidden"),
                           ImportFiles::inlineRow(1, {u"名称"_s, u"单价"_s}) +
                               ImportFiles::inlineRow(2, {names.at(i) + u"的第一行"_s, u"1"_s}),
                           {}});
        QTemporaryDir folder;
        const QString path = folder.filePath(u"价目表.xlsx"_s);
        ImportFiles::writeSheetsXlsx(path, sheets, activeTab);
        const SheetContent content = ReadSheetContent(path, named);
        QCOMPARE(content.sheet, read);
        QCOMPARE(content.description(), u"工作表“%1”"_s.arg(read));
        QCOMPARE(content.rows.at(1).cells.first(), read + u"的第一行"_s);
        // All three sheets are listed in workbook order, and a very hidden sheet counts as hidden.
        QCOMPARE(content.sheets.size(), 3);
        for (qsizetype i = 0; i < names.size(); ++i)
            QCOMPARE(content.sheets.at(i), (XlsxSheet{names.at(i), hidden.at(i) != 0}));
    }

    // Asking for a sheet the workbook lacks raises an error naming the missing sheet and listing
    // the others in workbook order.
    void unknownSheetIsRefusedNamingTheOthers()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(u"价目表.xlsx"_s);
        ImportFiles::writeSheetsXlsx(path, {{u"说明"_s, {}, ImportFiles::inlineRow(1, {u"x"_s}), {}},
                                            {u"产品"_s, {}, ImportFiles::inlineRow(1, {u"y"_s}), {}}});
        try {
            ReadSheetContent(path, u"价目"_s);
            QFAIL("a sheet was read");
        } catch (const ImportError& e) {
            QVERIFY2(e.message().endsWith(u"中没有名为“价目”的工作表；其中的工作表：“说明”、“产品”。"_s),
                     qPrintable(e.message()));
        }
    }

    /// Every column is accounted for: what it is taken as, or why it is left out.
    void columnsAccountedFor_data()
    {
        // Each row gives headings, the column count of the widest row and the expected description
        // of every column.
        QTest::addColumn<QStringList>("headings");
        QTest::addColumn<int>("columnCount");
        QTest::addColumn<QStringList>("lines");
        // Other names map to the fields; a second price column is left out because D already gives
        // the price.
        QTest::newRow("other names of the fields, a second price")
            << QStringList{u"编号"_s, u"品名"_s, u"计量单位"_s, u"价格"_s, u"单价"_s} << 5
            << QStringList{u"A 列“编号”：作为编码"_s, u"B 列“品名”：作为产品名称"_s,
                           u"C 列“计量单位”：作为单位"_s, u"D 列“价格”：作为单价"_s,
                           u"E 列“单价”：不导入，单价已取自 D 列"_s};
        // An unknown heading and a blank one are left out with their reasons. columnCount 5
        // exceeds the four headings, so E is described as having no heading.
        QTest::newRow("unknown and blank headings, a column wider than the headings")
            << QStringList{u"名称"_s, u"规格"_s, QString(), u"Price"_s} << 5
            << QStringList{u"A 列“名称”：作为产品名称"_s,
                           u"B 列“规格”：不导入，不是产品的字段（产品名称、单位、单价、备注、编码）"_s,
                           u"C 列：不导入，没有列名"_s, u"D 列“Price”：作为单价"_s,
                           u"E 列：不导入，没有列名"_s};
    }
    void columnsAccountedFor()
    {
        QFETCH(QStringList, headings);
        QFETCH(int, columnCount);
        QFETCH(QStringList, lines);
        QStringList described;
        for (const ProductColumnUse& use :
             DescribeProductColumns(headings, GuessProductColumns(headings), columnCount)) {
            // The imported flag agrees with the text: only columns left out say 不导入.
            QCOMPARE(use.imported, !use.text.contains(u"：不导入"_s));
            described.append(use.text);
        }
        QCOMPARE(described, lines);
    }

    void columnLeftOutByHand()
    {
        const QStringList headings{u"名称"_s, u"单价"_s, u"备注"_s};
        ProductColumns columns = GuessProductColumns(headings);
        // -1 leaves the remark column out by hand, which the description tells apart from an
        // unknown heading.
        columns.remark = -1;
        QCOMPARE(DescribeProductColumns(headings, columns, 3).last().text,
                 u"C 列“备注”：不导入，已指定不导入备注"_s);
    }

    /// A cell a spreadsheet would run as a formula is written so that it stays text, and read back
    /// as it was; numbers stay numbers.
    void csvFormulaCellsStayText_data()
    {
        // Each row gives one cell and the bytes CsvLine must write for it after the name cell.
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QByteArray>("written");
        // A cell starting with =, + or @ is written quoted, with a tab before it; inner quotes are
        // doubled as usual.
        QTest::newRow("sum") << u"=1+1"_s << QByteArray("\"\t=1+1\"");
        QTest::newRow("plus") << u"+SUM(1,2)"_s << QByteArray("\"\t+SUM(1,2)\"");
        QTest::newRow("at") << u"@cmd"_s << QByteArray("\"\t@cmd\"");
        QTest::newRow("hyperlink") << u"=HYPERLINK(\"http://x\",\"y\")"_s
                                   << QByteArray("\"\t=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\"");
        // A leading minus starts a formula unless the whole cell is a number.
        QTest::newRow("minus text") << u"-2+3"_s << QByteArray("\"\t-2+3\"");
        QTest::newRow("negative number") << u"-12.5"_s << QByteArray("-12.5");
        QTest::newRow("equals inside") << u"a=b"_s << QByteArray("a=b");
        // A cell that already starts with a tab before = is written as =1 would be, so it reads
        // back without its tab.
        QTest::newRow("tab before a formula kept") << u"\t=1"_s << QByteArray("\"\t=1\"");
    }
    void csvFormulaCellsStayText()
    {
        QFETCH(QString, cell);
        QFETCH(QByteArray, written);
        // CsvLine returns the row as UTF-8 bytes with its separators.
        const QByteArray line = CsvLine({u"名称"_s, cell});
        QCOMPARE(line, u"名称,"_s.toUtf8() + written);
        const SheetRows read = ParseCsv(QString::fromUtf8(line));
        QCOMPARE(read.size(), 1);
        // ParseCsv drops the added tab, so every cell but the tab-led one comes back as written.
        QCOMPARE(read.first().cells.last(), cell == u"\t=1" ? u"=1"_s : cell);
    }

    /// What libxlsxwriter never writes: rich text with phonetic runs, the 1904 date system, a
    /// custom date format, cells without references, booleans, errors and formula strings.
    void handMadeWorkbookCells()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(u"手工.xlsx"_s);
        // The second cell of row 1 has no reference and takes the next column, B. D1 and shared
        // string 1 are built from runs whose texts are joined, and the phonetic run is left out.
        // Of the custom formats, style 2 uses 165.
        ImportFiles::writeHandMadeXlsx(
            path, R"(<workbookPr date1904="1"/><sheets><sheet name="A" sheetId="1" r:id="rId7"/></sheets>)",
            R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c t="s"><v>1</v></c><c r="D1" t="inlineStr"><is><r><t>内</t></r><r><t xml:space="preserve"> 联 </t></r></is></c></row>)"
            R"(<row r="3"><c r="A3" s="1"><v>0</v></c><c r="B3" s="2"><v>45000.5</v></c><c r="C3" t="b"><v>1</v></c><c r="D3" t="e"><v>#N/A</v></c><c r="E3" t="str"><f>A1&amp;"x"</f><v>名称x</v></c><c r="F3"><v>1E-3</v></c></row>)",
            R"(<si><t>名称</t></si><si><r><t>单</t></r><r><rPr><b/></rPr><t>价</t></r><rPh sb="0" eb="1"><t>タン</t></rPh></si>)",
            R"(<numFmts><numFmt numFmtId="164" formatCode="[$-804]yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;"/><numFmt numFmtId="165" formatCode="&quot;d&quot;0.00"/></numFmts>)"
            R"(<cellXfs count="3"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="165"/></cellXfs>)");
        // Row 2 is not in the sheet and is not made up.
        const SheetRows rows = ReadXlsx(path);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).number, 1);
        // C1 is not in the file, so its cell is empty; the blanks of the preserved run are kept.
        QCOMPARE(rows.at(0).cells, (QStringList{u"名称"_s, u"单价"_s, QString(), u"内 联 "_s}));
        // Row numbers are the sheet's own, so the second row read is row 3.
        QCOMPARE(rows.at(1).number, 3);
        // Day 0 of the 1904 system; a number in a format whose "d" is quoted stays a number.
        QCOMPARE(rows.at(1).cells,
                 (QStringList{u"1904-01-01"_s, u"45000.5"_s, u"TRUE"_s, u"#N/A"_s, u"名称x"_s, u"0.001"_s}));
    }

    // Each row gives a serial, whether the 1904 system is used, and the text the serial must
    // become.
    void dateSerials_data()
    {
        QTest::addColumn<double>("serial");
        QTest::addColumn<bool>("date1904");
        QTest::addColumn<QString>("text");
        QTest::newRow("1900-01-01") << 1.0 << false << u"1900-01-01"_s;
        // Serial 60 stands for a 29 February 1900 that never was, so 59 and 61 fall on the days
        // around it.
        QTest::newRow("before the day that never was") << 59.0 << false << u"1900-02-28"_s;
        QTest::newRow("after it") << 61.0 << false << u"1900-03-01"_s;
        QTest::newRow("modern") << 45366.0 << false << u"2024-03-15"_s;
        // The fraction .75 is 18:00 and follows the date.
        QTest::newRow("with time") << 45366.75 << false << u"2024-03-15 18:00:00"_s;
        // A serial below 1 gives the time alone.
        QTest::newRow("time alone") << 0.5 << false << u"12:00:00"_s;
        // Rounded to the second, this lands on the next midnight, and no time is shown.
        QTest::newRow("a second short of midnight rounds up") << 45366.999999999 << false << u"2024-03-16"_s;
        // In the 1904 system serial 1 is 2 January 1904.
        QTest::newRow("1904 system") << 1.0 << true << u"1904-01-02"_s;
    }
    void dateSerials()
    {
        QFETCH(double, serial);
        QFETCH(bool, date1904);
        QFETCH(QString, text);
        QCOMPARE(XlsxDateText(serial, date1904), text);
    }

    // XlsxNumberText drops binary noise and uses no exponent, for large and small values alike.
    void numberTexts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("float noise") << 12.300000000000001 << u"12.3"_s;
        QTest::newRow("integer") << 1234567.0 << u"1234567"_s;
        QTest::newRow("large") << 1e16 << u"10000000000000000"_s;
        QTest::newRow("small") << 0.0000125 << u"0.0000125"_s;
        QTest::newRow("negative") << -2.5 << u"-2.5"_s;
    }
    void numberTexts()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(XlsxNumberText(value), text);
    }

    /// A number cell's stored text in the forms workbooks write and in forms only a hand-made file
    /// has: each read as a number where it is one, kept as it is where it is not.
    void storedNumberForms_data()
    {
        // Each row gives the raw text of a number cell and the text the reader must turn it into.
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QByteArray("12.5") << u"12.5"_s;
        QTest::newRow("blanks around") << QByteArray(" 7 ") << u"7"_s;
        QTest::newRow("exponent") << QByteArray("1E-3") << u"0.001"_s;
        QTest::newRow("exponent with sign") << QByteArray("2.5e+2") << u"250"_s;
        // Negative zero is shown as 0.
        QTest::newRow("negative zero") << QByteArray("-0") << u"0"_s;
        QTest::newRow("binary noise") << QByteArray("0.30000000000000004") << u"0.3"_s;
        QTest::newRow("leading plus") << QByteArray("+5") << u"5"_s;
        QTest::newRow("no whole digits") << QByteArray(".5") << u"0.5"_s;
        // 1e400 is beyond a double, so the text is kept as stored.
        QTest::newRow("too large") << QByteArray("1e400") << u"1e400"_s;
        QTest::newRow("no number") << QByteArray("abc") << u"abc"_s;
        // Hexadecimal is not read as a number.
        QTest::newRow("hexadecimal") << QByteArray("0x10") << u"0x10"_s;
        QTest::newRow("two points") << QByteArray("1.2.3") << u"1.2.3"_s;
    }
    void storedNumberForms()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, text);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"数.xlsx"_s);
        // One untyped cell, so its value is read as a number where it can be.
        ImportFiles::writeHandMadeXlsx(path, R"(<sheets><sheet name="A" sheetId="1" r:id="rId7"/></sheets>)",
                                       R"(<row r="1"><c r="A1"><v>)" + stored + "</v></c></row>", {}, {});
        const SheetRows rows = ReadXlsx(path);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0).cells, QStringList{text});
    }

    // Ten thousand generated rows, all new to the catalogue, checked for count, numbering and
    // price text.
    void tenThousandRows()
    {
        QTemporaryDir folder;
        QList<QVariantList> rows{{u"产品名称"_s, u"单位"_s, u"单价"_s, u"编码"_s}};
        for (int i = 1; i <= 10000; ++i)
            rows.append({u"产品%1"_s.arg(i), u"个"_s, i / 100.0, u"P%1"_s.arg(i)});
        const QString path = folder.filePath(u"万行.xlsx"_s);
        ImportFiles::writeXlsx(path, rows);
        const SheetRows read = ReadSheetFile(path);
        // The heading row plus 10000 data rows.
        QCOMPARE(read.size(), 10001);
        const ProductImportPreview preview =
            PreviewProductImport(read, GuessProductColumns(read.first().cells), storedCatalogue(), false);
        // None of the names 产品1 to 产品10000 is in the catalogue, so every row is new.
        QCOMPARE(preview.summary(ImportMode::NewOnly).text(), u"新增 10000，更新 0，跳过 0，拒绝 0"_s);
        // The last data row is row 10001 of the file.
        QCOMPARE(preview.rows.last().fileRow, 10001);
        QCOMPARE(preview.rows.last().product.price, u"100"_s);
        // Index 122 is i = 123, so its price is 1.23.
        QCOMPARE(preview.rows.at(122).product.price, u"1.23"_s);
    }
};

RECEIPTS_CORE_TEST_MAIN(TestSheetFiles)
#include "test_sheetfiles.moc"
