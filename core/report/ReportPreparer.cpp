#include "core/report/ReportPreparer.h"

#include "core/report/ReportExpression.h"

#include <QHash>

namespace report {

namespace {

constexpr double kEpsilon = 1e-6;

/// One printing of a band: its objects with their texts evaluated and fitted, positions still
/// relative to the band, and the height it takes (more than the band's own when its rows grow).
struct BandInstance
{
    const ReportBand* band = nullptr;
    double height = 0;
    QList<PlacedObject> objects;
};

/// The fits of texts by what decides them: the same title, heading, label or empty cell prints on
/// every page, row and receipt of a batch, and is measured once. One cache per thread (the
/// measuring fonts belong to the thread that made them); past kMaxFits it starts over rather than
/// grow, so a batch of any length keeps its memory.
class FitCache
{
public:
    const FittedText& fit(const ReportObject& o)
    {
        Key key{o.text,         o.format,        o.fontFamily, o.fontSize, o.bold,    o.underline,
                o.rect.width(), o.rect.height(), o.rotation,   int(o.fit), o.wordWrap};
        auto found = m_fits.constFind(key);
        if (found == m_fits.cend()) {
            if (m_fits.size() >= kMaxFits)
                m_fits.clear();
            found = m_fits.insert(std::move(key), fitText(o));
        }
        return *found;
    }

private:
    static constexpr qsizetype kMaxFits = 4096;

    struct Key
    {
        QString text;
        QString format;
        QString fontFamily;
        double fontSize;
        bool bold;
        bool underline;
        double width;
        double height;
        int rotation;
        int fit;
        bool wordWrap;

        bool operator==(const Key&) const = default;
        friend size_t qHash(const Key& k, size_t seed)
        {
            return qHashMulti(seed, k.text, k.format, k.fontFamily, k.fontSize, k.bold, k.underline, k.width,
                              k.height, k.rotation, k.fit, k.wordWrap);
        }
    };
    QHash<Key, FittedText> m_fits;
};

BandInstance evaluateBand(const ReportBand& band, const ReportData& data, FitCache& fits)
{
    BandInstance instance;
    instance.band = &band;
    instance.height = band.height;
    instance.objects.reserve(band.objects.size());
    for (const ReportObject& o : band.objects) {
        PlacedObject item{o, -1, {}};
        if (o.kind == ObjectKind::Text) {
            item.object.text = evaluateText(o.text, o.format, data);
            item.fitted = fits.fit(item.object);
        } else if (o.kind == ObjectKind::QrCode) {
            item.object.text = evaluateText(o.text, QString(), data);
        }
        instance.objects.append(std::move(item));
    }
    if (!band.canGrow)
        return instance;

    // A growing row takes the height its texts need; what reached the row's bottom grows with it,
    // so that frames and rules stay closed.
    for (const PlacedObject& item : std::as_const(instance.objects))
        if (item.object.kind == ObjectKind::Text && !item.fitted.fits && item.object.rotation == 0)
            instance.height =
                qMax(instance.height, item.object.rect.top() + item.fitted.height + 2 * kTextPaddingY + 0.01);
    const double growth = instance.height - band.height;
    if (growth <= kEpsilon)
        return instance;
    for (PlacedObject& item : instance.objects) {
        QRectF& r = item.object.rect;
        if (qMax(r.top(), r.bottom()) < band.height - kEpsilon)
            continue;
        if (r.bottom() >= r.top())
            r.setBottom(r.bottom() + growth);
        else
            r.setTop(r.top() + growth);
        if (item.object.kind == ObjectKind::Text)
            item.fitted = fits.fit(item.object);
    }
    return instance;
}

/// Walks the bands down the pages; one instance per preparation.
class PageBuilder
{
public:
    PageBuilder(const Report& report, ReportData& data, FitCache& fits, PreparedReport& out)
        : m_report(report), m_data(data), m_fits(fits), m_out(out)
    {
        const ReportBand* footer = report.band(BandKind::PageFooter);
        m_bottom = report.page.topMargin + report.page.printableHeight() - (footer ? footer->height : 0);
    }

