/*
 * Times the project's statistics, xlsx export and charts against bare sqlite3, libxlsxwriter and
 * Qt Charts doing the same work on a local workload, and builds the two whole-receipt charts used
 * by the memory runs. Each project side calls workload.use() before it reads. The bare sides of a
 * workload share one BareSqlite connection, held in a shared_ptr that their lambdas keep alive.
 * Every side adds lengths or widths into g_statSink so its result counts as used. AddExportPairs
 * adds the two fixed 10 000-point chart pairs only on its first call.
 */
#include "bench/BareSqlite.h"
#include "bench/BenchRunner.h"
#include "bench/Operations.h"
#include "bench/Workload.h"
#include "core/common/Decimal.h"
#include "core/common/Money.h"
#include "core/common/XlsxExport.h"
#include "core/statistics/ReceiptStatModel.h"
#include "core/statistics/StatResults.h"
#include "core/statistics/StatSheet.h"
#include "ui/statistics/StatChartView.h"

#include <QChart>
#include <QChartView>
#include <QDir>
#include <QLineSeries>
#include <QPixmap>
#include <QValueAxis>
#include <algorithm>
#include <memory>
#include <sqlite3.h>
#include <xlsxwriter.h>

namespace {

/// Keeps the compiler from dropping texts nobody reads.
volatile qsizetype g_statSink = 0;

// These are the bare side's statement texts, laid out with spaces and CRLF line ends. Neither has
// a where condition beyond the join, in step with the empty StatConditions the project sides pass.
const char* const kReceiptStatSelect = " select ReceiptNO, ReceiptDate, PayUnit,  PayType, \r\n"
                                       " Accountant, Payee, TotalMoney, Remark \r\n"
                                       " from tb_ReceiptMain \r\n";
const char* const kSaleStatSelect = " select Product, ProUnit, Price,  \r\n"
                                    " sum(Num) as TotalNum,  sum(SubTotal) as SubTotal \r\n"
                                    " from tb_ReceiptMain as m, tb_ReceiptDetail as d \r\n"
                                    " where m.ReceiptNO = d.ReceiptNO \r\n"
                                    " \r\n"
                                    " group by Product, ProUnit, Price  \r\n";

/// What the command-line tool does with a query: step through every row and read every column's text.
void bareRead(const BareSqlite& db, const char* sql)
{
    sqlite3_stmt* stmt = db.prepare(sql);
    const int columns = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        // Each column adds its byte length plus one when its text pointer is non-null.
        for (int column = 0; column < columns; ++column)
            g_statSink = g_statSink + sqlite3_column_bytes(stmt, column) +
                         (sqlite3_column_text(stmt, column) != nullptr);
    }
    sqlite3_finalize(stmt);
}

/// The receipt statistics grid as the export writes it.
StatSheet receiptSheet(const StatList& list)
{
    StatSheet sheet;
    sheet.title = QStringLiteral("收据统计");
    sheet.headings = {QStringLiteral("序号"),     QStringLiteral("收据编号"), QStringLiteral("开单日期"),
                      QStringLiteral("交款单位"), QStringLiteral("付款方式"), QStringLiteral("会计"),
                      QStringLiteral("收款人"),   QStringLiteral("总金额"),   QStringLiteral("收据备注")};
    // bareXlsx divides each width by 7 for worksheet_set_column, so 200 becomes about 28.6.
    sheet.widths = {60, 120, 150, 200, 100, 100, 100, 100, 200};
    sheet.centred = {true, false, false, false, false, false, false, false, false};
    // Column 0 (the running number) and column 7 (the total) are written as numbers; every other
    // column is written as text.
    sheet.numeric = {true, false, false, false, false, false, false, true, false};
    sheet.rows = list.rows;
    return sheet;
}

