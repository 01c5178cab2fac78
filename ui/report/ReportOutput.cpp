/*
 * Sends a prepared report to the screen, a printer or a PDF file. preview() sets a high-resolution
 * printer to the report's paper and paints every page through ReportPainter, with overflowing
 * texts outlined. It hides the preview's page-setup and orientation actions that it finds by
 * caption, routes its Print action to print(), and adds a PDF button, plus a sign check box when
 * PdfSaving::write is given. print() refuses empty reports, confirms batches and overflow, asks
 * the program's print dialog and hands over to printOn(), which writes a PDF or turns the
 * printer's settings into one PrintJob.
 */
#include "ui/report/ReportOutput.h"

#include "core/common/Dialogs.h"
#include "core/report/ReportPainter.h"
#include "core/settings/AppPaths.h"
#include "ui/common/GuardedHandler.h"
#include "ui/common/ModalRunner.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>

namespace report {

namespace {

const QString kSavePdfCaption = QStringLiteral("保存为PDF");
const QString kSignCaption = QStringLiteral("签名");

/// A job of several receipts is confirmed with their count first.
bool confirmBatch(const PreparedReport& report, const QString& what)
{
    // Zero or one receipt passes without a question; with documentCount 3 and 6 pages the question
    // names 3 receipts, 6 pages and the given action phrase, and a no stops the caller.
    if (report.documentCount <= 1)
        return true;
    return AskConfirm(QStringLiteral("选中了 %1 张收据（共 %2 页），将%3。确定吗？")
                          .arg(report.documentCount)
                          .arg(report.pages.size())
                          .arg(what));
}

/// The preview's own print button would open the toolkit's print dialog directly; ours goes
/// through the program's dialogs like every other print.
void routePrintThroughDialogs(QPrintPreviewDialog& dialog, QToolBar* toolbar, const PreparedReport& report)
{
    // Actions are matched by their translated captions in the preview dialog's own context, so an
    // action whose text differs from these is left as the toolkit made it.
    for (QAction* action : toolbar->actions()) {
        // The receipt keeps its template's paper: no page setup or turning of the page from the preview.
        if (action->text() == QPrintPreviewDialog::tr("Page setup") ||
            action->text() == QPrintPreviewDialog::tr("Portrait") ||
            action->text() == QPrintPreviewDialog::tr("Landscape"))
            action->setVisible(false);
        if (action->text() == QPrintPreviewDialog::tr("Print")) {
            // Dropping every connection removes the toolkit's own print handler, so a click runs
            // only the guarded handler below; the preview closes only when print() succeeds and
            // stays open after a cancel or refusal.
            action->disconnect();
            connectGuarded(action, &QAction::triggered, &dialog, [&dialog, report] {
                if (ReportOutput::print(report))
                    dialog.accept();
            });
        }
    }
}

} // namespace

void ReportOutput::setupPrinter(QPrinter& printer, const PreparedReport& report)
{
    // Full-page mode puts the painter's origin at the paper's corner and the zero margins leave
    // the whole sheet to the report's layout; a 210 × 148 mm report becomes a custom paper of that
    // size, given as portrait.
    printer.setFullPage(true);
    printer.setPageLayout(
        QPageLayout(QPageSize(QSizeF(report.pageWidth, report.pageHeight), QPageSize::Millimeter),
                    QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
}

void ReportOutput::preview(QWidget* parent, const PreparedReport& report, const QString& pdfPath,
                           const PdfSaving& saving)
{
    QPrinter printer(QPrinter::HighResolution);
    setupPrinter(printer, report);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("dlgReportPreview"));
    dialog.setWindowTitle(QStringLiteral("预览收据"));
    dialog.resize(1000, 720);
    // On screen, texts that still do not fit are outlined in red; paper never shows the outline.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&report](QPrinter* target) { ReportPainter::paintReport(report, target, true); });
    // The paint handler above holds report by reference while the dialog runs inside this call.
    // Without a toolbar the preview still shows, but with the toolkit's print button and no PDF
    // button.
    if (QToolBar* toolbar = dialog.findChild<QToolBar*>()) {
        routePrintThroughDialogs(dialog, toolbar, report);
        toolbar->addSeparator();
        QAction* save = toolbar->addAction(kSavePdfCaption);
        save->setObjectName(QStringLiteral("actSavePdf"));
        save->setToolTip(QStringLiteral("把预览的收据保存为 PDF 文件"));
        if (!saving.write) {
            connectGuarded(save, &QAction::triggered, &dialog,
                           [report, pdfPath] { savePdf(report, pdfPath); });
        } else {
            // A check box, so that the choice reads as one beside the button it changes.
            auto* sign = new QCheckBox(kSignCaption, toolbar);
            sign->setObjectName(QStringLiteral("chkSignPdf"));
            sign->setChecked(saving.signAtFirst);
            sign->setToolTip(
                QStringLiteral("保存的 PDF 带电子签名：任何 PDF 阅读器都能核对，改动一个字节签名即失效"));
            toolbar->addWidget(sign);
            // The box is read at the moment of the click, so the tick set last counts; the box
            // belongs to the toolbar and lives as long as the dialog.
            connectGuarded(save, &QAction::triggered, &dialog, [report, pdfPath, saving, sign] {
                savePdf(report, pdfPath, saving, sign->isChecked());
            });
        }
    }
    ModalRunner::exec(dialog);
}

// The refusals and questions come before the print dialog, so a refused job never opens it; an
// empty report returns false without any message.
bool ReportOutput::print(const PreparedReport& report)
{
    if (report.pages.isEmpty())
        return false;
    if (!confirmBatch(report, QStringLiteral("全部打印在一个打印任务中")))
        return false;
    if (const int overflow = report.overflowCount();
        overflow > 0 &&
        !AskConfirm(
            QStringLiteral("有 %1 处文字在框内放不下，打印出来会不完整（预览中以红框标出）。仍要打印吗？")
                .arg(overflow)))
        return false;
    QPrinter printer(QPrinter::HighResolution);
    setupPrinter(printer, report);
    // False here means the dialog was cancelled: nothing is sent and nothing is shown.
    if (!Dialogs::current().print(&printer))
        return false;
    const PrintSubmission sent = printOn(printer, report);
    if (!sent.ok()) {
        ShowError(sent.error);
        return false;
    }
    return true;
}

PrintSubmission ReportOutput::printOn(QPrinter& printer, const PreparedReport& report, bool calibrated)
{
    PrintSubmission sent;
    // A PDF chosen in the print dialog is written whole to its file name; copies, duplex, range
    // and calibration are not used, and sent carries only the write error, if any.
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        ReportPainter::writePdf(report, printer.outputFileName(), &sent.error);
        return sent;
    }
    PrintJob job;
    job.printer = printer.printerName();
    job.title = printer.docName().isEmpty() ? QStringLiteral("收据") : printer.docName();
    job.copies = printer.copyCount();
    job.collate = printer.collateCopies();
    // Duplex maps to the standard IPP "sides" keywords; DuplexAuto leaves sides empty.
    switch (printer.duplex()) {
    case QPrinter::DuplexNone:
        job.sides = QStringLiteral("one-sided");
        break;
    case QPrinter::DuplexLongSide:
        job.sides = QStringLiteral("two-sided-long-edge");
        break;
    case QPrinter::DuplexShortSide:
        job.sides = QStringLiteral("two-sided-short-edge");
        break;
    case QPrinter::DuplexAuto:
        break;
    }
    // A range is sent only for an explicit page range from page 1 up; a "to" below "from" is
    // raised to it, so from 3 to 0 gives "3-3" and from 2 to 5 gives "2-5".
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0)
        job.pageRanges =
            QStringLiteral("%1-%2").arg(printer.fromPage()).arg(qMax(printer.fromPage(), printer.toPage()));
    job.calibrated = calibrated;
    return SendToPrinter(report, job);
}

