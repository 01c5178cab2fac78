#pragma once

#include "core/receipts/ReceiptHeader.h"
#include "core/receipts/ReceiptLine.h"

#include <QList>
#include <QString>
#include <optional>

/// A stored receipt as one compact text for the change log: header, void state and lines, each
/// amount as its amount text. Read the same way on both kinds of database, so a receipt that
/// nobody changed reads back exactly as its last logged content.
struct ReceiptSnapshot
{
    ReceiptHeader header;
    QList<ReceiptLine> lines; ///< digit boxes filled from the amounts
    QString voidTime;         ///< empty for a receipt that is not void
    QString voidUser;
    QString voidReason;

    bool isVoid() const { return !voidTime.isEmpty(); }

    /// The compact text of the receipt stored under `receiptNO`; "" when none is stored.
    /// Throws DatabaseError.
    static QString read(const QString& receiptNO);
    static QString toText(const ReceiptSnapshot& snapshot);
    /// Nothing for a text that is no receipt (empty, or the content of another kind of row).
    static std::optional<ReceiptSnapshot> parse(const QString& text);
    /// The receipt number inside a compact text, "" for none.
    static QString numberIn(const QString& text);
    /// The receipt written out line by line for a person to read; other content as it is.
    static QString describe(const QString& text);
};
