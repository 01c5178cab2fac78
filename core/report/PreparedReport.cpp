/*
 * Filters, looks up, joins, counts and moves prepared pages. The lookups and overflowCount only
 * read. shifted works on a copy, and append is the one call that changes the report it is called
 * on.
 */
#include "core/report/PreparedReport.h"

namespace report {

QList<PlacedBand> PreparedPage::bandsOf(BandKind kind) const
{
    QList<PlacedBand> list;
    for (const PlacedBand& b : bands)
        if (b.kind == kind)
            list.append(b);
    return list;
}

const PlacedObject* PreparedPage::object(int bandIndex, const QString& name) const
{
    // The first match wins. The pointer points into this page's list and is valid only while that
    // list is not changed.
    for (const PlacedObject& o : objects)
        if (o.bandIndex == bandIndex && o.object.name == name)
            return &o;
    return nullptr;
}

void PreparedReport::append(const PreparedReport& other)
{
    // An empty report takes the other's page size and drops its default documentCount of 1. So
    // appending a 1-document report to a fresh one gives 1, not 2.
    if (pages.isEmpty()) {
        pageWidth = other.pageWidth;
        pageHeight = other.pageHeight;
        documentCount = 0;
    }
    pages += other.pages;
    documentCount += other.documentCount;
}

int PreparedReport::overflowCount() const
{
    int count = 0;
    for (const PreparedPage& page : pages)
        for (const PlacedObject& o : page.objects)
            if (o.object.kind == ObjectKind::Text && !o.fitted.fits)
                ++count;
    return count;
}

PreparedReport PreparedReport::shifted(const QPointF& offsetMm) const
{
    PreparedReport moved = *this;
    // Bands and objects move by the same amount, so every object keeps its place within its band.
    for (PreparedPage& page : moved.pages) {
        for (PlacedBand& band : page.bands)
            band.rect.translate(offsetMm);
        for (PlacedObject& o : page.objects)
            o.object.rect.translate(offsetMm);
    }
    return moved;
}

} // namespace report
