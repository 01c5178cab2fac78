#pragma once

#include "core/report/PreparedReport.h"

#include <QByteArray>
#include <QString>
#include <functional>

class QFile;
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
    /// The file is written whole or not at all: the document is made and checked first, then goes
    /// to a temporary file beside the target that is read back and renamed over it, so a full disk
    /// leaves an older file of that name as it was. Devices and system files are refused.
    /// On failure returns false with a message naming the file and the reason.
    static bool writePdf(const PreparedReport& report, const QString& path, QString* error);

    /// Gives the next document of a PDF in `next`; false when there are no more, or when one could
    /// not be made, which `why` then tells.
    using NextDocument = std::function<bool(PreparedReport* next, QString* why)>;
    /// Writes the documents `next` gives, one after the other, to one PDF file: each document's
    /// pages are written as they are painted and then let go, so memory does not grow with the
    /// number of documents. Safe as writePdf: a temporary file beside the target, checked, then
    /// renamed over it. Every page gets the page size of its document. On failure returns false
    /// with a message naming the file and the reason, and the target is left as it was; `pages`
    /// (if given) receives the number of pages written. `finish` (if given) runs on the whole
    /// temporary file; its failure leaves the target as it was too.
    /// Finishes the written PDF in its temporary file (open for reading and writing) before it is
    /// checked and takes the target's place, e.g. signs it; false with the reason stops the writing.
    using FinishPdf = std::function<bool(QFile& file, QString* why)>;
    static bool writePdfDocuments(const QString& path, const NextDocument& next, QString* error,
                                  int* pages = nullptr, const FinishPdf& finish = {});

    /// Why a PDF may not be written to `path` (a missing folder, a device, a folder, a file of
    /// /proc, /sys or /dev); empty when it may.
    static QString pdfTargetFault(const QString& path);
    /// The PDF document of the pages; empty when the writer failed.
    static QByteArray pdfBytes(const PreparedReport& report);
    /// Whether the bytes are a PDF its writer finished: the header, the cross-reference and the trailer.
    static bool isWholePdf(const QByteArray& bytes);
};

} // namespace report