bool ReportOutput::savePdf(const PreparedReport& report, const QString& pdfPath)
{
    // With no PdfSaving and sign off this always takes the unsigned branch below.
    return savePdf(report, pdfPath, {}, false);
}

bool ReportOutput::savePdf(const PreparedReport& report, const QString& pdfPath, const PdfSaving& saving,
                           bool sign)
{
    if (report.pages.isEmpty()) {
        ShowTip(QStringLiteral("没有可保存的收据页面：所选模板不存在或是空的，未保存 PDF 文件。"));
        return false;
    }
    if (!confirmBatch(report, QStringLiteral("全部保存到一个 PDF 文件中")))
        return false;
    Dialogs::FileRequest request;
    request.title = QStringLiteral("保存为 PDF 文件");
    request.filter = QStringLiteral("PDF 文件 (*.pdf)");
    request.defaultSuffix = QStringLiteral("pdf");
    request.fileName = QStringLiteral("收据.pdf");
    request.folder = AppPaths::saveFolder();
    // A proposed path replaces both default folder and name: "/x/y/a.pdf" proposes folder "/x/y"
    // and name "a.pdf".
    if (!pdfPath.isEmpty()) {
        request.folder = QFileInfo(pdfPath).absolutePath();
        request.fileName = QFileInfo(pdfPath).fileName();
    }
    const QString path = Dialogs::current().saveFile(request);
    if (path.isEmpty())
        return false;
    QString error;
    // Signing needs both the tick and a write function; otherwise the report's own pages are
    // written unsigned through ReportPainter.
    const bool written = sign && saving.write ? saving.write(path, true, &error)
                                              : ReportPainter::writePdf(report, path, &error);
    if (!written) {
        ShowError(error);
        return false;
    }
    ShowDone(sign ? QStringLiteral("已保存为带电子签名的 PDF 文件：%1").arg(path)
                  : QStringLiteral("已保存为 PDF 文件：%1").arg(path));
    return true;
}

} // namespace report
