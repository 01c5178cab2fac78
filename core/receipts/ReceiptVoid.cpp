/*
 * Checks a void reason, reports whether a stored receipt carries a void time, and marks a receipt
 * void together with its change log row. voidReceipt checks the right, then the reason, and then
 * works inside a transaction. Under the change log lock it reads the receipt's snapshot, refusing
 * a missing or already void receipt. Only then does it set the void columns, read the snapshot
 * again and append both texts to the log before committing.
 */
#include "core/receipts/ReceiptVoid.h"

#include "core/common/AppError.h"
#include "core/common/Clock.h"
#include "core/common/Dialogs.h"
#include "core/receipts/ReceiptSnapshot.h"
#include "core/storage/AdoHelper.h"
#include "core/storage/ChangeLog.h"
#include "core/storage/Database.h"
#include "core/users/Session.h"

#include <QSqlQuery>

QString ReceiptVoid::reasonProblem(const QString& reason)
{
    // Text of blanks only, such as "  \t", trims to empty and counts as no reason.
    if (reason.trimmed().isEmpty())
        return QStringLiteral("请填写作废原因。");
    // Checked on the untrimmed text, so even a trailing line break refuses a reason that would
    // otherwise be stored trimmed.
    if (reason.contains(QLatin1Char('\n')) || reason.contains(QLatin1Char('\r')))
        return QStringLiteral("作废原因只能写一行。");
    return {};
}

bool ReceiptVoid::isVoid(const QString& receiptNO)
{
    QSqlQuery q = RunQuery(
        Statement{QStringLiteral("select VoidTime from tb_ReceiptMain where ReceiptNO = ?")}.bind(receiptNO));
    // No row (an unknown number), a null VoidTime and an empty VoidTime all give false.
    return q.next() && !q.value(0).isNull() && !q.value(0).toString().isEmpty();
}

bool ReceiptVoid::voidReceipt(const QString& receiptNO, const QString& reason)
{
    // The right is checked first, so a user without it never sees a complaint about the reason.
    if (!RequireAdministrator(AdminOnly::kVoidReceipts))
        return false;
    if (const QString problem = reasonProblem(reason); !problem.isEmpty()) {
        ShowError(problem);
        return false;
    }
    // A refusal is shown after the transaction ended: no lock is held while a box is open.
    QString refusal;
    try {
        Transaction transaction;
        // Taken before the snapshot is read, so the missing or void check below sees the same
        // state that the update and the log row build on.
        ChangeLog::lock();
        const QString before = ReceiptSnapshot::read(receiptNO);
        // An empty snapshot text means no receipt carries the number.
        if (before.isEmpty())
            refusal = QStringLiteral("收据“%1”不存在（可能已被删除），未作废。").arg(receiptNO);
        else if (ReceiptSnapshot::parse(before)->isVoid())
            refusal = QStringLiteral("收据“%1”已作废，不能再次作废。").arg(receiptNO);
        if (refusal.isEmpty()) {
            // "VoidTime is null" makes the update touch no row if the receipt is void already; the
            // count check below turns that into a DatabaseError, and the transaction is left
            // uncommitted.
            QSqlQuery update =
                RunQuery(Statement{
                    QStringLiteral("update tb_ReceiptMain set VoidTime = ?, VoidUser = ?, VoidReason = ? "),
                    QStringLiteral("where ReceiptNO = ? and VoidTime is null")}
                             .bind(Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                             .bind(CurrentUserName())
                             .bind(reason.trimmed())
                             .bind(receiptNO));
            if (update.numRowsAffected() != 1)
                throw DatabaseError(QStringLiteral("收据“%1”未能标记为作废。").arg(receiptNO));
            // Read after the update, so the after text holds the void time, user and reason, and
            // its number is the one logged.
            const QString after = ReceiptSnapshot::read(receiptNO);
            ChangeLog::append(CurrentUserName(), ChangeLog::kVoidReceipt, ReceiptSnapshot::numberIn(after),
                              before, after);
            transaction.commit();
        }
    } catch (const AppError& e) {
        // Failures are reported under VoidReceipt and return false; no refusal is shown on this
        // path.
        ErrorReport(QStringLiteral("VoidReceipt"), e.className(), e.message());
        return false;
    }
    if (!refusal.isEmpty()) {
        ShowError(refusal);
        return false;
    }
    return true;
}
