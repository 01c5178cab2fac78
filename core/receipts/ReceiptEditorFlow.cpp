/*
 * Carries the receipt editor's add and edit steps without the window. CheckReceipt turns the entry
 * texts into a header. AddReceipt and ReplaceReceipt then parse every grid line before any
 * statement, and store the header, the lines and a ChangeLog entry inside one Transaction that is
 * committed only as their last step. Collisions with stored numbers go through TakeFreeReceiptNO
 * for the local numbering or TakeSharedReceiptNO for the shared numbering. The NextNumberAfter
 * methods move the running number once a store has succeeded.
 */
#include "core/receipts/ReceiptEditorFlow.h"

#include "core/common/AppError.h"
#include "core/common/Decimal.h"
#include "core/common/Dialogs.h"
#include "core/common/Money.h"
#include "core/receipts/ReceiptEditRules.h"
#include "core/receipts/ReceiptGridMoves.h"
#include "core/receipts/ReceiptLine.h"
#include "core/receipts/ReceiptNumbering.h"
#include "core/receipts/ReceiptSnapshot.h"
#include "core/receipts/ReceiptStore.h"
#include "core/receipts/ReceiptVoid.h"
#include "core/storage/ChangeLog.h"
#include "core/storage/Database.h"
#include "core/users/Session.h"

QString ReceiptEditorFlow::ZeroTotalMessage(const QString& amountText)
{
    const QChar cr(13);
    return QStringLiteral("总金额不能为: ") + amountText + cr + cr + QStringLiteral("无收据内容可保存！");
}

bool ReceiptEditorFlow::RefuseIncompleteLine(const ReceiptLinesModel& grid)
{
    // A line typed in part would be left out of the stored receipt without a word.
    if (const std::optional<IncompleteLine> incomplete = FindIncompleteLine(grid)) {
        ShowError(incomplete->message);
        return false;
    }
    return true;
}

std::optional<ReceiptHeader> ReceiptEditorFlow::CheckReceipt(const ReceiptEntry& entry)
{
    // Rounding comes before the zero test, so a total typed as "0.004" becomes zero and is
    // refused.
    const Decimal total = Decimal::parse(entry.totalMoney).rounded(2); // throws ConvertError naming the text
    if (total.isZero()) {
        ShowError(ZeroTotalMessage(AmountText(total)));
        return std::nullopt;
    }
    ReceiptHeader header;
    header.receiptNO = entry.receiptNO;
    header.receiptDate = ReceiptHeader::dateText(entry.date, entry.time);
    header.payUnit = entry.payUnit;
    header.payType = entry.payType;
    header.accountant = entry.accountant;
    header.payee = entry.payee;
    header.totalMoney = total;
    header.totalMoneyBig = entry.totalMoneyBig;
    header.remark = entry.remark;
    return header;
}

QString ReceiptEditorFlow::TakeFreeReceiptNO()
{
    QString candidate = GetNewReceiptNO();
    // Each pass moves the running number on and asks again. If the next number has the same text
    // as the last one, the numbering cannot advance, and it throws rather than looping for ever.
    while (ReceiptExists(candidate)) {
        IncReceiptNOBeginNum();
        const QString next = GetNewReceiptNO();
        if (next == candidate)
            throw AppError(
                QStringLiteral("收据编号“%1”已被使用，且无法取得新的收据编号，请检查收据编号设置。")
                    .arg(candidate));
        candidate = next;
    }
    return candidate;
}

