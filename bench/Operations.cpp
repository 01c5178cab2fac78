/*
 * Registers pairs of benchmark runs with a BenchRunner, each setting the program's own code path
 * against the same work done straight on libsqlite3, QPainter with QPdfWriter, or libqrencode. The
 * pairs cover filling the receipt list, adding a 40-line receipt, writing PDFs and starting the
 * program. Bare lambdas keep what they need alive through shared_ptr captures, while project
 * lambdas capture the Workload by reference and call its use() first, so each Workload must
 * outlive the runner. Work that is not meant to be measured, such as laying out report pages or
 * making the signing certificate, is done while the pairs are added. Results nobody reads are
 * folded into g_sink.
 */
#include "bench/Operations.h"

#include "bench/BareSqlite.h"
#include "bench/BenchRunner.h"
#include "bench/ChildRuns.h"
#include "bench/Workload.h"
#include "core/common/Decimal.h"
#include "core/common/Money.h"
#include "core/receipts/ReceiptEditorFlow.h"
#include "core/receipts/ReceiptLinesModel.h"
#include "core/receipts/ReceiptListModel.h"
#include "core/receipts/ReceiptReport.h"
#include "core/receipts/ReceiptStore.h"
#include "core/report/ReportPainter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <memory>
#include <qrencode.h>
#include <sqlite3.h>

namespace {

// Eight columns, matching the eight bareText calls per row in bareList, with the newest receipts
// first by ID.
const char* const kListSelect = "select ReceiptNO, ReceiptDate, TotalMoney, PayUnit, PayType, Accountant, "
                                "Payee, Remark from tb_ReceiptMain order by ID desc";

/// Keeps the compiler from dropping texts nobody reads.
volatile qsizetype g_sink = 0;

// Forms the text by the column's stored type. NULL gives an empty string, integers print plainly,
// and floats print with two decimals, so 1025.5 gives "1025.50" while an integer 1025 gives
// "1025". Anything else is read as UTF-8 using its byte length.
QString bareText(sqlite3_stmt* stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return QString::number(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT:
        return QString::number(sqlite3_column_double(stmt, column), 'f', 2);
    default:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                                 sqlite3_column_bytes(stmt, column));
    }
}

/// The bare list: the rows of the query with every cell's text formed, `limit` rows at most.
void bareList(const BareSqlite& db, int limit)
{
    // The table is counted before the rows are read, and the count goes into g_sink like every
    // text's length.
    sqlite3_stmt* count = db.prepare("select count(*) from tb_ReceiptMain");
    sqlite3_step(count);
    g_sink = g_sink + sqlite3_column_int(count, 0);
    sqlite3_finalize(count);
    // A limit of 0 or less reads every row; otherwise, for example, 40 appends " limit 40" to the
    // select.
    const QByteArray sql =
        limit > 0 ? QByteArray(kListSelect) + " limit " + QByteArray::number(limit) : QByteArray(kListSelect);
    sqlite3_stmt* stmt = db.prepare(sql.constData());
    int row = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        // Each row's number is formed as text as well, alongside its eight cells.
        g_sink = g_sink + QString::number(++row).size();
        for (int column = 0; column < 8; ++column)
            g_sink = g_sink + bareText(stmt, column).size();
    }
    sqlite3_finalize(stmt);
}

void projectList(const Workload& workload, int rows)
{
    workload.use();
    g_sink = g_sink + ReadReceiptListTexts(rows);
}

