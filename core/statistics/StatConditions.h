#pragma once

#include <QDate>
#include <QString>

/// The six optional conditions of both statistics windows, each on or off with its value.
/// Texts are taken as typed or chosen; the statements trim them.
struct StatConditions
{
    bool useDate = false;
    QDate begin;
    QDate end;
    bool useReceiptNO = false;
    QString receiptNO;
    bool usePayUnit = false;
    QString payUnit;
    bool usePayType = false;
    QString payType;
    bool useAccountant = false;
    QString accountant;
    bool usePayee = false;
    QString payee;
    /// Void receipts counted too. The statistics windows leave them out unless their box
    /// "包括作废收据" is checked; the statements of the six conditions alone stay as they are.
    bool includeVoid = true;
};
