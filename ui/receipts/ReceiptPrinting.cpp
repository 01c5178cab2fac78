#include "ui/receipts/ReceiptPrinting.h"

#include "core/common/AppPaths.h"
#include "core/common/Dialogs.h"
#include "core/receipts/ReceiptPdfName.h"
#include "core/receipts/ReceiptReport.h"
#include "ui/receipts/SearchFileHelper.h"
#include "ui/report/ReportOutput.h"

#include <QComboBox>
#include <QDir>
#include <QStandardPaths>

namespace {

const QString kTemplateExtension = QStringLiteral(".fr3");

} // namespace

void FillTemplateCombo(QComboBox* box)
{
    SearchFilesToCombo(AppPaths::templateFolder(), box, true, kTemplateExtension);
    if (box->count() > 0)
        box->setCurrentIndex(0);
}

void FillTemplateGrid(QStandardItemModel* grid)
{
    SearchFilesToGrid(AppPaths::templateFolder(), grid, true, kTemplateExtension);
}

QString ReceiptPdfPath(const QString& receiptNO)
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        .filePath(ReceiptPdfFileName(receiptNO));
}

void PrintReceipt(QWidget* parent, const QString& templateName, const QString& receiptNO, bool preview)
{
    const ReceiptReport receipt = PrepareReceiptReport(templateName, receiptNO);
    if (!receipt.ok()) {
        ShowError(receipt.error);
        return;
    }
    if (preview)
        report::ReportOutput::preview(parent, receipt.prepared, ReceiptPdfPath(receiptNO));
    else
        report::ReportOutput::print(receipt.prepared);
}
