#pragma once

#include "core/report/PreparedReport.h"
#include "core/report/PrintQueue.h"

#include <QString>

class QPrinter;
class QWidget;

namespace report {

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
    static void preview(QWidget* parent, const PreparedReport& report, const QString& pdfPath = QString());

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
};

} // namespace report
