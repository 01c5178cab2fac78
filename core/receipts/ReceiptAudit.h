#pragma once

#include "core/storage/ChangeLog.h"

#include <QString>
#include <QStringList>

/// What the change log tells about the stored receipts: whether its chain is whole, and which
/// receipts no longer read as their last logged content (changed with another tool); and bringing
/// a deleted receipt back from its log row.
class ReceiptAudit
{
public:
    struct Findings
    {
        ChangeLog::ChainCheck chain;
        /// Receipts whose stored content differs from the last content the log gave them, among
        /// them receipts the log deleted that are stored again and logged ones that are gone.
        QStringList changedReceipts;
        bool clean() const { return chain.intact() && changedReceipts.isEmpty(); }
        QString message() const;
    };
    /// Walks the chain and compares every logged receipt with the database. Throws DatabaseError.
    static Findings check();

    enum class RestoreOutcome
    {
        Restored,
        NumberTaken, ///< a receipt is stored under the number: ask for another
        Refused      ///< no right, not a deleted receipt's row, or a failure (already shown)
    };
    /// Stores again the receipt a delete row carries, under `receiptNO` (empty: its old number),
    /// with a log row of its own, in one transaction. Administrators only.
    static RestoreOutcome restoreFromLog(qint64 logId, const QString& receiptNO = {});
};
