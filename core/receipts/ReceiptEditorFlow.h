#pragma once

#include "core/receipts/ReceiptEditRules.h"
#include "core/receipts/ReceiptHeader.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <optional>

class ReceiptLinesModel;

/// Where a new receipt's number comes from: the number it carries, or the next running number
/// (the editor's add button). With the local numbering the two are the same, the number field
/// holding the running number; the shared numbering takes it inside the receipt's transaction.
enum class ReceiptNumberSource
{
    AsEntered,
    NextRunning
};

/// The receipt in hand as the entry area shows it, before it is checked.
struct ReceiptEntry
{
    QString receiptNO;
    QDate date;
    QTime time;
    QString payUnit;
    QString payType;
    QString accountant;
    QString payee;
    QString remark;
    QString totalMoney;    ///< the total box's text
    QString totalMoneyBig; ///< the capitals box's text
};

/// The add and edit flows of the receipt editor, without the window.
class ReceiptEditorFlow
{
public:
    /// The header to store, or nothing after "总金额不能为: ..." when the total is zero
    /// (a negative total is accepted). A total that is not a number throws ConvertError.
    static std::optional<ReceiptHeader> CheckReceipt(const ReceiptEntry& entry);

    /// Stores the receipt as a new one, header and lines in one transaction. When its number is
    /// stored already the next free running number is taken (advancing the running number past
    /// numbers in use). Answers the number it was stored under, or nothing after a reported
    /// failure, in which case nothing at all was stored. The running number is not advanced
    /// for the stored receipt itself: that is the caller's next step (AdvanceAfterAddedReceipt).
    /// With NextRunning and the shared numbering the number is taken and the running number
    /// advanced in the same transaction, so a receipt that is not stored gives its number back.
    static std::optional<QString> AddReceipt(ReceiptHeader header, const ReceiptLinesModel& grid,
                                             ReceiptNumberSource source = ReceiptNumberSource::AsEntered);

    /// Stores the receipt again under its number: deletes it and inserts it in one transaction,
    /// so a failure leaves the stored receipt as it was. True when stored.
    static bool EditReceipt(const ReceiptHeader& header, const ReceiptLinesModel& grid);

    /// Replaces the stored receipt `replacedNO` by the receipt in hand under the header's number,
    /// which is `replacedNO` itself or a number no receipt carries (renumbering): deletes the old
    /// rows and inserts the new ones in one transaction, so a failure leaves it as it was.
    static bool ReplaceReceipt(const QString& replacedNO, const ReceiptHeader& header,
                               const ReceiptLinesModel& grid);

    /// A number that no stored receipt carries: GetNewReceiptNO, advancing the running number
    /// while the number it gives is in use. Throws AppError when the numbering cannot advance.
    static QString TakeFreeReceiptNO();

    /// After a receipt was added: the running number advances past it (AdvanceAfterAddedReceipt);
    /// answers the number the entry area offers next.
    static QString NextNumberAfterAdd();
    /// Whether storing the loaded receipt under `numberField` (as ClassifyEditNumber answered
    /// `number`) takes the number offered next: a renumbering to it. Asked before it is stored.
    static bool TakesOfferedNumber(EditNumber number, const QString& numberField);
    /// After a replaced receipt was stored: the offered number it took is not offered again.
    /// Answers the number the entry area offers next.
    static QString NextNumberAfterReplace(bool tookOfferedNumber);

    /// True when every line with something typed in it has its product, quantity and price;
    /// otherwise shows which line lacks what and answers false. Add and edit store nothing then.
    static bool RefuseIncompleteLine(const ReceiptLinesModel& grid);

    /// The message refusing a receipt whose total is `amountText`.
    static QString ZeroTotalMessage(const QString& amountText);
};
