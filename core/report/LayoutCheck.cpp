/*
 * Checks a report layout in a fixed order and returns the first fault as a message; later checks
 * are skipped. The order is: margins, then printable width and height, then whether each band fits
 * on a page together with the bands every page repeats, then whether the master band's rows per
 * page fit below the title. Millimetre values in the messages are shown with one decimal. An empty
 * result means no check failed.
 */
#include "core/report/LayoutCheck.h"

namespace report {

namespace {

// A tolerance, so that floating-point error in an exact fit is not refused.
constexpr double kEpsilon = 1e-6;

QString mm(double value)
{
    return QString::number(value, 'f', 1);
}

QString nameOf(const ReportBand& band)
{
    return band.name.isEmpty() ? QStringLiteral("“%1”带区").arg(bandCaption(band.kind))
                               : QStringLiteral("“%1”带区“%2”").arg(bandCaption(band.kind), band.name);
}

double heightOf(const Report& report, BandKind kind)
{
    const ReportBand* band = report.band(kind);
    // A band that is missing counts as 0 mm.
    return band ? band->height : 0;
}

} // namespace

QString layoutFault(const Report& report)
{
    const ReportPage& page = report.page;
    if (page.leftMargin < 0 || page.rightMargin < 0 || page.topMargin < 0 || page.bottomMargin < 0)
        return QStringLiteral("页边距不能是负数（左 %1、上 %2、右 %3、下 %4 毫米）。")
            .arg(mm(page.leftMargin), mm(page.topMargin), mm(page.rightMargin), mm(page.bottomMargin));
    if (page.printableWidth() <= kEpsilon)
        return QStringLiteral("左右边距之和（%1 + %2 毫米）不小于纸张宽度 %3 毫米，页面上没有可打印的地方。")
            .arg(mm(page.leftMargin), mm(page.rightMargin), mm(page.width));
    if (page.printableHeight() <= kEpsilon)
        return QStringLiteral("上下边距之和（%1 + %2 毫米）不小于纸张高度 %3 毫米，页面上没有可打印的地方。")
            .arg(mm(page.topMargin), mm(page.bottomMargin), mm(page.height));

    const double printable = page.printableHeight();
    // What every page holds besides the band itself.
    const double everyPage = heightOf(report, BandKind::PageHeader) + heightOf(report, BandKind::PageFooter);
    const ReportBand* title = report.band(BandKind::ReportTitle);
    // A title that is not repeated appears only on the first page, so only a repeated title adds
    // to what other bands must share a page with.
    const double repeatedTitle = title && title->repeatOnEveryPage ? title->height : 0;
    for (const ReportBand& band : report.bands) {
        if (band.height < 0)
            return QStringLiteral("%1的高度不能是负数（%2 毫米）。").arg(nameOf(band), mm(band.height));
        double needed = band.height;
        // The page header and footer are already part of everyPage, so their own heights are not
        // counted twice. The title adds everyPage to its own height but not the repeated title a
        // second time. Example: printable 250 mm, header 20, footer 10, repeated title 30, detail
        // 195 gives 195 + 30 + 30 = 255 > 250, so the detail band is refused.
        if (band.kind == BandKind::PageHeader || band.kind == BandKind::PageFooter)
            needed = everyPage + repeatedTitle;
        else if (band.kind != BandKind::ReportTitle)
            needed += everyPage + repeatedTitle;
        else
            needed += everyPage;
        if (needed > printable + kEpsilon)
            return QStringLiteral("%1（高 %2 毫米）放不进页面：连同页眉、页脚共需 %3 毫米，"
                                  "而纸张高 %4 毫米、上下边距 %5 + %6 毫米后只有 %7 毫米。")
                .arg(nameOf(band), mm(band.height), mm(needed), mm(page.height), mm(page.topMargin),
                     mm(page.bottomMargin), mm(printable));
    }

    const ReportBand* master = report.band(BandKind::MasterData);
    // A rowsPerPage of zero or less means no fixed count, and the check is skipped.
    if (master && master->rowsPerPage > 0) {
        // The first page holds the title and every page the header and footer, and then N rows.
        const double rows = master->rowsPerPage * master->height;
        // The title counts here whether it repeats or not, because the first page carries it.
        // Example: 20 rows × 8 mm = 160, plus header 15, footer 10 and title 25 gives 210 mm
        // needed.
        const double above = everyPage + (title ? title->height : 0);
        if (rows + above > printable + kEpsilon)
            return QStringLiteral(
                       "%1的每页行数 %2 行（每行 %3 毫米，共 %4 毫米）放不进页面：连同标题、页眉和页脚"
                       "共需 %5 毫米，页面可打印的高度只有 %6 毫米。")
                .arg(nameOf(*master))
                .arg(master->rowsPerPage)
                .arg(mm(master->height), mm(rows), mm(rows + above), mm(printable));
    }
    return {};
}

} // namespace report
