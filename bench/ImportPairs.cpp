// The product import against the bare libraries: the same workbook read with minizip and the XML
// stream reader, and its rows inserted through one prepared libsqlite3 statement in one transaction.

#include "bench/BareSqlite.h"
#include "bench/BenchRunner.h"
#include "bench/Operations.h"
#include "bench/Workload.h"
#include "core/masterdata/ImportRights.h"
#include "core/masterdata/ProductImport.h"
#include "core/masterdata/SheetFile.h"

#include <QDir>
#include <QXmlStreamReader>
#include <memory>
#include <sqlite3.h>
#include <unzip.h>
#include <xlsxwriter.h>

namespace {

// Row count written to the workbook, and the number of new products the preview must find.
constexpr int kProducts = 10000;

// Writes a heading row and then kProducts data rows with libxlsxwriter, so data rows are 1 to
// kProducts and both readers skip row 0. The price for row r is (r % 9973) / 100; for example, row
// 10000 gives 27 / 100 = 0.27. Only every fifth row has a remark, and the unit alternates with the
// parity of r. A failure to close the book ends the benchmark.
void writeWorkbook(const QByteArray& path)
{
    lxw_workbook* book = workbook_new(path.constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    const char* headings[] = {"产品名称", "单位", "单价", "备注", "编码"};
    for (lxw_col_t c = 0; c < 5; ++c)
        worksheet_write_string(sheet, 0, c, headings[c], nullptr);
    for (lxw_row_t r = 1; r <= kProducts; ++r) {
        worksheet_write_string(
            sheet, r, 0, QStringLiteral("产品%1 规格%2").arg(r).arg(r % 17).toUtf8().constData(), nullptr);
        worksheet_write_string(sheet, r, 1, r % 2 ? "个" : "件", nullptr);
        worksheet_write_number(sheet, r, 2, (r % 9973) / 100.0, nullptr);
        worksheet_write_string(sheet, r, 3, r % 5 ? "" : "常用", nullptr);
        worksheet_write_string(sheet, r, 4, QStringLiteral("P%1").arg(r).toUtf8().constData(), nullptr);
    }
    if (workbook_close(book) != LXW_NO_ERROR)
        qFatal("the import workbook could not be written");
}

// Reads one member of the open archive whole, 64 KiB at a time. The name is matched
// case-sensitively, a missing member ends the benchmark, and a negative read result ends the loop
// just as the end of the member does.
QByteArray zipPart(unzFile zip, const char* name)
{
    QByteArray bytes;
    if (unzLocateFile(zip, name, 1) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK)
        qFatal("no %s in the workbook", name);
    char buffer[1 << 16];
    int n = 0;
    while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, n);
    unzCloseCurrentFile(zip);
    return bytes;
}

/// The bare read: shared strings and the cells of the known sheet, each cell's text.
QList<QStringList> bareRead(const QByteArray& path)
{
    // The shared-string table is read first, since sheet cells of type s hold only an index into
    // it.
    unzFile zip = unzOpen64(path.constData());
    QStringList strings;
    QXmlStreamReader sst(zipPart(zip, "xl/sharedStrings.xml"));
    while (!sst.atEnd())
        if (sst.readNext() == QXmlStreamReader::StartElement && sst.name() == QLatin1String("t"))
            strings.append(sst.readElementText());
    QList<QStringList> rows;
    QXmlStreamReader sheet(zipPart(zip, "xl/worksheets/sheet1.xml"));
    bool shared = false;
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (!sheet.isStartElement())
            continue;
        // Each row element opens a new list, and values are appended to the last one in document
        // order.
        if (sheet.name() == QLatin1String("row"))
            rows.append(QStringList());
        else if (sheet.name() == QLatin1String("c"))
            shared = sheet.attributes().value(QLatin1String("t")) == QLatin1String("s");
        else if (sheet.name() == QLatin1String("v")) {
            // The flag set by the enclosing c element decides the value: a shared cell's v of 3
            // becomes strings.at(3), and any other v is taken as its literal text.
            const QString v = sheet.readElementText();
            rows.last().append(shared ? strings.at(v.toInt()) : v);
        }
    }
    unzClose(zip);
    return rows;
}

void bareImport(const QByteArray& workbook, const QString& database)
{
    // The whole sheet is parsed before the database is opened, so the timed work covers both
    // reading and inserting, and a single transaction holds every insert.
    const QList<QStringList> rows = bareRead(workbook);
    BareSqlite db(database);
    db.exec("begin");
    // One statement is prepared and rebound for each row. SQLITE_TRANSIENT makes SQLite copy each
    // text because the byte arrays end with the iteration, and the reset after each step lets the
    // statement run again.
    sqlite3_stmt* insert =
        db.prepare("insert into tb_Product(Code, Name, Unit, Price, Remark) values(?,?,?,?,?)");
    // Row 0 is the heading row.
    for (qsizetype r = 1; r < rows.size(); ++r) {
        const QStringList& cells = rows.at(r);
        const QByteArray name = cells.value(0).toUtf8();
        const QByteArray unit = cells.value(1).toUtf8();
        const QByteArray remark = cells.value(3).toUtf8();
        const QByteArray code = cells.value(4).toUtf8();
        sqlite3_bind_text(insert, 1, code.constData(), int(code.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, unit.constData(), int(unit.size()), SQLITE_TRANSIENT);
        // A missing cell becomes an empty string through value(), and an empty or non-numeric
        // price binds as 0.
        sqlite3_bind_double(insert, 4, cells.value(2).toDouble());
        sqlite3_bind_text(insert, 5, remark.constData(), int(remark.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(insert) != SQLITE_DONE)
            qFatal("bare insert: %s", sqlite3_errmsg(db.handle()));
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    db.exec("commit");
}

void projectImport(const QString& workbook)
{
    // The columns are guessed from the first sheet row. The preview must count every product as
    // new, which holds because prepare empties tb_Product before each run.
    const SheetRows rows = ReadSheetFile(workbook);
    const ProductColumns columns = GuessProductColumns(rows.first().cells);
    const ProductImportPreview preview =
        PreviewProductImport(rows, columns, ReadProductCatalogueSnapshot(), false);
    if (preview.count(ImportOutcome::New) != kProducts)
        qFatal("the preview found %d new products", preview.count(ImportOutcome::New));
    ApplyProductImport(rows, columns, false, ImportMode::NewOnly, false, preview);
}

} // namespace

void AddImportPairs(BenchRunner& runner, const Workload& workload)
{
    static bool added = false; // the import does not depend on the workload: measured once
    if (added)
        return;
    added = true;
    // ImportRights::install is given a check that always answers true, and then the workbook is
    // written into the program folder once, outside any timing.
    workload.use();
    ImportRights::install([] { return true; }, {});
    const QString workbook = QDir(workload.programFolder()).filePath(QStringLiteral("products.xlsx"));
    writeWorkbook(workbook.toUtf8());
    const QString database = workload.databasePath();
    BenchPair pair{QStringLiteral("10 000 products from .xlsx previewed and imported"),
                   QStringLiteral("10 000 rows"), [workbook] { projectImport(workbook); },
                   [workbook, database] { bareImport(workbook.toUtf8(), database); }};
    // Every run starts from an empty catalogue.
    pair.prepare = [database] { BareSqlite(database).exec("delete from tb_Product"); };
    runner.add(std::move(pair));
}