    /// Opens a page; the first one starts with the report title (every page when the title
    /// repeats), above the page header.
    void newPage()
    {
        closePage();
        m_out.pages.append(PreparedPage());
        m_y = m_report.page.topMargin;
        if (const ReportBand* title = m_report.band(BandKind::ReportTitle))
            if (m_out.pages.size() == 1 || title->repeatOnEveryPage)
                place(evaluateBand(*title, m_data, m_fits), -1);
        if (const ReportBand* header = m_report.band(BandKind::PageHeader))
            place(evaluateBand(*header, m_data, m_fits), -1);
    }

    /// Places the band where the last one ended; a band that does not fit opens a new page first
    /// (unless the page is still empty, where it could never fit better). `keepBelow` mm more
    /// must fit under it (the footer kept with the last row).
    void placeFlowing(BandInstance band, int row, double keepBelow = 0)
    {
        if (!fits(band.height + keepBelow) && !pageIsFresh())
            newPage();
        place(std::move(band), row);
    }

    bool fits(double height) const { return m_y + height <= m_bottom + kEpsilon; }

    void finish() { closePage(); }

private:
    bool pageIsFresh() const
    {
        const PreparedPage& page = m_out.pages.last();
        for (const PlacedBand& b : page.bands)
            if (b.kind != BandKind::PageHeader &&
                !(b.kind == BandKind::ReportTitle && m_out.pages.size() > 1))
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
            place(evaluateBand(*footer, m_data, m_fits), -1);
        }
    }

    /// The band's objects move onto the page.
    void place(BandInstance band, int row)
    {
        PreparedPage& page = m_out.pages.last();
        const double left = m_report.page.leftMargin;
        page.bands.append(PlacedBand{band.band->kind, band.band->name,
                                     QRectF(left, m_y, m_report.page.printableWidth(), band.height), row});
        const int bandIndex = int(page.bands.size() - 1);
        for (PlacedObject& item : band.objects) {
            item.bandIndex = bandIndex;
            item.object.rect.translate(left, m_y);
            page.objects.append(std::move(item));
        }
        m_y += band.height;
    }

    const Report& m_report;
    ReportData& m_data;
    FitCache& m_fits;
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

    thread_local FitCache fits;
    PageBuilder pages(report, data, fits, out);
    pages.newPage();
    const ReportBand* footer = report.band(BandKind::Footer);

    if (const ReportBand* master = report.band(BandKind::MasterData)) {
        const ReportDataSource* source = data.find(master->dataSource);
        const int rows = source ? source->rowCount() : 0;
        const int perPage = master->rowsPerPage;
        const ReportBand* child = report.band(BandKind::Child);
        const bool filling = master->fillEmptyRows && perPage > 0 && child != nullptr;
        for (int row = 0; row < rows; ++row) {
            if (perPage > 0 && row > 0 && row % perPage == 0)
                pages.newPage();
            data.setCurrentRow(master->dataSource, row);
            // The footer never starts a page alone: the last row goes over with it.
            const bool keepWithFooter = row == rows - 1 && footer && footer->keepTogether && !filling;
            pages.placeFlowing(evaluateBand(*master, data, fits), row, keepWithFooter ? footer->height : 0);
        }
        if (filling) {
            const int onLastPage = rows % perPage;
            const int empty = rows == 0 ? perPage : (onLastPage == 0 ? 0 : perPage - onLastPage);
            // Empty rows show no line's values: the source has no current row while they print.
            data.setCurrentRow(master->dataSource, -1);
            for (int i = 0; i < empty; ++i)
                pages.placeFlowing(evaluateBand(*child, data, fits), -1);
        }
        // Line fields in the footer read the last line.
        data.setCurrentRow(master->dataSource, rows - 1);
    }

    if (footer)
        pages.placeFlowing(evaluateBand(*footer, data, fits), -1);
    pages.finish();
    return out;
}

} // namespace report
