#pragma once

#include "core/statistics/StatConditions.h"
#include "core/storage/Statement.h"

/// The statements of the statistics windows, line by line, every value bound. Dates are bound
/// as the texts receipts are stored with: the whole first day from 00:00:00 to the whole last
/// day up to 23:59:59, so a begin after the end simply matches nothing.

/// The receipt headers matching the conditions; a where line only when a condition is on.
Statement ReceiptStatStatement(const StatConditions& conditions);
/// The where line of the receipt statistics alone with its values; no line when no condition is on.
Statement ReceiptStatWhere(const StatConditions& conditions);
/// The receipt lines of the matching receipts, summed per product, unit and price.
Statement SaleStatStatement(const StatConditions& conditions);
/// The stored lines of one receipt (the number is taken as it is, not trimmed).
Statement ReceiptDetailStatement(const QString& receiptNO);
