#pragma once

#include "core/storage/ChangeLogEntry.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

/// The change log: one row per change, written by the code that makes the change inside the
/// change's own Transaction, so the change and its row are kept or undone together. Rows are only
/// ever added. Each row's RowHash is the SHA-256 of its texts and of the RowHash of the row
/// before it, so a row changed, removed or put in between by another tool breaks the chain.
class ChangeLog
{
public:
    /// The operations, as the log shows them.
    static const QString kAddReceipt;
    static const QString kEditReceipt;
    static const QString kVoidReceipt;
    static const QString kDeleteReceipt;
    static const QString kDeleteAllReceipts;
    static const QString kRestoreReceipt;
    static const QString kRestoreDatabase;
    static const QString kCopyToServer;
    static const QString kAddUser;
    static const QString kEditUser;
    static const QString kDeleteUser;
    static const QString kEditNumbering;
    /// Every operation, in the order of the log window's filter box.
    static QStringList operations();
    /// Whether the operation changes a receipt (its contents are receipts).
    static bool isReceiptOperation(const QString& operation);

    /// Takes the log's write lock for the open Transaction, held to its end. Called first in a
    /// change that reads before it writes: two workstations then wait for each other in turn
    /// instead of one of them failing on a lock it cannot upgrade. Throws DatabaseError.
    static void lock();
    /// Appends a row for the signed-in `userName` on this computer at Clock::now(). Must run inside
    /// a Transaction, after the change's own statements. Throws DatabaseError.
    static void append(const QString& userName, const QString& operation, const QString& receiptNO,
                       const QString& before, const QString& after);

    /// The hash a row must hold: over its texts and its PrevHash, lower-case hexadecimal.
    static QString hashOf(const ChangeLogEntry& entry);

    /// The rows of `condition` (" where …" with its values, or empty), oldest first. Throws DatabaseError.
    static QList<ChangeLogEntry> read(const QString& condition = {}, const QVariantList& values = {});
    /// One row; nothing when there is none. Throws DatabaseError.
    static std::optional<ChangeLogEntry> find(qint64 id);

    /// What walking the chain found.
    struct ChainCheck
    {
        int rows = 0;           ///< rows walked
        qint64 brokenId = 0;    ///< ID of the first row that breaks the chain, 0 when intact
        int brokenPosition = 0; ///< its place in the chain, from 1
        QString why;            ///< what is wrong with it
        bool intact() const { return brokenId == 0; }
        /// "操作日志完好：共 N 行。" or which row breaks the chain and why.
        QString message() const;
    };
    /// Walks every row in order. Throws DatabaseError.
    static ChainCheck checkChain();
};
