#pragma once

#include <QString>

class QComboBox;
class QWidget;

/// Lists the template names of Data/Template (file names ending in ".fr3", without it) into the
/// box and selects the first entry.
void FillTemplateCombo(QComboBox* box);

/// Previews or prints the stored receipt `receiptNO` on the template named `templateName`
/// (the file Data/Template/<templateName>.fr3). Every call starts again from the template file.
void PrintReceipt(QWidget* parent, const QString& templateName, const QString& receiptNO, bool preview);