std::optional<QString> ReceiptEditorFlow::AddReceipt(ReceiptHeader header, const ReceiptLinesModel& grid,
                                                     ReceiptNumberSource source)
{
    if (!RefuseIncompleteLine(grid))
        return std::nullopt;
    // Every line is parsed before the first statement: a bad text stores nothing.
    QList<ReceiptLine> lines = ReceiptLine::fromGrid(grid, header.receiptNO);
    // Only the editor's add button with the shared numbering takes its number inside the
    // transaction. Every other case settles a collision before the transaction starts.
    const bool shared = source == ReceiptNumberSource::NextRunning && ReceiptNumberingIsShared();
    if (!shared && ReceiptExists(header.receiptNO))
        header.receiptNO = TakeFreeReceiptNO();

    Transaction transaction;
    // Holds the last number that the shared numbering gave. Getting the same number twice means
    // the numbering is stuck, and it throws instead of spinning.
    QString previous;
    for (;;) {
        if (shared) {
            // The numbering row stays locked until the commit: the next workstation waits for it.
            header.receiptNO = TakeSharedReceiptNO();
            if (header.receiptNO == previous)
                throw AppError(
                    QStringLiteral("收据编号“%1”已被使用，且无法取得新的收据编号，请检查收据编号设置。")
                        .arg(header.receiptNO));
            previous = header.receiptNO;
            if (ReceiptExists(header.receiptNO))
                continue; // a number given to a receipt by hand is passed over
        }
        // Inserted ends the loop and Failed gives up. Any other outcome (the number was taken
        // meanwhile) loops again: the shared path takes its next number at the top, the local path
        // takes a free number below.
        const InsertOutcome outcome = InsertReceiptMain(header);
        if (outcome == InsertOutcome::Inserted)
            break;
        if (outcome == InsertOutcome::Failed)
            return std::nullopt;
        // Stored meanwhile by another copy of the program: the unique index refused it.
        if (!shared)
            header.receiptNO = TakeFreeReceiptNO();
    }
    // Needed because the header's number may have changed in the loop after the lines were built.
    for (ReceiptLine& line : lines)
        line.receiptNO = header.receiptNO;
    if (!InsertReceiptDetail(lines))
        return std::nullopt;
    // The snapshot is read inside the uncommitted transaction, so the log records exactly what was
    // inserted. The empty before-text marks a new receipt.
    ChangeLog::append(CurrentUserName(), ChangeLog::kAddReceipt, header.receiptNO, {},
                      ReceiptSnapshot::read(header.receiptNO));
    // Every early return above happens before this commit.
    transaction.commit();
    return header.receiptNO;
}

bool ReceiptEditorFlow::EditReceipt(const ReceiptHeader& header, const ReceiptLinesModel& grid)
{
    return ReplaceReceipt(header.receiptNO, header, grid);
}

bool ReceiptEditorFlow::ReplaceReceipt(const QString& replacedNO, const ReceiptHeader& header,
                                       const ReceiptLinesModel& grid)
{
    // The administrator check and the void check come before any parsing, so a refused edit reads
    // nothing from the grid.
    if (!RequireAdministrator(AdminOnly::kEditReceipts))
        return false;
    if (ReceiptVoid::isVoid(replacedNO)) { // void is final: never rewritten
        ShowError(QStringLiteral("收据“%1”已作废，不能修改。").arg(replacedNO));
        return false;
    }
    if (!RefuseIncompleteLine(grid))
        return false;
    // The lines carry the header's number, which differs from replacedNO when the receipt is
    // renumbered.
    const QList<ReceiptLine> lines = ReceiptLine::fromGrid(grid, header.receiptNO);
    Transaction transaction;
    ChangeLog::lock();
    // The before-snapshot has to be read before DeleteReceiptRows, since the rows are gone
    // afterwards.
    const QString before = ReceiptSnapshot::read(replacedNO);
    if (!DeleteReceiptRows(replacedNO))
        return false;
    const InsertOutcome outcome = InsertReceiptMain(header);
    // Unlike AddReceipt, a taken number is not retried here, because the header's number was asked
    // for explicitly. It is reported, and the replacement returns false before commit.
    if (outcome == InsertOutcome::NumberTaken)
        ErrorReport(QStringLiteral("InsertReceiptMain"), QStringLiteral("DatabaseError"),
                    QStringLiteral("收据编号“%1”已存在。").arg(header.receiptNO));
    if (outcome != InsertOutcome::Inserted)
        return false;
    if (!InsertReceiptDetail(lines))
        return false;
    ChangeLog::append(CurrentUserName(), ChangeLog::kEditReceipt, header.receiptNO, before,
                      ReceiptSnapshot::read(header.receiptNO));
    transaction.commit();
    return true;
}

QString ReceiptEditorFlow::NextNumberAfterAdd()
{
    // The running number advances past the added receipt first, so the number offered next is a
    // fresh one.
    AdvanceAfterAddedReceipt();
    return GetNewReceiptNO();
}

bool ReceiptEditorFlow::TakesOfferedNumber(EditNumber number, const QString& numberField)
{
    // Same never counts, even when the loaded number equals the offered one. Only a renumbering to
    // exactly the offered text counts: field "R0005" with "R0005" offered gives true.
    return number == EditNumber::FreeNumber && numberField == GetNewReceiptNO();
}

QString ReceiptEditorFlow::NextNumberAfterReplace(bool tookOfferedNumber)
{
    if (tookOfferedNumber)
        IncReceiptNOBeginNum(); // the number now in use is not offered again
    return GetNewReceiptNO();
}
