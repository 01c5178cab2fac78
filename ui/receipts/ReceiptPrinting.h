#pragma once

#include <QString>

class QComboBox;
class QStandardItemModel;
class QWidget;

/// Lists the template names of Data/Template (file names ending in ".fr3", without it) into the
/// box and selects the first entry.
void FillTemplateCombo(QComboBox* box);

/// Lists the template names of Data/Template into the template window's two-column grid.
void FillTemplateGrid(QStandardItemModel* grid);

/// Where the preview's "保存为PDF" proposes to save a receipt: its number as the file name, in
/// the user's documents folder.
QString ReceiptPdfPath(const QString& receiptNO);

/// Previews or prints the stored receipt `receiptNO` on the template named `templateName`
/// (the file Data/Template/<templateName>.fr3). Every call starts again from the template file.
/// A missing template previews an empty report and prints nothing; a faulty one is named in a message.
void PrintReceipt(QWidget* parent, const QString& templateName, const QString& receiptNO, bool preview);
