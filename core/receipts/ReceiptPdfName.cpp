/*
 * Builds the PDF file name offered for a receipt from its trimmed number, with a fixed name when
 * the number is blank.
 */
#include "core/receipts/ReceiptPdfName.h"

QString ReceiptPdfFileName(const QString& receiptNO)
{
    QString name = receiptNO.trimmed();
    if (name.isEmpty())
        return QStringLiteral("收据.pdf");
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    for (QChar& c : name) {
        // Control characters below 32 are replaced as well, so a number like "A/1" gives
        // "A_1.pdf".
        if (forbidden.contains(c) || c.unicode() < 32)
            c = QLatin1Char('_');
    }
    return name + QStringLiteral(".pdf");
}
