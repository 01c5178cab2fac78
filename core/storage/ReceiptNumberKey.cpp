/*
 * Maps a receipt number to its Unicode case-folded form.
 */
#include "core/storage/ReceiptNumberKey.h"

QString ReceiptNumberKey(const QString& receiptNO)
{
    return receiptNO.toCaseFolded();
}
