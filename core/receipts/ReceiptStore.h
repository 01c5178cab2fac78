#pragma once

#include "core/receipts/ReceiptHeader.h"
#include "core/receipts/ReceiptLine.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

class ReceiptLinesModel;
class ReceiptListModel;

/// The statements on stored receipts: a header row in tb_ReceiptMain and one row per line in
/// tb_ReceiptDetail, tied by ReceiptNO. Receipt numbers are passed as they are (values are bound).
/// The insert and delete statements of one receipt are meant to run inside one Transaction
/// (see ReceiptEditorFlow); DeleteReceipt and DeleteReceipts open their own.

/// The four list filters, in the order of the filter box.
inline const QString kFilterAll = QStringLiteral("全部单据");
inline const QString kFilterToday = QStringLiteral("当天单据");
inline const QString kFilterMonth = QStringLiteral("当月单据");
inline const QString kFilterAroundMonth = QStringLiteral("最近一个月单据");
QStringList ReceiptListFilters();

/// The receipt dates a filter lists, both bounds included, as "yyyy-MM-dd HH:mm:ss".
struct ReceiptDateRange
{
    QString from;
    QString to;
};
/// The range of a filter at the moment `now`: nothing for "全部单据"; today; the current month;
/// 15 days (360 hours) before now to 15 days after now, whole days. Throws AppError for a text
/// that is none of the four filters.
std::optional<ReceiptDateRange> ReceiptListRange(const QString& filter, const QDateTime& now);

/// True when a receipt with this number is stored, letter case ignored.
bool ReceiptExists(const QString& receiptNO);
/// The numbers without a stored receipt, in the order given, each found as ReceiptExists finds it;
/// one prepared statement serves them all, a few hundred numbers to a short read transaction.
QStringList MissingReceipts(const QStringList& receiptNOs);

enum class InsertOutcome
{
    Inserted,
    NumberTaken,
    Failed
};
/// Inserts the header. NumberTaken (without a message) when the number is stored already;
/// Failed after the error report for any other failure.
InsertOutcome InsertReceiptMain(const ReceiptHeader& header);

/// Inserts the lines of the entry grid that carry a non-zero amount, numbered 1, 2, 3 ...
/// All lines are parsed first (ConvertError before anything is written). True when every line
/// was stored; stops at the first failing insert (reported) and answers false.
bool InsertReceiptDetail(const QString& receiptNO, const ReceiptLinesModel& grid);
bool InsertReceiptDetail(const QList<ReceiptLine>& lines);

/// Deletes header and lines of one receipt in one transaction. False (after the report) when
/// a statement failed; the receipt is then left as it was.
bool DeleteReceipt(const QString& receiptNO);
/// Deletes several receipts in one transaction: all of them, or none when a statement fails.
bool DeleteReceipts(const QStringList& receiptNOs);
/// The two delete statements of one receipt, for a caller that holds a Transaction.
bool DeleteReceiptRows(const QString& receiptNO);

/// Lists the receipts of the filter into the model, newest first, and answers their number as
/// text. The receipts are counted with one statement and read as the list shows them. Nothing
/// (after the report) when the filter is unknown or the query fails; the model then keeps its rows.
std::optional<QString> FillReceiptList(const QString& filter, ReceiptListModel& list);

/// The stored lines of a receipt in storing order, numbered 1, 2, 3 ...: quantity (`num`) as the
/// database gives it (3 for 3.00), price and amount as amount texts; the digit boxes are left
/// empty. Nothing (after the report) when the query failed.
std::optional<QList<ReceiptLine>> LoadReceiptLines(const QString& receiptNO);
