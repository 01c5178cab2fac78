#pragma once

#include <QString>
#include <QStringList>

class QAbstractItemView;
class QComboBox;
class QStandardItemModel;
class QWidget;

/// Lists the template names of Data/Template (file names ending in ".fr3", without it, sorted by
/// name) into the box and selects the first entry.
void FillTemplateCombo(QComboBox* box);

/// The template names of Data/Template (file names ending in ".fr3", without it, sorted by name).
QStringList TemplateNames();
/// Lists the template names of Data/Template into the template window's two-column grid.
void FillTemplateGrid(QStandardItemModel* grid);

/// Where the preview's "保存为PDF" proposes to save a receipt: its number as the file name, in
/// the user's documents folder.
QString ReceiptPdfPath(const QString& receiptNO);
/// Selects the remembered template: by its name while that template still exists, else by the
/// remembered index. Runs no change handler.
void RestoreTemplateChoice(QComboBox* box);
/// Remembers the entry `index` of the box as the choice: its name and its index.
void RememberTemplateChoice(const QComboBox* box, int index);

/// The receipt numbers of the list's selected rows, in the order the list shows them; the current
/// row's alone when nothing is selected. `column` holds the number.
QStringList SelectedReceiptNumbers(const QAbstractItemView* list, int column);

/// Previews or prints the stored receipt `receiptNO` on the template named `templateName`
/// (the file Data/Template/<templateName>.fr3). Every call starts again from the template file.
/// A missing template previews an empty report and prints nothing; a faulty one is named in a message.
void PrintReceipt(QWidget* parent, const QString& templateName, const QString& receiptNO, bool preview);

/// Previews or prints several receipts, in the order given, as one job: one preview, one print
/// dialog, one PDF file. More than one receipt is confirmed with its count before printing.
void PrintReceipts(QWidget* parent, const QString& templateName, const QStringList& receiptNOs, bool preview);
