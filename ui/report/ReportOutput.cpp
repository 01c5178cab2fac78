#include "ui/report/ReportOutput.h"

#include "core/common/Dialogs.h"
#include "core/report/ReportPainter.h"

#include <QAction>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>

namespace report {

namespace {

const QString kSavePdfCaption = QStringLiteral("保存为PDF");

/// The preview's own print button would open the toolkit's print dialog directly; ours goes
/// through the program's dialogs like every other print.
void routePrintThroughDialogs(QPrintPreviewDialog& dialog, QToolBar* toolbar, const PreparedReport& report)
{
    for (QAction* action : toolbar->actions()) {
        // The receipt keeps its template's paper: no page setup or turning of the page from the preview.
        if (action->text() == QPrintPreviewDialog::tr("Page setup") ||
            action->text() == QPrintPreviewDialog::tr("Portrait") ||
            action->text() == QPrintPreviewDialog::tr("Landscape"))
            action->setVisible(false);
        if (action->text() == QPrintPreviewDialog::tr("Print")) {
            action->disconnect();
            QObject::connect(action, &QAction::triggered, &dialog, [&dialog, report] {
                if (ReportOutput::print(report))
                    dialog.accept();
            });
        }
    }
}

} // namespace

void ReportOutput::setupPrinter(QPrinter& printer, const PreparedReport& report)
{
    printer.setFullPage(true);
    printer.setPageLayout(
        QPageLayout(QPageSize(QSizeF(report.pageWidth, report.pageHeight), QPageSize::Millimeter),
                    QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
}

void ReportOutput::preview(QWidget* parent, const PreparedReport& report, const QString& pdfPath)
{
    QPrinter printer(QPrinter::HighResolution);
    setupPrinter(printer, report);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("dlgReportPreview"));
    dialog.setWindowTitle(QStringLiteral("预览收据"));
    dialog.resize(1000, 720);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&report](QPrinter* target) { ReportPainter::paintReport(report, target); });
    if (QToolBar* toolbar = dialog.findChild<QToolBar*>()) {
        routePrintThroughDialogs(dialog, toolbar, report);
        toolbar->addSeparator();
        QAction* save = toolbar->addAction(kSavePdfCaption);
        save->setObjectName(QStringLiteral("actSavePdf"));
        save->setToolTip(QStringLiteral("把预览的收据保存为 PDF 文件"));
        QObject::connect(save, &QAction::triggered, &dialog, [report, pdfPath] { savePdf(report, pdfPath); });
    }
    dialog.exec();
}

bool ReportOutput::print(const PreparedReport& report)
{
    if (report.pages.isEmpty())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    setupPrinter(printer, report);
    if (!Dialogs::current().print(&printer))
        return false;
    // The dialog may have changed the paper; the receipt keeps the template's size.
    setupPrinter(printer, report);
    ReportPainter::paintReport(report, &printer);
    return true;
}

bool ReportOutput::savePdf(const PreparedReport& report, const QString& pdfPath)
{
    Dialogs::FileRequest request;
    request.title = QStringLiteral("保存为 PDF 文件");
    request.filter = QStringLiteral("PDF 文件 (*.pdf)");
    request.defaultSuffix = QStringLiteral("pdf");
    request.fileName = QStringLiteral("收据.pdf");
    if (!pdfPath.isEmpty()) {
        request.folder = QFileInfo(pdfPath).absolutePath();
        request.fileName = QFileInfo(pdfPath).fileName();
    }
    const QString path = Dialogs::current().saveFile(request);
    if (path.isEmpty())
        return false;
    QString error;
    if (!ReportPainter::writePdf(report, path, &error)) {
        ShowError(error);
        return false;
    }
    ShowDone(QStringLiteral("已保存为 PDF 文件：%1").arg(path));
    return true;
}

} // namespace report
