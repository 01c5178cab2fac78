#pragma once

#include "core/report/ReportModel.h"
#include "core/report/TextFit.h"

#include <QList>
#include <QRectF>
#include <QString>

namespace report {

/// A band as it was placed on a page.
struct PlacedBand
{
    BandKind kind = BandKind::MasterData;
    QString name;
    QRectF rect;  ///< mm from the page's top left corner
    int row = -1; ///< the data row a master band printed (from 0); -1 for other bands and empty rows
};

/// An object as it prints: its final text and its place on the page.
struct PlacedObject
{
    ReportObject object; ///< text evaluated; rect in mm from the page's top left corner
    int bandIndex = -1;  ///< index into PreparedPage::bands
    FittedText fitted;   ///< texts only: the size and lines they print with
};

struct PreparedPage
{
    QList<PlacedBand> bands;
    QList<PlacedObject> objects;

    /// The bands of one kind on this page, in order.
    QList<PlacedBand> bandsOf(BandKind kind) const;
    /// The placed object of that name on the given band, or nullptr.
    const PlacedObject* object(int bandIndex, const QString& name) const;
};

/// Pages of positioned items, ready to be painted on any device. Testable without pixels.
struct PreparedReport
{
    double pageWidth = 210;  ///< mm
    double pageHeight = 297; ///< mm
    QList<PreparedPage> pages;
    int documentCount = 1; ///< how many separately prepared documents (receipts) the pages hold

    /// Puts another document's pages after these (one print job of several receipts).
    void append(const PreparedReport& other);
    /// Text objects that still do not fit their box, over all pages.
    int overflowCount() const;
    /// A copy with every object moved by `offsetMm` (a printer's calibration).
    PreparedReport shifted(const QPointF& offsetMm) const;
};

} // namespace report
