#pragma once

#include "core/common/ExportSheet.h"
#include "core/masterdata/SheetFile.h"

#include <QString>
#include <functional>

class QGroupBox;
class QPushButton;
class QWidget;
class TfrmImportPreview;

/// The import and export of the product and list windows: "导入…" and "导出…" above the list
/// grid. Importing changes stored data and is for administrators; exporting is for everyone.
namespace MasterDataTransfer {

/// Puts the two buttons (btnImportFile, btnExportFile) above the grid of the list group.
std::pair<QPushButton*, QPushButton*> addButtons(QGroupBox* list);

/// Asks for a file, reads it and opens its preview window-modal; `refresh` runs once the preview
/// has imported. Refused with the rights tip for anyone but an administrator; a file that cannot
/// be read is told in an error box.
void importFile(QWidget* window,
                const std::function<TfrmImportPreview*(SheetContent content, const QString& path)>& preview,
                const std::function<void()>& refresh);

/// Asks for a file (.xlsx or .csv) and writes the sheet there; tells the outcome.
void exportFile(QWidget* window, const QString& name, const std::function<ExportSheet()>& sheet);

} // namespace MasterDataTransfer
