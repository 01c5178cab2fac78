/*
 * Fills a combo box with the template folder's .fr3 file names minus their four-character
 * extension, then selects the first entry, or index -1 when there are none.
 */
#include "receipts/ReceiptPrinting.h"

#include "common/AppPaths.h"
#include "common/Dialogs.h"

#include <QComboBox>
#include <QDir>

void FillTemplateCombo(QComboBox* box)
{
    QStringList names;
    for (const QString& file : QDir(AppPaths::templateFolder()).entryList({QStringLiteral("*.fr3")}, QDir::Files))
        names.append(file.chopped(4));
    box->clear();
    box->addItems(names);
    box->setCurrentIndex(names.isEmpty() ? -1 : 0);
}

void PrintReceipt(QWidget*, const QString&, const QString&, bool)
{
    ShowTip(QStringLiteral("打印功能尚未就绪。"));
}
