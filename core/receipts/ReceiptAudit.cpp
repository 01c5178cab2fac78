/*
 * Audits the receipt tables against the change log and restores deleted receipts from it. check
 * runs the log's own chain check, then replays the log's receipt rows to learn the last content
 * each number should have, and compares that with each receipt's current snapshot. restoreFromLog
 * reinserts a delete row's before-snapshot, renumbered if asked, with its own log row in one
 * transaction.
 */
#include "core/receipts/ReceiptAudit.h"

#include "core/common/AppError.h"
#include "core/common/Dialogs.h"
#include "core/receipts/ReceiptSnapshot.h"
#include "core/receipts/ReceiptStore.h"
#include "core/storage/AdoHelper.h"
#include "core/storage/Database.h"
#include "core/storage/ReceiptNumberKey.h"
#include "core/users/Session.h"

#include <QHash>
#include <QSqlQuery>

namespace {

// The last state the log gives one receipt key: its number as last written, and the snapshot it
// should read as.
struct Expected
{
    QString receiptNO;
    QString content; ///< "" when the log deleted the receipt (or gave it another number)
};

} // namespace

QString ReceiptAudit::Findings::message() const
{
    QString text = chain.message();
    if (changedReceipts.isEmpty())
        return text + QStringLiteral("\n收据内容与日志记录一致。");
    return text + QStringLiteral("\n以下收据的内容与日志最后的记录不符（可能被其他工具修改过）：%1")
                      .arg(changedReceipts.join(QStringLiteral("、")));
}

ReceiptAudit::Findings ReceiptAudit::check()
{
    Findings findings;
    findings.chain = ChangeLog::checkChain();
    // What the log says each receipt holds now, walking its rows in order.
    QHash<QString, Expected> expected;
    QStringList order;
    for (const ChangeLogEntry& e : ChangeLog::read()) {
        if (!ChangeLog::isReceiptOperation(e.operation))
            continue;
        const QString from = ReceiptSnapshot::numberIn(e.before);
        const QString to = ReceiptSnapshot::numberIn(e.after);
        for (const QString& number : {from, to}) {
            if (number.isEmpty())
                continue;
            // Numbers are grouped by ReceiptNumberKey, so spellings it treats as one receipt share
            // an entry and a later row overwrites an earlier one; order keeps each key's first
            // appearance.
            const QString key = ReceiptNumberKey(number);
            if (!expected.contains(key))
                order.append(key);
            // For example, a row renumbering A to B sets A to "" and B to the after content; a
            // delete row, with no number after, sets its receipt to "".
            expected[key] = {number, number == to ? e.after : QString()};
        }
    }
    for (const QString& key : order) {
        const Expected& e = expected.value(key);
        if (ReceiptSnapshot::read(e.receiptNO) != e.content)
            findings.changedReceipts.append(e.receiptNO);
    }
    return findings;
}

ReceiptAudit::RestoreOutcome ReceiptAudit::restoreFromLog(qint64 logId, const QString& receiptNO)
{
    if (!RequireAdministrator(AdminOnly::kRestoreDeleted))
        return RestoreOutcome::Refused;
    try {
        const std::optional<ChangeLogEntry> row = ChangeLog::find(logId);
        std::optional<ReceiptSnapshot> s;
        if (row &&
            (row->operation == ChangeLog::kDeleteReceipt || row->operation == ChangeLog::kDeleteAllReceipts))
            s = ReceiptSnapshot::parse(row->before);
        if (!s) {
            ShowError(QStringLiteral("只能从“删除收据”或“删除全部收据”的日志行恢复收据。"));
            return RestoreOutcome::Refused;
        }
        const QString number = receiptNO.trimmed().isEmpty() ? s->header.receiptNO : receiptNO.trimmed();
        s->header.receiptNO = number;
        for (ReceiptLine& line : s->lines)
            line.receiptNO = number;
        Transaction transaction;
        // The log is locked inside the transaction before the existence check; each early return
        // below leaves without calling commit.
        ChangeLog::lock();
        if (ReceiptExists(number))
            return RestoreOutcome::NumberTaken;
        const InsertOutcome inserted = InsertReceiptMain(s->header);
        if (inserted == InsertOutcome::NumberTaken)
            return RestoreOutcome::NumberTaken;
        if (inserted == InsertOutcome::Failed || !InsertReceiptDetail(s->lines))
            return RestoreOutcome::Refused;
        if (s->isVoid())
            RunQuery(Statement{QStringLiteral("update tb_ReceiptMain set VoidTime = ?, VoidUser = ?, "
                                              "VoidReason = ? where ReceiptNO = ?")}
                         .bind(s->voidTime)
                         .bind(s->voidUser)
                         .bind(s->voidReason)
                         .bind(number));
        // The log row's after content is read back from the database, so it matches what check
        // compares later.
        ChangeLog::append(CurrentUserName(), ChangeLog::kRestoreReceipt, number, {},
                          ReceiptSnapshot::read(number));
        transaction.commit();
        return RestoreOutcome::Restored;
    } catch (const AppError& e) {
        ErrorReport(QStringLiteral("RestoreReceipt"), e.className(), e.message());
        return RestoreOutcome::Refused;
    }
}
