#include "core/masterdata/CsvReader.h"
#include "core/masterdata/ImportError.h"
#include "core/masterdata/ProductImport.h"
#include "core/masterdata/SheetFile.h"
#include "core/masterdata/XlsxReader.h"
#include "core/masterdata/tests/ImportFiles.h"
#include "tests/support/TestMain.h"

#include <QDate>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Formula = QPair<double, QString>;

/// The catalogue every preview of this file compares against.
ProductCatalogueSnapshot storedCatalogue()
{
    return {{{u"1"_s, u"A1"_s, u"苹果"_s, u"斤"_s, u"5"_s, QString()},
             {u"2"_s, QString(), u"香蕉"_s, u"斤"_s, u"3.5"_s, u"进口"_s}},
            {u"斤"_s, u"个"_s}};
}

const QStringList kHeadings{u"产品名称"_s, u"单位"_s, u"单价"_s, u"备注"_s, u"编码"_s};

/// The rows most files of the table hold below their headings; prices as numbers where a
/// spreadsheet has them so.
QList<QVariantList> standardRows()
{
    return {
        {u"苹果"_s, u"斤"_s, 5.0, QString(), u"A1"_s},      {u"香蕉"_s, u"斤"_s, 4.0, u"进口"_s, QString()},
        {u"橙子"_s, u"个"_s, 2.5, QString(), u"C3"_s},      {u"葡萄"_s, u"箱"_s, 8.0, QString(), QString()},
        {QString(), u"个"_s, 1.0, u"空名"_s, QString()},    {u"梨"_s, u"个"_s, -1.0, QString(), QString()},
        {u"桃"_s, u"个"_s, u"abc"_s, QString(), QString()}, {u"苹果"_s, u"斤"_s, 6.0, QString(), QString()}};
}

const QString kStandardOutcome = u"2 相同，跳过 苹果|斤|5||A1\n"
                                 "3 修改 香蕉|斤|4|进口| 单价 3.5 → 4\n"
                                 "4 新增 橙子|个|2.5||C3\n"
                                 "5 拒绝 单位“箱”不在产品单位列表中\n"
                                 "6 拒绝 产品名称为空\n"
                                 "7 拒绝 单价 -1 是负数\n"
                                 "8 拒绝 单价“abc”不是数字\n"
                                 "9 拒绝 与第 2 行的产品名称重复"_s;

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

QList<QVariantList> withHeadings(const QList<QVariantList>& rows)
{
    QVariantList headings;
    for (const QString& h : kHeadings)
        headings.append(h);
    return QList<QVariantList>{headings} + rows;
}