/// The same forty lines straight into the tables: one transaction, one prepared statement a table.
void bareAdd(const BareSqlite& db, const QByteArray& receiptNO)
{
    // begin immediate takes the write lock at once. The lookup for an existing number is run, but
    // its step result only goes into g_sink.
    db.exec("begin immediate");
    sqlite3_stmt* exists = db.prepare("select 1 from tb_ReceiptMain where ReceiptNO = ?");
    sqlite3_bind_text(exists, 1, receiptNO.constData(), int(receiptNO.size()), SQLITE_STATIC);
    g_sink = g_sink + sqlite3_step(exists);
    sqlite3_finalize(exists);
    // The header's other values are literals equal to those in BenchReceiptEntry, and receiptNO
    // fills both the number column and, lowered, the key column. SQLITE_STATIC suffices because
    // receiptNO outlives every step.
    sqlite3_stmt* main = db.prepare(
        "insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, PayUnit, PayType, Accountant, Payee, "
        "TotalMoney, TotalMoneyBig, Remark, ReceiptNOKey) values (?, '2026-03-05 14:07:09', '澄川贸易公司', "
        "'转账', '王会计', '李出纳', 1025, '壹仟零贰拾伍元整', '办公用品', lower(?))");
    sqlite3_bind_text(main, 1, receiptNO.constData(), int(receiptNO.size()), SQLITE_STATIC);
    sqlite3_bind_text(main, 2, receiptNO.constData(), int(receiptNO.size()), SQLITE_STATIC);
    sqlite3_step(main);
    sqlite3_finalize(main);
    sqlite3_stmt* line = db.prepare(
        "insert into tb_ReceiptDetail ([index], ReceiptNO, Product, ProUnit, Price, Num, SubTotal, Remark, "
        "Money9, Money8, Money7, Money6, Money5, Money4, Money3, Money2, Money1) "
        "values (?, ?, ?, '件', 1.25, ?, ?, '备注', '', '', '', '', '', '', ?, ?, ?)");
    for (int i = 1; i <= 40; ++i) {
        const QByteArray product = QStringLiteral("产品%1 规格A").arg(i).toUtf8();
        const QByteArray amount = QByteArray::number(i * 1.25, 'f', 2);
        sqlite3_bind_int(line, 1, i);
        sqlite3_bind_text(line, 2, receiptNO.constData(), int(receiptNO.size()), SQLITE_STATIC);
        sqlite3_bind_text(line, 3, product.constData(), int(product.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(line, 4, i);
        sqlite3_bind_double(line, 5, i * 1.25);
        for (int box = 0; box < 3; ++box)
            sqlite3_bind_text(line, 6 + box, amount.constData() + box, 1, SQLITE_TRANSIENT);
        sqlite3_step(line);
        sqlite3_reset(line);
    }
    sqlite3_finalize(line);
    db.exec("commit");
}

// The pen width is the object's line width in millimetres times perMm, never below 0.5 device
// units. At 300 dpi perMm is about 11.81, so 0.2 mm gives about 2.36.
QPen barePen(const report::ReportObject& o, double perMm)
{
    QPen pen(Qt::black);
    pen.setWidthF(qMax(0.5, o.lineWidth * perMm));
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}

/// The text's lines as they were fitted, one under the other in the object's font, alignment
/// and turn.
void bareText(QPainter& painter, const report::PlacedObject& placed, const QRectF& box, double perMm)
{
    const report::ReportObject& o = placed.object;
    QFont font(o.fontFamily);
    font.setPointSizeF(qMax(0.1, placed.fitted.fontSize));
    font.setBold(o.bold);
    font.setUnderline(o.underline);
    font.setHintingPreference(QFont::PreferNoHinting);
    painter.setFont(font);
    painter.setPen(o.color);
    // For 90 or 270 degrees the painter is moved to the box centre and turned, and the inner box
    // swaps width and height around the origin, so the lines are laid out as if upright. A
    // rotation of 270 turns by +90, and 90 turns by −90.
    const bool turned = o.rotation == 90 || o.rotation == 270;
    QRectF inner = box;
    if (turned) {
        painter.save();
        painter.translate(box.center());
        painter.rotate(o.rotation == 270 ? 90 : -90);
        inner = QRectF(0, 0, box.height(), box.width());
        inner.moveCenter(QPointF(0, 0));
    }
    // The padding constants are in millimetres and are scaled to device units here.
    inner.adjust(report::kTextPaddingX * perMm, report::kTextPaddingY * perMm, -report::kTextPaddingX * perMm,
                 -report::kTextPaddingY * perMm);
    // The metrics are taken for the painter's device, so line heights match the 300 dpi page.
    const QFontMetricsF metrics(font, painter.device());
    // The block is one line height plus one line spacing for each further line; for example, three
    // lines take height + 2 × spacing. The block places the first line for top, bottom or centred
    // alignment.
    const double block = metrics.height() + (placed.fitted.lines.size() - 1) * metrics.lineSpacing();
    double top = o.vAlign == report::VAlign::Top      ? inner.top()
                 : o.vAlign == report::VAlign::Bottom ? inner.bottom() - block
                                                      : inner.center().y() - block / 2;
    const int across = o.hAlign == report::HAlign::Center  ? Qt::AlignHCenter
                       : o.hAlign == report::HAlign::Right ? Qt::AlignRight
                                                           : Qt::AlignLeft;
    // Each line gets its own one-line rectangle and is not clipped, so text wider than the box
    // still shows in full.
    for (const QString& line : placed.fitted.lines) {
        painter.drawText(QRectF(inner.left(), top, inner.width(), metrics.height()),
                         across | Qt::AlignTop | Qt::TextDontClip, line);
        top += metrics.lineSpacing();
    }
    // This restore pairs with the save that is made only for turned text.
    if (turned)
        painter.restore();
}

/// A QR code straight from libqrencode: one black square per dark module, centred in the box.
void bareQrCode(QPainter& painter, const QString& text, const QRectF& box)
{
    const QByteArray utf8 = text.toUtf8();
    // Version 0 lets libqrencode pick the smallest symbol that holds the bytes at error level M,
    // and a null result draws nothing.
    QRcode* code = QRcode_encodeData(
        int(utf8.size()), reinterpret_cast<const unsigned char*>(utf8.constData()), 0, QR_ECLEVEL_M);
    if (code == nullptr)
        return;
    const double side = std::min(box.width(), box.height());
    // The module size is the shorter box side divided by the symbol width; for example, a
    // 25-module symbol in a 300-unit square gives 12 units per module. Bit 0 of each data byte
    // marks a dark module.
    const double module = side / code->width;
    const QPointF origin = box.center() - QPointF(side / 2, side / 2);
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            if (code->data[y * code->width + x] & 1)
                painter.fillRect(QRectF(origin.x() + x * module, origin.y() + y * module, module, module),
                                 Qt::black);
    QRcode_free(code);
}

/// The bare PDF: the same texts in the same fonts, frames, lines, boxes, pictures and QR codes at the same
/// places, drawn straight with QPdfWriter from the prepared pages of the documents.
void barePdf(const QList<report::PreparedReport>& documents, const QString& path)
{
    // An empty list writes no file.
    if (documents.isEmpty())
        return;
    const report::PreparedReport& prepared = documents.first();
    QPdfWriter writer(path);
    writer.setResolution(300);
    // The page size is taken from the first document alone and applies to every page of every
    // document, with no margins.
    writer.setPageSize(QPageSize(QSizeF(prepared.pageWidth, prepared.pageHeight), QPageSize::Millimeter));
    writer.setPageMargins(QMarginsF());
    QPainter painter(&writer);
    painter.setRenderHint(QPainter::Antialiasing);
    // Report coordinates are in millimetres, and at 300 dpi one millimetre is 300 / 25.4, about
    // 11.81 device units.
    const double perMm = 300 / 25.4;
    bool first = true;
    for (const report::PreparedReport& document : documents)
        for (const report::PreparedPage& page : document.pages) {
            // A new page is started before every page except the first, because the writer already
            // opens one.
            if (!first)
                writer.newPage();
            first = false;
            for (const report::PlacedObject& placed : page.objects) {
                const report::ReportObject& o = placed.object;
                const QRectF box(o.rect.x() * perMm, o.rect.y() * perMm, o.rect.width() * perMm,
                                 o.rect.height() * perMm);
                switch (o.kind) {
                case report::ObjectKind::Text:
                    if (!o.text.isEmpty())
                        bareText(painter, placed, box, perMm);
                    // Frames are drawn after the text, one side for each bit set in the frame
                    // mask.
                    if (o.frame != report::FrameNone) {
                        painter.setPen(barePen(o, perMm));
                        if (o.frame & report::FrameLeft)
                            painter.drawLine(box.topLeft(), box.bottomLeft());
                        if (o.frame & report::FrameTop)
                            painter.drawLine(box.topLeft(), box.topRight());
                        if (o.frame & report::FrameRight)
                            painter.drawLine(box.topRight(), box.bottomRight());
                        if (o.frame & report::FrameBottom)
                            painter.drawLine(box.bottomLeft(), box.bottomRight());
                    }
                    break;
                case report::ObjectKind::Picture:
                    if (!o.image.isNull())
                        painter.drawImage(box, o.image);
                    break;
                // A line object runs from the top-left to the bottom-right corner of its
                // rectangle.
                case report::ObjectKind::Line:
                    painter.setPen(barePen(o, perMm));
                    painter.drawLine(box.topLeft(), box.bottomRight());
                    break;
                case report::ObjectKind::Rectangle:
                    painter.setPen(barePen(o, perMm));
                    painter.setBrush(Qt::NoBrush);
                    painter.drawRect(box);
                    break;
                case report::ObjectKind::QrCode:
                    bareQrCode(painter, o.text, box);
                    break;
                }
            }
        }
}

} // namespace

// Fills a list model with every receipt under kFilterAll and sums the lengths of the cell texts. A
// rows value of 0 or less takes all rows; otherwise at most that many are taken, so asking for 40
// of 12 rows reads 12.
qsizetype ReadReceiptListTexts(int rows)
{
    ReceiptListModel list;
    FillReceiptList(kFilterAll, list);
    const int shown = rows > 0 ? std::min(rows, list.rowCount()) : list.rowCount();
    qsizetype characters = 0;
    for (int row = 0; row < shown; ++row)
        for (int column = 0; column < ReceiptListModel::kColumnCount; ++column)
            characters += list.text(row, column).size();
    return characters;
}

ReceiptEntry BenchReceiptEntry(const QString& receiptNO)
{
    ReceiptEntry e;
    e.receiptNO = receiptNO;
    e.date = QDate(2026, 3, 5);
    e.time = QTime(14, 7, 9);
    e.payUnit = QStringLiteral("澄川贸易公司");
    e.payType = QStringLiteral("转账");
    e.accountant = QStringLiteral("王会计");
    e.payee = QStringLiteral("李出纳");
    e.remark = QStringLiteral("办公用品");
    e.totalMoney = QStringLiteral("1025.00");
    e.totalMoneyBig = QStringLiteral("壹仟零贰拾伍元整");
    return e;
}

std::shared_ptr<ReceiptLinesModel> FortyLineGrid()
{
    auto grid = std::make_shared<ReceiptLinesModel>();
    for (int line = 1; line <= ReceiptLinesModel::kLineCount; ++line) {
        grid->setCell(line, ReceiptLinesModel::ProductColumn, QStringLiteral("产品%1 规格A").arg(line));
        grid->setCell(line, ReceiptLinesModel::UnitColumn, QStringLiteral("件"));
        grid->setCell(line, ReceiptLinesModel::QuantityColumn, QString::number(line));
        grid->setCell(line, ReceiptLinesModel::PriceColumn, QStringLiteral("1.25"));
        grid->setCell(line, ReceiptLinesModel::AmountColumn,
                      AmountText(Decimal::fromInt(line) * Decimal::parse(QStringLiteral("1.25"))));
        grid->setCell(line, ReceiptLinesModel::RemarkColumn, QStringLiteral("备注"));
    }
    return grid;
}

void AddReceiptListPairs(BenchRunner& runner, const Workload& workload)
{
    // One bare connection is opened here and shared by both list pairs through the captured
    // shared_ptr.
    auto db = std::make_shared<BareSqlite>(workload.databasePath());
    // In the first pair both sides read every row, and in the second both cap the read at 40 rows,
    // the first screen.
    runner.add({QStringLiteral("list fill, every cell's text formed"), workload.name(),
                [&workload] { projectList(workload, 0); }, [db] { bareList(*db, 0); }});
    runner.add({QStringLiteral("list first screen (40 rows), 全部单据"), workload.name(),
                [&workload] { projectList(workload, 40); }, [db] { bareList(*db, 40); }});
}

void AddReceiptStorePairs(BenchRunner& runner, const Workload& workload)
{
    auto db = std::make_shared<BareSqlite>(workload.databasePath());
    auto grid = FortyLineGrid();
    // One counter, shared by both sides, is incremented on every run, so a number is never reused.
    // For example, a value of 7 gives "BP00000007" on the project side, and the prefixes keep the
    // two sides' receipts apart.
    auto serial = std::make_shared<int>(0);
    runner.add({QStringLiteral("add a 40-line receipt"), workload.name(),
                [&workload, grid, serial] {
                    workload.use();
                    const QString number = QStringLiteral("BP%1").arg(++*serial, 8, 10, QLatin1Char('0'));
                    // An empty result from CheckReceipt or a failed add ends the benchmark.
                    const auto header = ReceiptEditorFlow::CheckReceipt(BenchReceiptEntry(number));
                    if (!header || !ReceiptEditorFlow::AddReceipt(*header, *grid))
                        qFatal("the project's add failed");
                },
                [db, serial] {
                    bareAdd(*db, QStringLiteral("BB%1").arg(++*serial, 8, 10, QLatin1Char('0')).toUtf8());
                }});
}

void AddPrintingPairs(BenchRunner& runner, const Workload& workload)
{
    workload.use();
    const QString number = QStringLiteral("PDF00000040");
    // The 40-line receipt is added only if it is not already stored.
    const auto header = ReceiptEditorFlow::CheckReceipt(BenchReceiptEntry(number));
    if (!ReceiptExists(number))
        (void)ReceiptEditorFlow::AddReceipt(*header, *FortyLineGrid());
    const QString templateName = QStringLiteral("二等分（固定行数）");
    // The pages are laid out once, before timing, so the bare side only draws them, while the
    // project side prepares the report again on every run. The page count is also used in the
    // pair's title.
    auto prepared =
        std::make_shared<report::PreparedReport>(PrepareReceiptReport(templateName, number).prepared);
    const QString pdf = QDir(workload.programFolder()).filePath(QStringLiteral("receipt.pdf"));
    runner.add({QStringLiteral("PDF of a 40-line receipt (%1 pages)").arg(prepared->pages.size()),
                QStringLiteral("1 receipt"),
                [&workload, templateName, number, pdf] {
                    workload.use();
                    QString error;
                    const ReceiptReport r = PrepareReceiptReport(templateName, number);
                    if (!r.ok() || !report::ReportPainter::writePdf(r.prepared, pdf, &error))
                        qFatal("the project's PDF failed");
                },
                [prepared, pdf] { barePdf({*prepared}, pdf); }});

    // A signed PDF of one stored receipt against the same PDF unsigned: the cost of signing (the
    // receipt's signed code, the certificate read, the update appended, the digest and the CMS).
    const QString single = QStringLiteral("SJ%1").arg(1, 8, 10, QLatin1Char('0'));
    const QString signedPdf = QDir(workload.programFolder()).filePath(QStringLiteral("signed.pdf"));
    const QString unsignedPdf = QDir(workload.programFolder()).filePath(QStringLiteral("unsigned.pdf"));
    {
        QString error; // the certificate is made once, before the timing
        if (!WriteReceiptsPdf(templateName, {single}, signedPdf, &error, nullptr, nullptr, true))
            qFatal("the project's signed PDF failed: %s", qPrintable(error));
    }
    runner.add({QStringLiteral("signed PDF of 1 receipt, against the same PDF unsigned (goal ≤ 1.3×)"),
                QStringLiteral("1 receipt"),
                [&workload, templateName, single, signedPdf] {
                    workload.use();
                    QString error;
                    if (!WriteReceiptsPdf(templateName, {single}, signedPdf, &error, nullptr, nullptr, true))
                        qFatal("the project's signed PDF failed: %s", qPrintable(error));
                },
                [&workload, templateName, single, unsignedPdf] {
                    workload.use();
                    QString error;
                    if (!WriteReceiptsPdf(templateName, {single}, unsignedPdf, &error))
                        qFatal("the unsigned PDF failed: %s", qPrintable(error));
                }});

    // A batch of stored receipts in one PDF, written receipt by receipt, against the bare writer
    // drawing the same pages laid out beforehand.
    const int batch = std::min(workload.receipts(), 1000);
    // The batch holds at most 1000 receipts, numbered from SJ00000001 upward, and their pages are
    // laid out before timing for the bare side.
    QStringList numbers;
    for (int i = 1; i <= batch; ++i)
        numbers.append(QStringLiteral("SJ%1").arg(i, 8, 10, QLatin1Char('0')));
    auto documents = std::make_shared<QList<report::PreparedReport>>();
    for (const QString& n : std::as_const(numbers))
        documents->append(PrepareReceiptReport(templateName, n).prepared);
    const QString batchPdf = QDir(workload.programFolder()).filePath(QStringLiteral("batch.pdf"));
    runner.add({QStringLiteral("PDF of %1 receipts in one file").arg(batch),
                QStringLiteral("%1 receipts").arg(batch),
                [&workload, templateName, numbers, batchPdf] {
                    workload.use();
                    QString error;
                    if (!WriteReceiptsPdf(templateName, numbers, batchPdf, &error))
                        qFatal("the project's batch PDF failed: %s", qPrintable(error));
                },
                [documents, batchPdf] { barePdf(*documents, batchPdf); }});
}

void AddStartPairs(BenchRunner& runner, const Workload& workload, const Workload& signIn)
{
    const QString folder = workload.programFolder();
    // projectTimed and bareTimed answer the milliseconds each child reports up to its painted main
    // window, so the child's exit stays out of this pair.
    BenchPair mapped{
        QStringLiteral("start to the mapped main window"), QStringLiteral("direct login"), {}, {}};
    mapped.projectTimed = [folder] { return RunStartChild(ChildRun::ProjectStart, folder); };
    mapped.bareTimed = [folder] { return RunStartChild(ChildRun::BareStart, folder); };
    runner.add(mapped);
    // The same runs timed to the end of the child process, its exit included.
    runner.add({QStringLiteral("start, mapped window and exit"), QStringLiteral("direct login"),
                [folder] { RunChild(ChildRun::ProjectStart, folder); },
                [folder] { RunChild(ChildRun::BareStart, folder); }});
    // The sign-in runs use the folder of the second workload.
    const QString signInFolder = signIn.programFolder();
    BenchPair signInShown{
        QStringLiteral("start to the sign-in window ready for typing"), QStringLiteral("sign-in"), {}, {}};
    signInShown.projectTimed = [signInFolder] {
        return RunStartChild(ChildRun::ProjectSignIn, signInFolder);
    };
    signInShown.bareTimed = [signInFolder] { return RunStartChild(ChildRun::BareSignIn, signInFolder); };
    runner.add(signInShown);
}

void AddStartSizePair(BenchRunner& runner, const Workload& workload, const Workload& empty)
{
    const QString folder = workload.programFolder();
    const QString emptyFolder = empty.programFolder();
    // Both sides start the program itself, with the bare side pointed at the empty workload's
    // folder, so the difference shows what the database's size costs at start.
    BenchPair pair{QStringLiteral("start to the mapped main window, against an empty database"),
                   workload.name(),
                   {},
                   {}};
    pair.projectTimed = [folder] { return RunStartChild(ChildRun::ProjectStart, folder); };
    pair.bareTimed = [emptyFolder] { return RunStartChild(ChildRun::ProjectStart, emptyFolder); };
    runner.add(pair);
}
