#pragma once

#include <QString>

/// The key under which a receipt number is unique: its Unicode case fold, so ÄÖ1 and äö1, or
/// ＡＢ1 and ａｂ1, are one number. For ASCII letters it folds exactly as the NOCASE index does.
/// The receipts rules store it beside every number; the schema upgrade fills it for older files.
QString ReceiptNumberKey(const QString& receiptNO);
