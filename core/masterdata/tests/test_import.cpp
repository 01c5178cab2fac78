/*
 * Tests the product and name-list imports against a TestEnvironment database, together with the
 * export they must read back. A test builds spreadsheet rows, previews them against the stored
 * catalogue, applies the preview, and then compares the summary text and the stored rows. Helpers
 * in the anonymous namespace number literal cells into SheetRows, store a small fixed catalogue of
 * two units and two products, grant administrator rights for one test's scope, and turn a thrown
 * AppError into its message. Applying always takes the rows together with a preview of them. When
 * the database or the rows change after the preview was made, the test expects a refusal that
 * writes nothing. Other tests cover text and price limits, xlsx and csv round trips, the command
 * line's options, output and exit codes, and the choice of sheet in a workbook.
 */
#include "core/masterdata/ImportError.h"
#include "core/masterdata/ImportProductsCommand.h"
#include "core/masterdata/ImportRights.h"
#include "core/masterdata/MasterDataExport.h"
#include "core/masterdata/NameListFamily.h"
#include "core/masterdata/NameListImport.h"
#include "core/masterdata/ProductImport.h"
#include "core/masterdata/SheetFile.h"
#include "core/masterdata/tests/ImportFiles.h"
#include "core/settings/AppPaths.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <unzip.h>

using namespace Qt::StringLiterals;

namespace {

// The tests compare against strings in which env.rows joins a row's columns with '|' and the rows
// with ','. An empty remark therefore leaves a trailing bar, as in "A1|苹果|斤|5|".
const QString kProducts = u"select Code, Name, Unit, Price, Remark from tb_Product order by ID"_s;
// Units are read in ID order, so a unit the import adds shows up at the end, as in "斤,个,箱".
const QString kUnits = u"select Name from tb_ProductUnit order by ID"_s;

/// Rights as an administrator has them, for the length of a test.
struct Administrator
{
    // Every call answers true, so each import run while this object lives passes the rights check.
    Administrator()
    {
        ImportRights::install([] { return true; }, {});
    }
    // Installing empty arguments again at the end keeps the grant from reaching the next test.
    ~Administrator() { ImportRights::install({}, {}); }
};

// After this runs, the units are exactly 斤 and 个, and there are two products: A1 苹果 at 5, and 香蕉
// with no code at 3.5 with remark 进口.
void storeCatalogue(const TestEnvironment& env)
{
    // Only the units are cleared. The expected product strings list just these two products, so
    // the tests rely on the product table starting empty.
    env.exec(u"delete from tb_ProductUnit"_s);
    env.exec(u"insert into tb_ProductUnit (Name) values ('斤')"_s);
    env.exec(u"insert into tb_ProductUnit (Name) values ('个')"_s);
    env.exec(
        u"insert into tb_Product (Code, Name, Unit, Price, Remark) values ('A1', '苹果', '斤', 5, '')"_s);
    env.exec(
        u"insert into tb_Product (Code, Name, Unit, Price, Remark) values ('', '香蕉', '斤', 3.5, '进口')"_s);
}

SheetRows sheet(const QList<QStringList>& rows)
{
    // Row numbers count from 1 in the order given, and the heading row is row 1. The fifth list
    // therefore becomes row 5, which is the row that messages such as "第 5 行" name.
    SheetRows out;
    for (const QStringList& cells : rows)
        out.append({int(out.size()) + 1, cells});
    return out;
}

/// 苹果 as stored, 香蕉 dearer, 橙子 new, 葡萄 in a unit the list lacks, 桃 without a price.
SheetRows mixedFile()
{
    // In NewOnly mode this yields 苹果 skipped as same, 香蕉 skipped as changed, 橙子 and 葡萄 new, and 桃
    // refused. That gives "新增 2，更新 0，跳过 2，拒绝 1".
    return sheet({{u"产品名称"_s, u"单位"_s, u"单价"_s},
                  {u"苹果"_s, u"斤"_s, u"5.00"_s},
                  {u"香蕉"_s, u"斤"_s, u"4"_s},
                  {u"橙子"_s, u"个"_s, u"2.5"_s},
                  {u"葡萄"_s, u"箱"_s, u"8"_s},
                  {u"桃"_s, u"个"_s, QString()}});
}

ProductImportPreview previewOf(const SheetRows& rows, bool addUnits = false)
{
    // The catalogue snapshot is read at the moment of the call. A preview taken before a database
    // change therefore keeps the old state, which the stale-preview tests depend on.
    return PreviewProductImport(rows, GuessProductColumns(rows.first().cells), ReadProductCatalogueSnapshot(),
                                addUnits);
}

ImportSummary apply(const SheetRows& rows, ImportMode mode, bool skipRefused, bool addUnits = false)
{
    // A fresh preview of the same rows is built right before applying, so this helper never hits
    // the stale-preview refusal. Tests that need a stale preview call ApplyProductImport directly.
    return ApplyProductImport(rows, GuessProductColumns(rows.first().cells), addUnits, mode, skipRefused,
                              previewOf(rows, addUnits));
}

/// Runs `work` and answers the message of the ImportError or DatabaseError it throws.
template <typename Work> QString failureOf(Work work)
{
    // Nothing thrown gives an empty string. A QCOMPARE against an expected message therefore also
    // fails when the work unexpectedly succeeds. Exceptions that are not AppError pass through.
    try {
        work();
    } catch (const AppError& e) {
        return e.message();
    }
    return {};
}

/// Runs the command line's import; what it printed goes to `out` and `err`.
int runImport(const QStringList& arguments, QString& out, QString& err)
{
    // Both streams write into the caller's strings and are flushed when they are destroyed at the
    // return, before the caller reads out and err.
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    return ImportProductsFromCommandLine(arguments, outStream, errStream);
}

QByteArray zipPart(const QString& path, const char* name)
{
    // The third argument of unzLocateFile, 1, makes the member lookup case sensitive. If the
    // archive or the member cannot be opened, the result is an empty array, and the checks made on
    // it then fail.
    unzFile zip = unzOpen64(path.toUtf8().constData());
    QByteArray content;
    if (zip && unzLocateFile(zip, name, 1) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
        char buffer[8192];
        int n = 0;
        // Reading stops at 0 (the end of the member) or at a negative error code. Whatever was
        // read before an error is kept.
        while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
            content.append(buffer, n);
        unzCloseCurrentFile(zip);
    }
    if (zip)
        unzClose(zip);
    return content;
}

} // namespace

class TestImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void importWritesWhatThePreviewShows_data()
    {
        // Each row gives the mode, whether missing units are added, the expected summary, and the
        // product and unit tables afterwards.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("addUnits");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("products");
        QTest::addColumn<QString>("units");
        // A unit outside the unit list is stored as the product window stores it.
        QTest::newRow("new only") << int(ImportMode::NewOnly) << false << u"新增 2，更新 0，跳过 2，拒绝 1"_s
                                  << u"A1|苹果|斤|5|,|香蕉|斤|3.5|进口,|橙子|个|2.5|,|葡萄|箱|8|"_s
                                  << u"斤,个"_s;
        // In this mode 香蕉's price goes from 3.5 to 4. Its remark 进口 stays, because the file has no
        // remark column.
        QTest::newRow("new and changed")
            << int(ImportMode::NewAndChanged) << false << u"新增 2，更新 1，跳过 1，拒绝 1"_s
            << u"A1|苹果|斤|5|,|香蕉|斤|4|进口,|橙子|个|2.5|,|葡萄|箱|8|"_s << u"斤,个"_s;
        // Adding units leaves the counts unchanged and only appends 箱, the one unit of the file
        // that is missing from the list.
        QTest::newRow("missing unit added")
            << int(ImportMode::NewAndChanged) << true << u"新增 2，更新 1，跳过 1，拒绝 1"_s
            << u"A1|苹果|斤|5|,|香蕉|斤|4|进口,|橙子|个|2.5|,|葡萄|箱|8|"_s << u"斤,个,箱"_s;
    }
    void importWritesWhatThePreviewShows()
    {
        QFETCH(int, mode);
        QFETCH(bool, addUnits);
        QFETCH(QString, summary);
        QFETCH(QString, products);
        QFETCH(QString, units);
        TestEnvironment env;
        storeCatalogue(env);
        Administrator admin;
        // Refused rows are skipped here, so 桃's missing price does not stop the other rows from
        // being written.
        QCOMPARE(apply(mixedFile(), ImportMode(mode), true, addUnits).text(), summary);
        QCOMPARE(env.rows(kProducts), products);
        QCOMPARE(env.rows(kUnits), units);
    }

    void refusedRowsWriteNothingUnlessSkipped()
    {
        TestEnvironment env;
        storeCatalogue(env);
        Administrator admin;
        const QString before = env.rows(kProducts);
        // With skipping off, the single refused row (桃) makes the whole import throw before
        // anything is written.
        QCOMPARE(failureOf([] { apply(mixedFile(), ImportMode::NewAndChanged, false); }),
                 u"有 1 行被拒绝，没有导入任何数据。"_s);
        QCOMPARE(env.rows(kProducts), before);
    }

    /// The database refuses the 500th new product: the units and the 499 before it go too.
    void aFailingWriteLeavesTheCatalogueAsItWas()
    {
        TestEnvironment env;
        storeCatalogue(env);
        Administrator admin;
        // 香蕉 at 9 is an update of a stored product, and the thousand rows that follow are new
        // products in the unit 盒, which the list lacks.
        QList<QStringList> rows{{u"产品名称"_s, u"单位"_s, u"单价"_s}, {u"香蕉"_s, u"斤"_s, u"9"_s}};
        for (int i = 1; i <= 1000; ++i)
            rows.append({u"产品%1"_s.arg(i), u"盒"_s, QString::number(i)});
        // The environment is told to fail an insert of the product named 产品500 with the text 磁盘已满.
        // The message must reach the caller, and the update, the added unit and the earlier
        // inserts must all be undone.
        env.failWhen(u"tb_Product"_s, u"insert"_s, u"new.Name = '产品500'"_s, u"磁盘已满"_s);
        const QString products = env.rows(kProducts);
        const QString units = env.rows(kUnits);
        const QString failure =
            failureOf([&] { apply(sheet(rows), ImportMode::NewAndChanged, false, true); });
        QVERIFY2(failure.contains(u"磁盘已满"_s), qPrintable(failure));
        QCOMPARE(env.rows(kProducts), products);
        QCOMPARE(env.rows(kUnits), units);
    }

    void catalogueChangedSincePreviewWritesNothing()
    {
        TestEnvironment env;
        storeCatalogue(env);
        Administrator admin;
        const SheetRows rows = mixedFile();
        const ProductImportPreview shown = previewOf(rows);
        // This 橙子 is stored after the preview was made, while the preview showed 橙子 as new.
        // Writing it now would no longer match what was shown.
        env.exec(
            u"insert into tb_Product (Code, Name, Unit, Price, Remark) values ('', '橙子', '个', 3, '')"_s);
        const QString before = env.rows(kProducts);
        // Refused rows are skipped in this call, so the failure can only come from the changed
        // catalogue and not from 桃.
        QCOMPARE(failureOf([&] {
                     ApplyProductImport(rows, GuessProductColumns(rows.first().cells), false,
                                        ImportMode::NewAndChanged, true, shown);
                 }),
                 u"预览之后数据已被修改（也许在另一台电脑上），没有导入任何数据。请重新预览后再导入。"_s);
        QCOMPARE(env.rows(kProducts), before);
    }

    /// A product stored since the preview that the file does not name changes nothing the preview
    /// shows: the import goes ahead and writes what was shown.
    void unrelatedChangeSincePreviewStillImports()
    {
        TestEnvironment env;
        storeCatalogue(env);
        Administrator admin;
        const SheetRows rows = mixedFile();
        const ProductImportPreview shown = previewOf(rows);
        // 西瓜 does not appear in the file, so no row of the preview depends on it.
        env.exec(
            u"insert into tb_Product (Code, Name, Unit, Price, Remark) values ('', '西瓜', '个', 9, '')"_s);
        const ImportSummary done = ApplyProductImport(rows, GuessProductColumns(rows.first().cells), false,
                                                      ImportMode::NewAndChanged, true, shown);
        // The summary written equals the one the preview showed. The query then checks the update
        // of 香蕉 and the insert of 橙子.
        QCOMPARE(done.text(), shown.summary(ImportMode::NewAndChanged).text());
        QCOMPARE(env.rows(u"select Name, Price from tb_Product where Name in ('橙子', '香蕉') order by ID"_s),
                 u"香蕉|4,橙子|2.5"_s);
    }

    /// Rows other than those previewed are never written on the strength of that preview.
    void otherRowsThanPreviewedWriteNothing()
    {
        TestEnvironment env;
        storeCatalogue(env);
        Administrator admin;
        const ProductImportPreview shown = previewOf(mixedFile());
        SheetRows other = mixedFile();
        // Index 3 is file row 4, 橙子, because index 0 is the heading row. Cell 2 is its price. The
        // database is untouched, so only the rows differ from the preview.
        other[3].cells[2] = u"3"_s; // 橙子 at another price
        const QString before = env.rows(kProducts);
        QCOMPARE(failureOf([&] {
                     ApplyProductImport(other, GuessProductColumns(other.first().cells), false,
                                        ImportMode::NewAndChanged, true, shown);
                 }),
                 u"预览之后数据已被修改（也许在另一台电脑上），没有导入任何数据。请重新预览后再导入。"_s);
        QCOMPARE(env.rows(kProducts), before);
    }

    void importIsForAdministrators()
    {
        TestEnvironment env;
        storeCatalogue(env);
        // No Administrator guard is used here, so the rights are reset by hand at the end of the
        // test.
        ImportRights::install([] { return false; }, {});
        const QString before = env.rows(kProducts);
        QCOMPARE(failureOf([] { apply(mixedFile(), ImportMode::NewAndChanged, true); }),
                 ImportRights::refusalText());
        const SheetRows names = sheet({{u"甲公司"_s}});
        QCOMPARE(failureOf([&] {
                     // NameColumn {0, false} reads names from column 0 and treats the first row as
                     // a name rather than a heading, as the end of nameListImport shows. The
                     // preview is taken against an empty list of stored names.
                     ApplyNameImport(u"tb_PayUnit"_s, names, {0, false}, true,
                                     PreviewNameImport(names, {0, false}, {}));
                 }),
                 ImportRights::refusalText());
        QCOMPARE(env.rows(kProducts), before);
        QCOMPARE(env.scalar(u"select count(*) from tb_PayUnit"_s), u"0"_s);
        ImportRights::install({}, {});
    }

    void previewOfAmbiguousAndSameNames()
    {
        TestEnvironment env;
        storeCatalogue(env);
        // A rename may leave two products of one name; the import then cannot tell which to change.
        env.exec(
            u"insert into tb_Product (Code, Name, Unit, Price, Remark) values ('B', '苹果', '个', 7, '')"_s);
        const ProductImportPreview preview = previewOf(
            sheet({{u"名称"_s, u"单价"_s}, {u"苹果"_s, u"7"_s}, {u"APPLE"_s, u"1"_s}, {u"苹果 "_s, u"8"_s}}));
        QCOMPARE(preview.rows.size(), 3);
        QCOMPARE(preview.rows.at(0).outcome, ImportOutcome::Same); // equals the second 苹果
        QCOMPARE(preview.rows.at(0).stored.code, u"B"_s);
        QCOMPARE(preview.rows.at(1).outcome, ImportOutcome::New);
        QCOMPARE(preview.rows.at(2).detail, u"与第 2 行的产品名称重复"_s);
    }

    void textLimitsAndPriceRange_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QString>("detail");
        // The limits are probed at their edges: 255 characters pass and 256 are refused, ten whole
        // digits of price pass and eleven are refused, a comma is not read as a thousands
        // separator, and a zero price is accepted.
        QTest::newRow("name of 255") << QString(255, u'长') << u"1"_s << QString() << QString();
        QTest::newRow("name of 256") << QString(256, u'长') << u"1"_s << QString()
                                     << u"产品名称过长（256 个字符，最多 255 个）"_s;
        QTest::newRow("remark of 300")
            << u"短"_s << u"1"_s << QString(300, u'x') << u"备注过长（300 个字符，最多 255 个）"_s;
        QTest::newRow("ten whole digits") << u"贵"_s << u"9999999999.99"_s << QString() << QString();
        QTest::newRow("eleven whole digits")
            << u"贵"_s << u"10000000000"_s << QString() << u"单价 10000000000 超出范围：整数部分最多十位"_s;
        QTest::newRow("price with a comma") << u"贵"_s << u"1,200"_s << QString() << u"单价“1,200”不是数字"_s;
        QTest::newRow("zero") << u"赠品"_s << u"0"_s << QString() << QString();
    }
    void textLimitsAndPriceRange()
    {
        QFETCH(QString, name);
        QFETCH(QString, price);
        QFETCH(QString, remark);
        QFETCH(QString, detail);
        const SheetRows rows = sheet({{u"名称"_s, u"单价"_s, u"备注"_s}, {name, price, remark}});
        const ProductImportPreview preview =
            PreviewProductImport(rows, GuessProductColumns(rows.first().cells), {}, false);
        QCOMPARE(preview.rows.first().outcome,
                 detail.isEmpty() ? ImportOutcome::New : ImportOutcome::Refused);
        QCOMPARE(preview.rows.first().detail, detail);
    }

    void roundTripChangesNothing_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("xlsx") << u"xlsx"_s;
        QTest::newRow("csv") << u"csv"_s;
    }
    void roundTripChangesNothing()
    {
        QFETCH(QString, suffix);
        TestEnvironment env;
        storeCatalogue(env);
        Administrator admin;
        // A CR LF pair is built inside the remark, and the function that makes a character from
        // its code is spelled chr( when env.usesServer() and char( otherwise.
        env.exec(
            u"insert into tb_Product (Code, Name, Unit, Price, Remark) values "
            "('007', '带\"引号\", 和逗号', '', 0.1, '第一行' || char(13) || char(10) || '第二行')"_s.replace(
                u"char("_s, env.usesServer() ? u"chr("_s : u"char("_s));
        env.exec(
            u"insert into tb_Product (Code, Name, Unit, Price, Remark) values ('=1+1', ' 前后空格 ', '斤', 12345678.9, NULL)"_s);
        // What the product window stores: a negative price, a unit outside the unit list, a unit
        // with a blank after it; and texts a spreadsheet would run as formulas.
        env.exec(
            u"insert into tb_Product (Code, Name, Unit, Price, Remark) values ('@cmd', '+SUM(1,2)', '个 ', -3.5, '-2+3')"_s);
        env.exec(
            u"insert into tb_Product (Code, Name, Unit, Price, Remark) values ('', '=HYPERLINK(\"http://x\",\"y\")', '箱', 12.345, '')"_s);
        // The name list gets an ordinary name, a formula-like text, and a name holding both an
        // apostrophe and a comma.
        env.exec(u"insert into tb_PayUnit (Name) values ('澄川商贸')"_s);
        env.exec(u"insert into tb_PayUnit (Name) values ('=1+1')"_s);
        env.exec(u"insert into tb_PayUnit (Name) values ('O''Brien, Ltd.')"_s);
        QTemporaryDir folder;
        const QString productsFile = folder.filePath(u"产品."_s + suffix);
        QVERIFY(ExportMasterData(ProductSheet(), productsFile));
        const NameListFamily& payUnits = *FindNameListFamily(u"交款单位"_s);
        const QString namesFile = folder.filePath(u"交款单位."_s + suffix);
        QVERIFY(ExportMasterData(NameListSheet(payUnits), namesFile));
        const QString products =
            env.rows(u"select ID, Code, Name, Unit, Price, Remark from tb_Product order by ID"_s);
        const QString names = env.rows(u"select ID, Name from tb_PayUnit order by ID"_s);

        const SheetRows productRows = ReadSheetFile(productsFile);
        const ProductImportPreview preview = previewOf(productRows);
        // Six products are skipped: the two from storeCatalogue and the four inserted above. So
        // every hard value (quotes, line breaks, blanks, NULL, a negative price, three decimals)
        // reads back equal to what is stored.
        QCOMPARE(preview.summary(ImportMode::NewAndChanged).text(), u"新增 0，更新 0，跳过 6，拒绝 0"_s);
        QCOMPARE(apply(productRows, ImportMode::NewAndChanged, false).text(),
                 u"新增 0，更新 0，跳过 6，拒绝 0"_s);
        if (suffix == u"csv") {
            QFile written(productsFile);
            QVERIFY(written.open(QIODevice::ReadOnly));
            const QByteArray bytes = written.readAll();
            // In the CSV file, a text that a spreadsheet would run as a formula is written quoted
            // with a leading tab. The negative price stays a bare number. Because the preview
            // counts every row as unchanged, the reader must take the tab off again.
            for (const char* cell : {"\"\t=1+1\"", "\"\t+SUM(1,2)\"", "\"\t@cmd\"", "\"\t-2+3\"", ",-3.5,"})
                QVERIFY2(bytes.contains(cell), cell);
        }
        const SheetRows nameRows = ReadSheetFile(namesFile);
        const NameColumn column = GuessNameColumn(nameRows, payUnits.caption);
        // The exported name file reads back as having a heading row, so column 0 is used with its
        // first row skipped.
        QCOMPARE(column, (NameColumn{0, true}));
        const NameImportPreview namePreview =
            PreviewNameImport(nameRows, column, ReadStoredNames(payUnits.table));
        QCOMPARE(ApplyNameImport(payUnits.table, nameRows, column, false, namePreview).text(),
                 u"新增 0，更新 0，跳过 3，拒绝 0"_s);
        // IDs are included in the comparison, so even a delete and re-insert of the same values
        // would fail here.
        QCOMPARE(env.rows(u"select ID, Code, Name, Unit, Price, Remark from tb_Product order by ID"_s),
                 products);
        QCOMPARE(env.rows(u"select ID, Name from tb_PayUnit order by ID"_s), names);
    }

    void exportWritesPricesAsNumbers()
    {
        TestEnvironment env;
        storeCatalogue(env);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"产品.xlsx"_s);
        QVERIFY(ExportMasterData(ProductSheet(), path));
        // An xlsx file is a zip archive, and the first worksheet's XML is taken out of it to
        // inspect single cells.
        const QByteArray sheetXml = zipPart(path, "xl/worksheets/sheet1.xml");
        // D2 is 苹果's price: a number cell (no t="s" / inline string), value 5.
        QVERIFY2(sheetXml.contains("<c r=\"D2\" s=\"") && sheetXml.contains("<v>5</v>"),
                 sheetXml.constData());
        // A type attribute straight after D2's reference would make the cell typed, for example as
        // a string. The price must be an untyped number cell.
        QVERIFY(!sheetXml.contains("<c r=\"D2\" t="));
    }

    void nameListImport()
    {
        TestEnvironment env;
        Administrator admin;
        env.exec(u"insert into tb_Payee (Name) values ('张三')"_s);
        // Expected outcomes: row 2 new, row 3 (张三, already stored) same, row 4 a duplicate of row
        // 2 once its blanks are trimmed, row 5 empty, row 6 new, and row 7 refused for an error
        // value in the name column.
        SheetRows rows = sheet({{u"序号"_s, u"收款人"_s},
                                {u"#REF!"_s, u"李四"_s},
                                {u"2"_s, u"张三"_s},
                                {u"3"_s, u" 李四 "_s},
                                {u"4"_s, QString()},
                                {u"5"_s, u"王五"_s},
                                {u"6"_s, u"#NAME?"_s}});
        // A workbook's error values: in the column of names the row is refused, elsewhere it does not matter.
        rows[1].errorColumns = {0};
        // rows[6] is file row 7. Column 1 is the name column, so its error value refuses the row,
        // whereas rows[1]'s error sits in the number column and is ignored.
        rows[6].errorColumns = {1};
        const NameColumn column = GuessNameColumn(rows, u"收款人"_s);
        QCOMPARE(column, (NameColumn{1, true}));
        const NameImportPreview preview = PreviewNameImport(rows, column, ReadStoredNames(u"tb_Payee"_s));
        QStringList shown;
        // The detail is shown only for refused rows, and the name for all others, so each line
        // reads as a user would see it.
        for (const NameImportRow& row : preview.rows)
            shown.append(QString::number(row.fileRow) + u' ' + ImportOutcomeText(row.outcome) + u' ' +
                         (row.outcome == ImportOutcome::Refused ? row.detail : row.name));
        QCOMPARE(shown, (QStringList{u"2 新增 李四"_s, u"3 相同，跳过 张三"_s,
                                     u"4 拒绝 与第 2 行的名称重复"_s, u"5 拒绝 名称为空"_s, u"6 新增 王五"_s,
                                     u"7 拒绝 单元格 B7 是错误值“#NAME?”（名称）"_s}));
        QCOMPARE(failureOf([&] { ApplyNameImport(u"tb_Payee"_s, rows, column, false, preview); }),
                 u"有 3 行被拒绝，没有导入任何数据。"_s);
        // With skipping on, the three refused rows are reported but do not block the import: 李四
        // and 王五 are added after 张三.
        QCOMPARE(ApplyNameImport(u"tb_Payee"_s, rows, column, true, preview).text(),
                 u"新增 2，更新 0，跳过 1，拒绝 3"_s);
        QCOMPARE(env.rows(u"select Name from tb_Payee order by ID"_s), u"张三,李四,王五"_s);
        // A file of names alone: its first row is a name.
        QCOMPARE(GuessNameColumn(sheet({{u"赵六"_s}}), u"收款人"_s), (NameColumn{0, false}));
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("products");
        QTest::addColumn<QString>("units");
        // The expected tables pair with each row: stored is the catalogue left untouched, and
        // units is the untouched unit list.
        const QString stored = u"A1|苹果|斤|5|,|香蕉|斤|3.5|进口"_s;
        const QString units = u"斤,个"_s;
        // Compared with mixedFile, this CSV lacks 葡萄, so without --update only 橙子 is new, 苹果 and
        // 香蕉 are skipped, and 桃 (row 5) is refused.
        const QString mixed = u"产品名称,单位,单价\n苹果,斤,5\n香蕉,斤,4\n橙子,个,2.5\n桃,个,\n"_s;
        const QString read = u"读取：编码 UTF-8，分隔符 逗号，标题在第 1 行\n"_s;
        // Exit code 1 means rows were refused and nothing was written. The preview and the reason
        // for each refusal are still printed, with no "已导入" line.
        QTest::newRow("refused rows")
            << QStringList{} << mixed << 1 << read + u"新增 1，更新 0，跳过 2，拒绝 1\n第 5 行：单价为空\n"_s
            << stored << units;
        QTest::newRow("skip refused")
            << QStringList{u"--skip-refused"_s} << mixed << 0
            << read +
                   u"新增 1，更新 0，跳过 2，拒绝 1\n第 5 行：单价为空\n已导入：新增 1，更新 0，跳过 2，拒绝 1\n"_s
            << stored + u",|橙子|个|2.5|"_s << units;
        // --update switches to NewAndChanged, so 香蕉 is updated to 4 as well.
        QTest::newRow("update")
            << QStringList{u"--skip-refused"_s, u"--update"_s} << mixed << 0
            << read +
                   u"新增 1，更新 1，跳过 1，拒绝 1\n第 5 行：单价为空\n已导入：新增 1，更新 1，跳过 1，拒绝 1\n"_s
            << u"A1|苹果|斤|5|,|香蕉|斤|4|进口,|橙子|个|2.5|"_s << units;
        // Exit code 2 covers files, options or headings that cannot be used. Here the read line is
        // printed before the missing price column stops the import.
        QTest::newRow("no price column")
            << QStringList{} << u"产品名称,单位\n橙子,个\n"_s << 2 << read << stored << units;
        QTest::newRow("unknown option")
            << QStringList{u"--force"_s} << mixed << 2 << QString() << stored << units;
        QTest::newRow("option twice")
            << QStringList{u"--update"_s, u"--update"_s} << mixed << 2 << QString() << stored << units;
        QTest::newRow("damaged workbook")
            << QStringList{} << u"PK\x03\x04 broken"_s << 2 << QString() << stored << units;
        // What the product window stores, the import stores: a negative price, a unit outside the
        // list (kept as it is, blanks included); --add-units adds it to the list without the blanks.
        const QString windowValues = u"产品名称,单位,单价\n西瓜,\"筐 \",-2\n"_s;
        QTest::newRow("negative price, unit outside the list")
            << QStringList{} << windowValues << 0
            << read + u"新增 1，更新 0，跳过 0，拒绝 0\n已导入：新增 1，更新 0，跳过 0，拒绝 0\n"_s
            << stored + u",|西瓜|筐 |-2|"_s << units;
        QTest::newRow("units added")
            << QStringList{u"--add-units"_s} << windowValues << 0
            << read +
                   u"新增 1，更新 0，跳过 0，拒绝 0\n已导入：新增 1，更新 0，跳过 0，拒绝 0\n已添加单位：筐\n"_s
            << stored + u",|西瓜|筐 |-2|"_s << units + u",筐"_s;
        // The heading row below a title is found, or named.
        const QString titled = u"2024 年价目表\n\n产品名称,单价\n西瓜,9\n"_s;
        const QString readTitled = u"读取：编码 UTF-8，分隔符 逗号，标题在第 3 行\n"_s;
        const QString added = u"新增 1，更新 0，跳过 0，拒绝 0\n已导入：新增 1，更新 0，跳过 0，拒绝 0\n"_s;
        QTest::newRow("title row above the headings")
            << QStringList{} << titled << 0 << readTitled + added << stored + u",|西瓜||9|"_s << units;
        QTest::newRow("heading row named") << QStringList{u"--heading-row"_s, u"3"_s} << titled << 0
                                           << readTitled + added << stored + u",|西瓜||9|"_s << units;
        // Naming the title row fails only after the read line is printed. Naming the blank row, or
        // giving a value that is not a number, fails before anything is printed.
        QTest::newRow("heading row named: the title")
            << QStringList{u"--heading-row"_s, u"1"_s} << titled << 2
            << u"读取：编码 UTF-8，分隔符 逗号，标题在第 1 行\n"_s << stored << units;
        QTest::newRow("heading row named: a blank row")
            << QStringList{u"--heading-row"_s, u"2"_s} << titled << 2 << QString() << stored << units;
        QTest::newRow("heading row not a number")
            << QStringList{u"--heading-row"_s, u"三"_s} << titled << 2 << QString() << stored << units;
        // Every column left out is named with the reason.
        QTest::newRow("columns left out")
            << QStringList{} << u"编号,品名,计量单位,价格,单价,规格\nX9,西瓜,个,9,10,大\n"_s << 0
            << read +
                   u"E 列“单价”：不导入，单价已取自 D 列\n"
                   "F 列“规格”：不导入，不是产品的字段（产品名称、单位、单价、备注、编码）\n"_s +
                   added
            << stored + u",X9|西瓜|个|9|"_s << units;
        // A semicolon is detected as the separator. A price with three decimals is stored as
        // written, and its rounding is printed as a hint, not a refusal.
        QTest::newRow("more decimals than cents")
            << QStringList{} << u"名称;单价\n西瓜;12.345\n"_s << 0
            << u"读取：编码 UTF-8，分隔符 分号，标题在第 1 行\n新增 1，更新 0，跳过 0，拒绝 0\n"
               "第 2 行（提示）：单价 12.345 的小数多于两位，收据上印作 12.35\n"
               "已导入：新增 1，更新 0，跳过 0，拒绝 0\n"_s
            << stored + u",|西瓜||12.345|"_s << units;
        QTest::newRow("unterminated quote")
            << QStringList{} << u"名称,单价\n\"西瓜,9\n甜瓜,3\n"_s << 2 << QString() << stored << units;
        QTest::newRow("zero bytes") << QStringList{} << QString() << 2 << QString() << stored << units;
    }
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, content);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, products);
        QFETCH(QString, units);
        TestEnvironment env;
        storeCatalogue(env);
        Administrator admin;
        QTemporaryDir folder;
        const QString path = folder.filePath(u"价目表.csv"_s);
        ImportFiles::writeBytes(path, content.toUtf8());
        QString printed;
        QString errors;
        // The file always carries a .csv name and is written as UTF-8. The options follow the path
        // on the command line.
        QCOMPARE(runImport(QStringList{u"--import-products"_s, path} + arguments, printed, errors), exitCode);
        QCOMPARE(printed, out);
        // Standard error must be empty exactly when the exit code is 0, so refusals (code 1) also
        // print there.
        QCOMPARE(errors.isEmpty(), exitCode == 0);
        QCOMPARE(env.rows(kProducts), products);
        QCOMPARE(env.rows(kUnits), units);
    }

    /// The command line reads the sheet a user sees (the workbook's active sheet), or the one
    /// named, and says which.
    void commandLineSheets_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("error");
        // The workbook from ImportFiles has the sheets 旧价, 说明 and 产品, in the order the
        // no-such-sheet message lists them.
        const QString added = u"新增 1，更新 0，跳过 0，拒绝 0\n已导入：新增 1，更新 0，跳过 0，拒绝 0\n"_s;
        QTest::newRow("the visible sheet")
            << QStringList{} << 0 << u"读取：工作表“产品”，标题在第 1 行\n"_s + added << QString();
        QTest::newRow("a hidden sheet named")
            << QStringList{u"--sheet"_s, u"旧价"_s} << 0 << u"读取：工作表“旧价”，标题在第 1 行\n"_s + added
            << QString();
        QTest::newRow("a sheet without products")
            << QStringList{u"--sheet"_s, u"说明"_s} << 2 << u"读取：工作表“说明”，标题在第 1 行\n"_s
            << u"无法确定“产品名称”所在的列：请在第一行写明列名，或在预览中指定。\n"_s;
        QTest::newRow("no such sheet")
            << QStringList{u"--sheet"_s, u"价目"_s} << 2 << QString()
            << u"中没有名为“价目”的工作表；其中的工作表：“旧价”、“说明”、“产品”。\n"_s;
    }
    void commandLineSheets()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, error);
        TestEnvironment env;
        storeCatalogue(env);
        Administrator admin;
        QTemporaryDir folder;
        const QString path = folder.filePath(u"价目表.xlsx"_s);
        ImportFiles::writeWorkbookWithHiddenFirstSheet(path);
        QString printed;
        QString errors;
        QCOMPARE(runImport(QStringList{u"--import-products"_s, path} + arguments, printed, errors), exitCode);
        QCOMPARE(printed, out);
        // Only the end of the error text is compared, so the text that precedes the fixed message
        // is not pinned down.
        QVERIFY2(errors.endsWith(error), qPrintable(errors));
        // With exit code 0, reading the visible sheet stores 西瓜, and naming 旧价 stores 旧瓜.
        // Otherwise nothing may be stored besides the two catalogue products.
        const QString name = exitCode == 0 ? arguments.isEmpty() ? u"西瓜"_s : u"旧瓜"_s : QString();
        QCOMPARE(env.scalar(u"select count(*) from tb_Product where Name not in ('苹果', '香蕉')"_s),
                 name.isEmpty() ? u"0"_s : u"1"_s);
        if (!name.isEmpty())
            QCOMPARE(env.scalar(u"select count(*) from tb_Product where Name = '%1'"_s.arg(name)), u"1"_s);
    }

    /// A file without any data is told alike by the command line and the window: both read it
    /// through ReadSheetContent, whose message the command line prints as it is.
    void emptyFileIsOneMessage()
    {
        TestEnvironment env;
        Administrator admin;
        QTemporaryDir folder;
        const QString path = folder.filePath(u"空.csv"_s);
        ImportFiles::writeBytes(path, {});
        const QString read = failureOf([&] { ReadSheetContent(path); });
        // The path appears with the platform's native separators in the message.
        QCOMPARE(read, u"无法导入“%1”：文件中没有任何数据。"_s.arg(QDir::toNativeSeparators(path)));
        QString printed;
        QString errors;
        QCOMPARE(runImport({u"--import-products"_s, path}, printed, errors), 2);
        // The command line prints the same message with a newline and exits with code 2.
        QCOMPARE(errors, read + u'\n');
    }

    void commandLineWithoutAFile()
    {
        QString printed;
        QString errors;
        // A call with no file path exits with code 2 and prints usage text that contains "用法".
        QCOMPARE(runImport({u"--import-products"_s}, printed, errors), 2);
        QVERIFY(errors.contains(u"用法"_s));
    }
};

RECEIPTS_CORE_TEST_MAIN(TestImport)
#include "test_import.moc"
