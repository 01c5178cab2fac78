#include "core/report/ReportPreparer.h"

#include "core/report/ReportExpression.h"

namespace report {

namespace {

/// Walks the bands down the pages; one instance per preparation.
class PageBuilder
{
public:
    PageBuilder(const Report& report, ReportData& data, PreparedReport& out)
        : m_report(report), m_data(data), m_out(out)
    {
        const ReportBand* footer = report.band(BandKind::PageFooter);
        m_bottom = report.page.topMargin + report.page.printableHeight() - (footer ? footer->height : 0);
    }

    /// Opens a page; the first one starts with the report title, above the page header.
    void newPage()
    {
        closePage();
        m_out.pages.append(PreparedPage());
        m_y = m_report.page.topMargin;
        if (m_out.pages.size() == 1)
            if (const ReportBand* title = m_report.band(BandKind::ReportTitle))
                place(*title, -1);
        if (const ReportBand* header = m_report.band(BandKind::PageHeader))
            place(*header, -1);
    }

    /// Places the band where the last one ended; a band that does not fit opens a new page first
    /// (unless the page is still empty, where it could never fit better).
    void placeFlowing(const ReportBand& band, int row)
    {
        if (m_y + band.height > m_bottom + 1e-6 && !pageIsFresh())
            newPage();
        place(band, row);
    }

    void finish() { closePage(); }

private:
    bool pageIsFresh() const
    {
        const PreparedPage& page = m_out.pages.last();
        for (const PlacedBand& b : page.bands)
            if (b.kind != BandKind::PageHeader)
                return false;
        return true;
    }

    void closePage()
    {
        if (m_out.pages.isEmpty() || m_closed == m_out.pages.size())
            return;
        m_closed = int(m_out.pages.size());
        if (const ReportBand* footer = m_report.band(BandKind::PageFooter)) {
            m_y = m_bottom;
            place(*footer, -1);
        }
    }

    void place(const ReportBand& band, int row)
    {
        PreparedPage& page = m_out.pages.last();
        const double left = m_report.page.leftMargin;
        PlacedBand placed{band.kind, band.name,
                          QRectF(left, m_y, m_report.page.printableWidth(), band.height), row};
        page.bands.append(placed);
        const int bandIndex = int(page.bands.size() - 1);
        for (const ReportObject& o : band.objects) {
            PlacedObject item{o, bandIndex};
            item.object.rect.translate(left, m_y);
            if (o.kind == ObjectKind::Text)
                item.object.text = evaluateText(o.text, o.format, m_data);
            page.objects.append(item);
        }
        m_y += band.height;
    }

    const Report& m_report;
    ReportData& m_data;
    PreparedReport& m_out;
    double m_y = 0;
    double m_bottom = 0;
    int m_closed = 0;
};

} // namespace

PreparedReport prepareReport(const Report& report, ReportData data)
{
    PreparedReport out;
    out.pageWidth = report.page.width;
    out.pageHeight = report.page.height;
    if (report.isEmpty())
        return out;

    PageBuilder pages(report, data, out);
    pages.newPage();

    if (const ReportBand* master = report.band(BandKind::MasterData)) {
        const ReportDataSource* source = data.find(master->dataSource);
        const int rows = source ? source->rowCount() : 0;
        const int perPage = master->rowsPerPage;
        for (int row = 0; row < rows; ++row) {
            if (perPage > 0 && row > 0 && row % perPage == 0)
                pages.newPage();
            data.setCurrentRow(master->dataSource, row);
            pages.placeFlowing(*master, row);
        }
        const ReportBand* child = report.band(BandKind::Child);
        if (master->fillEmptyRows && perPage > 0 && child != nullptr) {
            const int onLastPage = rows % perPage;
            const int empty = rows == 0 ? perPage : (onLastPage == 0 ? 0 : perPage - onLastPage);
            // Empty rows show no line's values: the source has no current row while they print.
            data.setCurrentRow(master->dataSource, -1);
            for (int i = 0; i < empty; ++i)
                pages.placeFlowing(*child, -1);
        }
        // Line fields in the footer read the last line.
        data.setCurrentRow(master->dataSource, rows - 1);
    }

    if (const ReportBand* footer = report.band(BandKind::Footer))
        pages.placeFlowing(*footer, -1);
    pages.finish();
    return out;
}

} // namespace report
