#pragma once

#include "core/report/PreparedReport.h"
#include "core/report/PrintQueue.h"

#include <QString>
#include <functional>

class QPrinter;
class QWidget;

namespace report {

/// How the preview saves a signed PDF: `write` makes the signed PDF at the chosen path and answers
/// false with the reason; with it the preview shows a "签名" check box beside "保存为PDF", ticked at
/// first as `signAtFirst` says. An unsigned PDF is written from the previewed pages as before.
struct PdfSaving
{
    std::function<bool(const QString& path, bool sign, QString* error)> write;
    bool signAtFirst = false;
};

/// Where prepared reports go: the preview window, the printer and PDF files.
/// A report holding several receipts asks once, with their count, before it prints or saves;
/// a report with texts that still do not fit their boxes asks once before it prints.
class ReportOutput
{
public:
    /// Gives the printer the report's paper size, portrait, without margins (the report keeps its own).
    static void setupPrinter(QPrinter& printer, const PreparedReport& report);

    /// Shows the preview window (zoom, page navigation, printing, and a button that saves a PDF),
    /// modally through the ModalRunner. Texts that do not fit their boxes are outlined in red.
    /// `pdfPath` is the file the PDF button proposes (folder and name); empty for "收据.pdf".
    static void preview(QWidget* parent, const PreparedReport& report, const QString& pdfPath = QString(),
                        const PdfSaving& saving = {});

    /// Asks for printer and copies in the print dialog and prints; false when cancelled or empty, or
    /// when the printer's queue did not take the job (the reason is shown).
    static bool print(const PreparedReport& report);

    /// Prints on a printer already chosen in the print dialog: a printer's queue gets one job, moved
    /// by that printer's calibration unless `calibrated` is off; a PDF file chosen there is written
    /// whole and never moved. The answer holds the queue's job number or why nothing was printed.
    static PrintSubmission printOn(QPrinter& printer, const PreparedReport& report, bool calibrated = true);

    /// Asks for a file name and writes the report to it as PDF; false when cancelled or failed.
    /// A report without pages is refused with a message before any file is asked for.
    static bool savePdf(const PreparedReport& report, const QString& pdfPath = QString());
    /// The same, signed through `saving` when `sign` is on.
    static bool savePdf(const PreparedReport& report, const QString& pdfPath, const PdfSaving& saving,
                        bool sign);
};

} // namespace report
