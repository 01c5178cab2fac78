#pragma once

#include "core/report/PreparedReport.h"

#include <QString>

class QPagedPaintDevice;
class QPainter;

namespace report {

/// Paints prepared pages. Lengths are millimetres in the report and device pixels on the painter:
/// `pixelsPerMm` tells how many device pixels make one millimetre.
class ReportPainter
{
public:
    /// Paints one page with its top left corner at the painter's origin. With `markOverflow` a text
    /// that still does not fit its box is outlined in red (the preview does so; paper never).
    static void paintPage(QPainter& painter, const PreparedPage& page, double pixelsPerMm,
                          bool markOverflow = false);
    /// Paints one object (used by the designer too); a text prints as `fitted` says, or is fitted here.
    static void paintObject(QPainter& painter, const ReportObject& object, double pixelsPerMm,
                            const FittedText* fitted = nullptr);

    /// Paints every page on the device, one device page each. The device's page size must already
    /// be the report's; the painter works on the full page.
    static void paintReport(const PreparedReport& report, QPagedPaintDevice* device,
                            bool markOverflow = false);

    /// Writes the pages to a PDF file of the report's page size. A report without pages is refused.
    /// On failure returns false with a message naming the file.
    static bool writePdf(const PreparedReport& report, const QString& path, QString* error);
};

} // namespace report