/// The same cells written straight through libxlsxwriter: bold headings, widths, numbers and texts.
void bareXlsx(const StatSheet& sheet, const QByteArray& path)
{
    lxw_workbook* workbook = workbook_new(path.constData());
    lxw_worksheet* worksheet = workbook_add_worksheet(workbook, nullptr);
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);
    lxw_format* twoDecimals = workbook_add_format(workbook);
    format_set_num_format(twoDecimals, "0.00");
    // Headings go to row 0 in bold. A column with no width entry gets 0 through value().
    for (int column = 0; column < sheet.headings.size(); ++column) {
        worksheet_set_column(worksheet, column, column, sheet.widths.value(column) / 7.0, nullptr);
        worksheet_write_string(worksheet, 0, column, sheet.headings.at(column).toUtf8().constData(), bold);
    }
    for (int row = 0; row < sheet.rows.size(); ++row) {
        const QStringList& cells = sheet.rows.at(row);
        for (int column = 0; column < cells.size(); ++column) {
            // Numeric cells are stored as numbers, the running number plain and every other
            // numeric column with the "0.00" format, so "12.5" shows as 12.50.
            if (sheet.numeric.value(column))
                worksheet_write_number(worksheet, row + 1, column, cells.at(column).toDouble(),
                                       column == 0 ? nullptr : twoDecimals);
            else
                worksheet_write_string(worksheet, row + 1, column, cells.at(column).toUtf8().constData(),
                                       nullptr);
        }
    }
    // libxlsxwriter writes the file when the workbook is closed, so the close is part of the timed
    // work.
    workbook_close(workbook);
}

/// What the receipt statistics grid reads to show its first screen: the count and total of one
/// run, then the texts of the rows a screen holds.
void receiptStatisticsShown()
{
    ReceiptStatModel model;
    model.open(StatConditions{});
    const int shown = std::min(model.rowCount(), 40);
    for (int row = 0; row < shown; ++row)
        for (int column = 0; column < ReceiptStatModel::kColumnCount; ++column)
            g_statSink = g_statSink + model.text(row, column).size();
    g_statSink = g_statSink + model.caption().size();
}

constexpr int kChartPoints = 10000;

// Amounts run through 100.25 to 999.25 by (i*37) mod 900, months through 1–12 and days through
// 1–28. For example, i = 30 gives 310.25 in month 7, day 3. Each value is parsed back from the
// amount text, so the value and its label agree.
QList<StatPoint> chartPoints()
{
    QList<StatPoint> points;
    points.reserve(kChartPoints);
    for (int i = 0; i < kChartPoints; ++i) {
        const QString amount = AmountText(Decimal::fromDouble(100.0 + (i * 37) % 900 + 0.25));
        points.append({QStringLiteral("2026-%1-%2 10:00:00")
                           .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                           .arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                       amount.toDouble(), amount});
    }
    return points;
}

/// The chart of the statistics windows built and painted once offscreen.
void projectChart(const StatChart& chart, StatChartView::Kind kind)
{
    // The view is sized and grabbed into a pixmap, which lays it out and paints it without showing
    // it.
    StatChartView view;
    view.resize(1200, 700);
    view.showChart(QStringLiteral("收据统计"), kind, chart);
    g_statSink = g_statSink + view.grab().width();
}

/// A bare Qt Charts chart of one line series through the values, with two value axes and the title.
std::unique_ptr<QChartView> bareChartView(const QList<double>& values)
{
    // The chart takes ownership of the series and axes, and the view takes ownership of the chart,
    // so only the returned view holds them.
    auto* series = new QLineSeries;
    QList<QPointF> xy;
    xy.reserve(values.size());
    // The Y range starts at 0..1 and widens to fit the data, so it always includes 0. The X range
    // is at least 0..1, even for an empty list.
    double low = 0;
    double high = 1;
    for (qsizetype i = 0; i < values.size(); ++i) {
        xy.append(QPointF(double(i), values.at(i)));
        low = std::min(low, values.at(i));
        high = std::max(high, values.at(i));
    }
    series->replace(xy);
    auto* chart = new QChart;
    // Animations are off so that the single grab paints the final state.
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->addSeries(series);
    auto* axisX = new QValueAxis;
    axisX->setRange(0, double(std::max<qsizetype>(values.size(), 1)));
    chart->addAxis(axisX, Qt::AlignBottom);
    series->attachAxis(axisX);
    auto* axisY = new QValueAxis;
    axisY->setRange(low, high);
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisY);
    chart->setTitle(QStringLiteral("收据统计"));
    auto view = std::make_unique<QChartView>(chart);
    view->resize(1200, 700);
    return view;
}

/// The bare chart painted once offscreen.
void bareChart(const QList<double>& values)
{
    g_statSink = g_statSink + bareChartView(values)->grab().width();
}

/// The bare side of a chart of every receipt: the amounts read straight from the engine.
QList<double> bareAmounts(const BareSqlite& db)
{
    QList<double> values;
    sqlite3_stmt* stmt = db.prepare("select ReceiptDate, TotalMoney from tb_ReceiptMain order by ID");
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        // ReceiptDate is read only for its length; the amounts come back in ID order.
        g_statSink = g_statSink + sqlite3_column_bytes(stmt, 0);
        values.append(sqlite3_column_double(stmt, 1));
    }
    sqlite3_finalize(stmt);
    return values;
}

} // namespace

