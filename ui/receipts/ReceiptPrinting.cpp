#include "ui/receipts/ReceiptPrinting.h"

#include "core/common/Dialogs.h"
#include "core/receipts/ReceiptPdfName.h"
#include "core/receipts/ReceiptReport.h"
#include "core/settings/AppPaths.h"
#include "core/settings/IniHelper.h"
#include "ui/receipts/SearchFileHelper.h"
#include "ui/report/ReportOutput.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <algorithm>

namespace {

const QString kTemplateExtension = QStringLiteral(".fr3");
const QString kSection = QStringLiteral("Main");
const QString kKeyTemplateIndex = QStringLiteral("ReceiptTemplateIndex");
const QString kKeyTemplateName = QStringLiteral("ReceiptTemplateName");

} // namespace

void FillTemplateCombo(QComboBox* box)
{
    SearchFilesToCombo(AppPaths::templateFolder(), box, true, kTemplateExtension);
    if (box->count() > 0)
        box->setCurrentIndex(0);
}

QStringList TemplateNames()
{
    return ListFolderFiles(AppPaths::templateFolder(), true, kTemplateExtension);
}

void FillTemplateGrid(QStandardItemModel* grid)
{
    SearchFilesToGrid(AppPaths::templateFolder(), grid, true, kTemplateExtension);
}

QString ReceiptPdfPath(const QString& receiptNO)
{
    return QDir(AppPaths::saveFolder()).filePath(ReceiptPdfFileName(receiptNO));
}

void RestoreTemplateChoice(QComboBox* box)
{
    // The name wins while its file exists: a template added to the folder shifts the indexes.
    // A remembered name is only ever a file name inside the template folder.
    const QString name = ReadIniString(kSection, kKeyTemplateName, QString());
    const int byName = TemplateNameFault(name).isEmpty() ? box->findText(name, Qt::MatchExactly) : -1;
    if (byName >= 0 && QFileInfo::exists(TemplateFilePath(name))) {
        box->setCurrentIndex(byName);
        return;
    }
    box->setCurrentIndex(ReadIniInteger(kSection, kKeyTemplateIndex, 0));
}

void RememberTemplateChoice(const QComboBox* box, int index)
{
    WriteIniInteger(kSection, kKeyTemplateIndex, index);
    WriteIniString(kSection, kKeyTemplateName, box->itemText(index));
}

QStringList SelectedReceiptNumbers(const QAbstractItemView* list, int column)
{
    QModelIndexList rows =
        list->selectionModel() ? list->selectionModel()->selectedRows(column) : QModelIndexList();
    if (rows.isEmpty() && list->currentIndex().isValid())
        rows.append(list->currentIndex().siblingAtColumn(column));
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList numbers;
    for (const QModelIndex& index : std::as_const(rows))
        numbers.append(index.data().toString());
    return numbers;
}

namespace {

/// The name a PDF of the receipts is proposed under: the number of a single receipt, or the
/// first and the last number of several ("000012-000015").
QString BatchFileStem(const QStringList& receiptNOs)
{
    if (receiptNOs.size() <= 1)
        return receiptNOs.value(0);
    return receiptNOs.first() + QLatin1Char('-') + receiptNOs.last();
}

} // namespace

void PrintReceipt(QWidget* parent, const QString& templateName, const QString& receiptNO, bool preview)
{
    PrintReceipts(parent, templateName, {receiptNO}, preview);
}

void PrintReceipts(QWidget* parent, const QString& templateName, const QStringList& receiptNOs, bool preview)
{
    const ReceiptReport receipt = PrepareReceiptsReport(templateName, receiptNOs);
    if (!receipt.ok()) {
        ShowError(receipt.error);
        return;
    }
    // A signed PDF is written afresh from the stored receipts, so that it carries the mark and
    // the codes its signature covers.
    report::PdfSaving saving;
    saving.signAtFirst = SignSavedPdfs();
    saving.write = [templateName, receiptNOs](const QString& path, bool sign, QString* error) {
        return WriteReceiptsPdf(templateName, receiptNOs, path, error, nullptr, nullptr, sign);
    };
    if (preview)
        report::ReportOutput::preview(parent, receipt.prepared, ReceiptPdfPath(BatchFileStem(receiptNOs)),
                                      saving);
    else
        report::ReportOutput::print(receipt.prepared);
}
