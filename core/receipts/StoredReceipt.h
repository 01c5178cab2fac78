#pragma once

#include "core/receipts/ReceiptHeader.h"
#include "core/receipts/ReceiptLine.h"

#include <QDateTime>
#include <QList>
#include <optional>

/// A receipt as it is stored, for loading it back into the entry area.
struct StoredReceipt
{
    ReceiptHeader header;     ///< as stored; the total as an amount text
    QDateTime receiptDate;    ///< the stored date and time (midnight for a date stored alone)
    QList<ReceiptLine> lines; ///< as LoadReceiptLines gives them
};

/// Loads header and lines of the receipt stored under the number (letter case ignored).
/// Nothing (after the report) when a query failed; throws AppError when no receipt carries the
/// number (deleted since the list was filled).
std::optional<StoredReceipt> LoadStoredReceipt(const QString& receiptNO);