/// The preview as one text: a line per row with its number, outcome and values or reason.
QString previewText(const SheetRows& rows)
{
    const ProductColumns columns = GuessProductColumns(rows.isEmpty() ? QStringList() : rows.first().cells);
    const ProductImportPreview preview = PreviewProductImport(rows, columns, storedCatalogue(), false);
    QStringList lines;
    for (const ProductImportRow& row : preview.rows) {
        QString line = QString::number(row.fileRow) + u' ' + ImportOutcomeText(row.outcome) + u' ';
        if (row.outcome == ImportOutcome::Refused) {
            line += row.detail;
        } else {
            const ProductEntry& p = row.product;
            line += QStringList{p.name, p.unit, p.price, p.remark, p.code}.join(u'|');
            if (row.outcome == ImportOutcome::Changed)
                line += u' ' + row.detail;
        }
        lines.append(line);
    }
    return lines.join(u'\n');
}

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
    const QString csv = csvText(standardRows());
    QString path = folder + u"/价目表.csv"_s;
    if (kind == u"xlsx shared strings") {
        path = folder + u"/价目表.xlsx"_s;
        ImportFiles::writeXlsx(path, withHeadings(standardRows()));
    } else if (kind == u"xlsx inline strings") {
        path = folder + u"/价目表.xlsx"_s;
        ImportFiles::writeXlsx(path, withHeadings(standardRows()), true);
    } else if (kind == u"xlsx by LibreOffice") {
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
        ImportFiles::writeBytes(path, "\xEF\xBB\xBF" + csvText(standardRows(), u"\n"_s).toUtf8());
    } else if (kind == u"csv GB18030") {
        ImportFiles::writeBytes(path, ImportFiles::encoded(csv, "GB18030"));
    } else if (kind == u"csv UTF-16 with BOM") {
        ImportFiles::writeBytes(path, "\xFF\xFE" + ImportFiles::encoded(csv, "UTF-16LE"));
    } else if (kind == u"csv quoted fields") {
        ImportFiles::writeBytes(path, u"产品名称,单位,单价,备注,编码\r\n"
                                      "\"苹果, 红富士\",个,3,\"第一行\r\n第二行\",\"含\"\"引号\"\"\"\r\n"
                                      "\"橙子\",个,\" 2.50 \",\"\",\r\n"
                                      "柚子,个,1,\"末尾没有换行\",\"Z,9\""_s.toUtf8());
    } else if (kind == u"csv empty rows") {
        ImportFiles::writeBytes(
            path, u"产品名称,单位,单价\r\n橙子,个,2\r\n\r\n , ,\r\n柠檬,个,1\r\n\r\n"_s.toUtf8());
    } else if (kind == u"xlsx empty rows") {
        path = folder + u"/价目表.xlsx"_s;
        ImportFiles::writeXlsx(
            path,
            {{u"产品名称"_s, u"单位"_s, u"单价"_s}, {u"橙子"_s, u"个"_s, 2.0}, {u"柠檬"_s, u"个"_s, 1.0}},
            false, {2});
    } else if (kind == u"xlsx date and formula") {
        path = folder + u"/价目表.xlsx"_s;
        ImportFiles::writeXlsx(path,
                               {{u"名称"_s, u"价格"_s, u"Remark"_s, u"Code"_s},
                                {u"橙子"_s, QVariant::fromValue(Formula(0.30000000000000004, u"=0.1+0.2"_s)),
                                 QDate(2024, 3, 15), 1234567.0}});
    } else if (kind == u"csv English headings") {
        ImportFiles::writeBytes(path, "Product Name, Unit ,PRICE,Notes:,code\nKiwi,个,0.5,,K-1\n");
    }
    return path;
}

} // namespace

class TestSheetFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void filePreview_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("outcome");
        for (const char* kind : {"xlsx shared strings", "xlsx inline strings", "xlsx by LibreOffice",
                                 "csv UTF-8", "csv UTF-8 with BOM, LF", "csv GB18030", "csv UTF-16 with BOM"})
            QTest::newRow(kind) << QString::fromUtf8(kind) << kStandardOutcome;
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
        QTest::newRow("csv English headings") << u"csv English headings"_s << u"2 新增 Kiwi|个|0.5||K-1"_s;
    }
    void filePreview()
    {
        QFETCH(QString, kind);
        QFETCH(QString, outcome);
        if (kind.contains(u"LibreOffice") && sofficePath().isEmpty())
            QSKIP("LibreOffice is not installed");
        QTemporaryDir folder;
        const QString path = makeFile(kind, folder.path());
        QVERIFY2(QFile::exists(path), qPrintable(kind));
        QCOMPARE(previewText(ReadSheetFile(path)), outcome);
    }

    void csvEncodingIsDetected_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("encoding");
        const QString text = u"名称\r\n澄川商贸\r\n"_s;
        QTest::newRow("UTF-8") << text.toUtf8() << int(CsvEncoding::Utf8);
        QTest::newRow("UTF-8 BOM") << QByteArray("\xEF\xBB\xBF" + text.toUtf8()) << int(CsvEncoding::Utf8Bom);
        QTest::newRow("GB18030") << ImportFiles::encoded(text, "GB18030") << int(CsvEncoding::Gb18030);
        QTest::newRow("UTF-16LE BOM")
            << QByteArray("\xFF\xFE" + ImportFiles::encoded(text, "UTF-16LE")) << int(CsvEncoding::Utf16);
    }
    void csvEncodingIsDetected()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, encoding);
        CsvEncoding found{};
        QCOMPARE(DecodeCsvBytes(bytes, &found), u"名称\r\n澄川商贸\r\n"_s);
        QCOMPARE(int(found), encoding);
    }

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
        QTest::newRow("missing") << u"missing"_s << u"无法打开文件"_s;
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
                bytes.truncate(bytes.size() / 2);
            } else {
                // The compressed data of every part is overwritten; the directory stays readable.
                for (qsizetype i = 200; i + 40 < bytes.size() * 3 / 4; i += 97)
                    bytes[i] = char(bytes[i] ^ 0x5A);
            }
            QVERIFY(f.resize(0));
            QCOMPARE(f.write(bytes), bytes.size());
        } else if (kind == u"no sheet") {
            ImportFiles::writeHandMadeXlsx(path, "<sheets/>", {}, {}, {});
        } else if (kind == u"xls") {
            path = folder.filePath(u"价目表.xls"_s);
            ImportFiles::writeBytes(path, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) +
                                              QByteArray(504, '\0'));
        } else if (kind == u"binary") {
            path = folder.filePath(u"价目表.csv"_s);
            ImportFiles::writeBytes(path, QByteArray("名称\n\0\x01\x02", 10));
        } else if (kind == u"bad bom") {
            path = folder.filePath(u"价目表.csv"_s);
            ImportFiles::writeBytes(path, "\xEF\xBB\xBF\xC3\x28,x\n");
        } else if (kind == u"folder") {
            path = folder.path();
        } else {
            path = folder.filePath(u"没有这个文件.csv"_s);
        }
        try {
            ReadSheetFile(path);
            QFAIL("the file was read");
        } catch (const ImportError& e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
            if (kind != u"bad bom" && kind != u"no sheet")
                QVERIFY2(e.message().contains(QDir::toNativeSeparators(path)), qPrintable(e.message()));
        }
    }

    /// What libxlsxwriter never writes: rich text with phonetic runs, the 1904 date system, a
    /// custom date format, cells without references, booleans, errors and formula strings.
    void handMadeWorkbookCells()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(u"手工.xlsx"_s);
        ImportFiles::writeHandMadeXlsx(
            path, R"(<workbookPr date1904="1"/><sheets><sheet name="A" sheetId="1" r:id="rId7"/></sheets>)",
            R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c t="s"><v>1</v></c><c r="D1" t="inlineStr"><is><r><t>内</t></r><r><t xml:space="preserve"> 联 </t></r></is></c></row>)"
            R"(<row r="3"><c r="A3" s="1"><v>0</v></c><c r="B3" s="2"><v>45000.5</v></c><c r="C3" t="b"><v>1</v></c><c r="D3" t="e"><v>#N/A</v></c><c r="E3" t="str"><f>A1&amp;"x"</f><v>名称x</v></c><c r="F3"><v>1E-3</v></c></row>)",
            R"(<si><t>名称</t></si><si><r><t>单</t></r><r><rPr><b/></rPr><t>价</t></r><rPh sb="0" eb="1"><t>タン</t></rPh></si>)",
            R"(<numFmts><numFmt numFmtId="164" formatCode="[$-804]yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;"/><numFmt numFmtId="165" formatCode="&quot;d&quot;0.00"/></numFmts>)"
            R"(<cellXfs count="3"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="165"/></cellXfs>)");
        const SheetRows rows = ReadXlsx(path);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).number, 1);
        QCOMPARE(rows.at(0).cells, (QStringList{u"名称"_s, u"单价"_s, QString(), u"内 联 "_s}));
        QCOMPARE(rows.at(1).number, 3);
        // Day 0 of the 1904 system; a number in a format whose "d" is quoted stays a number.
        QCOMPARE(rows.at(1).cells,
                 (QStringList{u"1904-01-01"_s, u"45000.5"_s, u"TRUE"_s, u"#N/A"_s, u"名称x"_s, u"0.001"_s}));
    }

    void dateSerials_data()
    {
        QTest::addColumn<double>("serial");
        QTest::addColumn<bool>("date1904");
        QTest::addColumn<QString>("text");
        QTest::newRow("1900-01-01") << 1.0 << false << u"1900-01-01"_s;
        QTest::newRow("before the day that never was") << 59.0 << false << u"1900-02-28"_s;
        QTest::newRow("after it") << 61.0 << false << u"1900-03-01"_s;
        QTest::newRow("modern") << 45366.0 << false << u"2024-03-15"_s;
        QTest::newRow("with time") << 45366.75 << false << u"2024-03-15 18:00:00"_s;
        QTest::newRow("time alone") << 0.5 << false << u"12:00:00"_s;
        QTest::newRow("a second short of midnight rounds up") << 45366.999999999 << false << u"2024-03-16"_s;
        QTest::newRow("1904 system") << 1.0 << true << u"1904-01-02"_s;
    }
    void dateSerials()
    {
        QFETCH(double, serial);
        QFETCH(bool, date1904);
        QFETCH(QString, text);
        QCOMPARE(XlsxDateText(serial, date1904), text);
    }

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
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QByteArray("12.5") << u"12.5"_s;
        QTest::newRow("blanks around") << QByteArray(" 7 ") << u"7"_s;
        QTest::newRow("exponent") << QByteArray("1E-3") << u"0.001"_s;
        QTest::newRow("exponent with sign") << QByteArray("2.5e+2") << u"250"_s;
        QTest::newRow("negative zero") << QByteArray("-0") << u"0"_s;
        QTest::newRow("binary noise") << QByteArray("0.30000000000000004") << u"0.3"_s;
        QTest::newRow("leading plus") << QByteArray("+5") << u"5"_s;
        QTest::newRow("no whole digits") << QByteArray(".5") << u"0.5"_s;
        QTest::newRow("too large") << QByteArray("1e400") << u"1e400"_s;
        QTest::newRow("no number") << QByteArray("abc") << u"abc"_s;
        QTest::newRow("hexadecimal") << QByteArray("0x10") << u"0x10"_s;
        QTest::newRow("two points") << QByteArray("1.2.3") << u"1.2.3"_s;
    }
    void storedNumberForms()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, text);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"数.xlsx"_s);
        ImportFiles::writeHandMadeXlsx(path, R"(<sheets><sheet name="A" sheetId="1" r:id="rId7"/></sheets>)",
                                       R"(<row r="1"><c r="A1"><v>)" + stored + "</v></c></row>", {}, {});
        const SheetRows rows = ReadXlsx(path);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0).cells, QStringList{text});
    }

    void tenThousandRows()
    {
        QTemporaryDir folder;
        QList<QVariantList> rows{{u"产品名称"_s, u"单位"_s, u"单价"_s, u"编码"_s}};
        for (int i = 1; i <= 10000; ++i)
            rows.append({u"产品%1"_s.arg(i), u"个"_s, i / 100.0, u"P%1"_s.arg(i)});
        const QString path = folder.filePath(u"万行.xlsx"_s);
        ImportFiles::writeXlsx(path, rows);
        const SheetRows read = ReadSheetFile(path);
        QCOMPARE(read.size(), 10001);
        const ProductImportPreview preview =
            PreviewProductImport(read, GuessProductColumns(read.first().cells), storedCatalogue(), false);
        QCOMPARE(preview.summary(ImportMode::NewOnly).text(), u"新增 10000，更新 0，跳过 0，拒绝 0"_s);
        QCOMPARE(preview.rows.last().fileRow, 10001);
        QCOMPARE(preview.rows.last().product.price, u"100"_s);
        QCOMPARE(preview.rows.at(122).product.price, u"1.23"_s);
    }
};

RECEIPTS_CORE_TEST_MAIN(TestSheetFiles)
#include "test_sheetfiles.moc"