std::unique_ptr<QWidget> ProjectChartOfEveryReceipt()
{
    // No use() call is made here, so the chart reads whichever program folder was made current
    // before.
    auto view = std::make_unique<StatChartView>();
    view->resize(1200, 700);
    view->showChart(QStringLiteral("收据统计"), StatChartView::Bar,
                    Statistics::ReceiptChart(StatConditions{}));
    return view;
}

std::unique_ptr<QWidget> BareChartOfEveryReceipt(const QString& databasePath)
{
    // The BareSqlite lives only for the read, and the returned view does not refer to it.
    const BareSqlite db(databasePath);
    return bareChartView(bareAmounts(db));
}

void AddStatisticsPairs(BenchRunner& runner, const Workload& workload)
{
    // One bare connection serves every pair of this workload and stays alive as long as a lambda
    // holds the shared_ptr.
    auto db = std::make_shared<BareSqlite>(workload.databasePath());
    runner.add({QStringLiteral("receipt statistics shown, no condition (count, total, first screen)"),
                workload.name(),
                [&workload] {
                    workload.use();
                    receiptStatisticsShown();
                },
                [db] { bareRead(*db, kReceiptStatSelect); }});
    // An export reads the rows of a grid that was run when it was shown: the run (count and
    // total) is made before each timed side, untimed.
    auto shown = std::make_shared<std::unique_ptr<ReceiptStatModel>>();
    BenchPair everyRow{QStringLiteral("receipt statistics, every row's texts (what an export reads)"),
                       workload.name(), [shown] { g_statSink = g_statSink + (*shown)->shownRows().size(); },
                       [db] { bareRead(*db, kReceiptStatSelect); }};
    everyRow.prepare = [&workload, shown] {
        workload.use();
        *shown = std::make_unique<ReceiptStatModel>();
        (*shown)->open(StatConditions{});
    };
    runner.add(everyRow);
    runner.add({QStringLiteral("sales statistics, no condition (5 lines a receipt)"), workload.name(),
                [&workload] {
                    workload.use();
                    g_statSink = g_statSink + Statistics::SaleList(StatConditions{}).rows.size();
                },
                [db] { bareRead(*db, kSaleStatSelect); }});
    // Beyond the chart's limit the project says so and offers the list; the bare chart draws
    // every receipt as one line series.
    runner.add({QStringLiteral("chart of every receipt shown (read, built and painted once)"),
                workload.name(),
                [&workload] {
                    workload.use();
                    projectChart(Statistics::ReceiptChart(StatConditions{}), StatChartView::Bar);
                },
                [db] { bareChart(bareAmounts(*db)); }});
}

void AddExportPairs(BenchRunner& runner, const Workload& workload)
{
    workload.use();
    // The sheet is built once, untimed, from this workload's full receipt list. Both sides then
    // write the same cells, the project's to project.xlsx and the bare side's to bare.xlsx in the
    // program folder.
    auto sheet = std::make_shared<StatSheet>(receiptSheet(Statistics::ReceiptList(StatConditions{})));
    const QString project = QDir(workload.programFolder()).filePath(QStringLiteral("project.xlsx"));
    const QByteArray bare =
        QDir(workload.programFolder()).filePath(QStringLiteral("bare.xlsx")).toLocal8Bit();
    runner.add({QStringLiteral("xlsx export of the receipt statistics"), workload.name(),
                [sheet, project] {
                    if (!ExportXlsx(*sheet, project))
                        qFatal("the project's export failed");
                },
                [sheet, bare] { bareXlsx(*sheet, bare); }});
    static bool chartAdded = false; // the chart does not depend on the workload: measured once
    if (!chartAdded) {
        chartAdded = true;
        // The project's chart and the bare values come from the same points, with rows set to the
        // point count.
        auto points = std::make_shared<StatChart>();
        points->points = chartPoints();
        points->rows = points->points.size();
        auto values = std::make_shared<QList<double>>();
        for (const StatPoint& p : points->points)
            values->append(p.value);
        runner.add({QStringLiteral("chart of 10 000 points shown, bars (built and painted once)"),
                    QStringLiteral("10 000 points"), [points] { projectChart(*points, StatChartView::Bar); },
                    [values] { bareChart(*values); }});
        runner.add({QStringLiteral("chart of 10 000 points shown, line (built and painted once)"),
                    QStringLiteral("10 000 points"), [points] { projectChart(*points, StatChartView::Line); },
                    [values] { bareChart(*values); }});
    }
}
