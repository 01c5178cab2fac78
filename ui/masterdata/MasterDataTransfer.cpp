/*
 * File import and export for the list windows. addButtons places the two buttons. importFile
 * checks rights, asks for a file, reads it and passes the content to a preview dialog built by the
 * caller. exportFile asks for a target and writes the sheet the caller produces. Read and write
 * failures arrive as AppError and are shown in an error box, not passed on.
 */
#include "ui/masterdata/MasterDataTransfer.h"

#include "core/common/AppError.h"
#include "core/common/Dialogs.h"
#include "core/common/ExportTarget.h"
#include "core/masterdata/ImportRights.h"
#include "core/masterdata/MasterDataExport.h"
#include "core/masterdata/SheetFile.h"
#include "ui/masterdata/TfrmImportPreview.h"

#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace MasterDataTransfer {

std::pair<QPushButton*, QPushButton*> addButtons(QGroupBox* list)
{
    auto* importButton = new QPushButton(QStringLiteral("导入…"), list);
    importButton->setObjectName(QStringLiteral("btnImportFile"));
    // Not auto-default, so a focused import or export button does not become the target of Enter
    // in the window.
    importButton->setAutoDefault(false);
    importButton->setToolTip(QStringLiteral("从 .xlsx 或 .csv 文件导入（管理员）"));
    auto* exportButton = new QPushButton(QStringLiteral("导出…"), list);
    exportButton->setObjectName(QStringLiteral("btnExportFile"));
    exportButton->setAutoDefault(false);
    exportButton->setToolTip(QStringLiteral("导出为 .xlsx 或 .csv 文件"));
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(importButton);
    row->addWidget(exportButton);
    // The row goes above the grid only when the group already has a vertical layout; otherwise the
    // buttons are created but placed in no layout.
    if (auto* layout = qobject_cast<QVBoxLayout*>(list->layout()))
        layout->insertLayout(0, row);
    return {importButton, exportButton};
}

void importFile(QWidget* window,
                const std::function<TfrmImportPreview*(SheetContent content, const QString& path)>& preview,
                const std::function<void()>& refresh)
{
    // The rights check comes before the file dialog, so a refused user is never asked for a file.
    if (!ImportRights::mayImport()) {
        ImportRights::refuse();
        return;
    }
    Dialogs::FileRequest request;
    request.title = QStringLiteral("导入");
    request.filter = QStringLiteral("电子表格 (*.xlsx *.csv);;所有文件 (*)");
    request.folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path = Dialogs::current().openFile(request);
    // A cancelled dialog or a blank path ends here, before anything is read.
    if (path.trimmed().isEmpty())
        return;
    SheetContent content;
    try {
        content = ReadSheetContent(path);
    } catch (const AppError& e) {
        ShowError(e.message());
        return;
    }
    TfrmImportPreview* dialog = preview(std::move(content), path);
    // open() returns at once, so importFile ends while the preview is still showing; deleting on
    // close frees each preview when it is closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // With window as the context object, refresh is dropped if the window is destroyed before the
    // preview is accepted.
    QObject::connect(dialog, &QDialog::accepted, window, [refresh] { refresh(); });
    dialog->open();
}

void exportFile(QWidget* window, const QString& name, const std::function<ExportSheet()>& sheet)
{
    Q_UNUSED(window);
    Dialogs::FileRequest request;
    request.title = QStringLiteral("另存为");
    request.filter = QStringLiteral("Excel文件 (*.xlsx);;CSV文件 (*.csv)");
    request.defaultSuffix = QStringLiteral("xlsx");
    request.folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The suggested name is the given name plus .xlsx in the documents folder, for example
    // Documents/产品.xlsx.
    request.fileName = QDir(request.folder).filePath(name + QStringLiteral(".xlsx"));
    const QString path = Dialogs::current().saveFile(request);
    if (path.trimmed().isEmpty())
        return;
    try {
        // Success is told only when ExportMasterData returns true; a false result shows nothing.
        if (ExportMasterData(sheet(), path))
            ShowDone(QStringLiteral("导出成功！"));
    } catch (const AppError& e) {
        ShowError(e.message());
    }
}

} // namespace MasterDataTransfer
