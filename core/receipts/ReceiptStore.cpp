/*
 * Runs the SQL for stored receipts. A header goes into tb_ReceiptMain together with a folded
 * ReceiptNumberKey, and each line into tb_ReceiptDetail with nine digit-box columns. The file also
 * checks whether receipts exist, deletes them with a logged snapshot, turns a list filter into a
 * date range, and reads lines back. Texts are bound as '' instead of NULL and amount texts as
 * doubles. Inserting or deleting a single receipt assumes the caller's transaction, while
 * deleteLogged opens its own and logs each receipt's ReceiptSnapshot text before deleting it. Most
 * AppErrors are reported through ErrorReport and then returned as false, Failed or nothing.
 */
#include "core/receipts/ReceiptStore.h"

#include "core/common/AppError.h"
#include "core/common/Clock.h"
#include "core/common/Decimal.h"
#include "core/common/Dialogs.h"
#include "core/common/Money.h"
#include "core/receipts/ReceiptEditRules.h"
#include "core/receipts/ReceiptLinesModel.h"
#include "core/receipts/ReceiptListModel.h"
#include "core/receipts/ReceiptSnapshot.h"
#include "core/settings/AppPaths.h"
#include "core/storage/AdoHelper.h"
#include "core/storage/ChangeLog.h"
#include "core/storage/Database.h"
#include "core/storage/DatabaseErrorText.h"
#include "core/storage/ReadTransaction.h"
#include "core/storage/ReceiptNumberKey.h"
#include "core/storage/SqlDialect.h"
#include "core/storage/StatementRunner.h"
#include "core/users/Session.h"

#include <QSqlError>
#include <algorithm>
#include <optional>

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// From the first day at 00:00:00 to the last day at 23:59:59, both bounds as texts in the same
// format, so a receipt stamped any time on either day falls inside.
ReceiptDateRange wholeDays(const QDate& first, const QDate& last)
{
    return {first.toString(kDateFormat) + QStringLiteral(" 00:00:00"),
            last.toString(kDateFormat) + QStringLiteral(" 23:59:59")};
}

/// Texts are stored as texts, an empty one as '' rather than NULL, as the quoted statements did.
QVariant textValue(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

QVariant amountValue(const QString& amountText)
{
    // The quick conversion is tried first; texts it does not take go through Decimal::parse.
    if (const std::optional<double> plain = Decimal::plainToDouble(amountText))
        return *plain;
    return Decimal::parse(amountText).toDouble();
}

Statement mainInsert(const ReceiptHeader& h)
{
    // Ten placeholders in column order; the last one takes the folded number key.
    Statement sql{
        QStringLiteral(" insert into tb_ReceiptMain "),
        QStringLiteral("(ReceiptNO, ReceiptDate, PayUnit, PayType, Accountant, "),
        QStringLiteral(" Payee, TotalMoney, TotalMoneyBig, Remark, ReceiptNOKey ) "),
        QStringLiteral(" values(?,?,?,"),
        QStringLiteral("?,?,?,"),
        QStringLiteral("?,?,?,?)"),
    };
    sql.bind(textValue(h.receiptNO)).bind(textValue(h.receiptDate)).bind(textValue(h.payUnit));
    sql.bind(textValue(h.payType)).bind(textValue(h.accountant)).bind(textValue(h.payee));
    // A missing total is bound as a NULL typed as double.
    sql.bind(h.totalMoney ? QVariant(h.totalMoney->toDouble()) : QVariant(QMetaType::fromType<double>()))
        .bind(textValue(h.totalMoneyBig))
        .bind(textValue(h.remark));
    sql.bind(ReceiptNumberKey(h.receiptNO));
    return sql;
}

/// The statement that stores a receipt line; its values come from detailValues.
QString detailInsert()
{
    // Seventeen placeholders: index, number, product, unit, price, quantity, amount, remark, then
    // Money9 down to Money1; the index column's name comes from SqlDialect.
    return Statement{
        QStringLiteral(" insert into tb_ReceiptDetail "),
        QStringLiteral("(") + SqlDialect::indexColumn() +
            QStringLiteral(",  ReceiptNO, Product, ProUnit, Price, Num, SubTotal, Remark, "),
        QStringLiteral(" Money9, Money8, Money7, "),
        QStringLiteral(" Money6, Money5, Money4, "),
        QStringLiteral(" Money3, Money2, Money1 ) "),
        QStringLiteral(" values(?,?,"),
        QStringLiteral("?,?,"),
        QStringLiteral("?,?,?,?,"),
        QStringLiteral("?,?,?,"),
        QStringLiteral("?,?,?,"),
        QStringLiteral("?,?,?)"),
    }
        .text();
}

QVariantList detailValues(const ReceiptLine& l)
{
    QVariantList values;
    values.reserve(17);
    // Price is bound before quantity, matching the column list.
    values << l.index << textValue(l.receiptNO) << textValue(l.product) << textValue(l.proUnit)
           << amountValue(l.price) << amountValue(l.num) << amountValue(l.subTotal) << textValue(l.remark);
    // money[8] goes into Money9 and money[0] into Money1, so money[i] fills column Money(i + 1).
    for (int box = 8; box >= 0; --box)
        values << textValue(l.money[box]);
    return values;
}

bool detailRowsExist(const QString& receiptNO)
{
    ResultSet rs;
    GetQuery(rs, Statement{QStringLiteral(" select count(*) as N "),
                           QStringLiteral(" from tb_ReceiptDetail "), QStringLiteral(" where ReceiptNO=?")}
                     .bind(receiptNO));
    // A count that did not run counts as rows still present, so DeleteReceiptRows reports a
    // failure instead of a success.
    return !rs.isOpen() || rs.asInteger(QStringLiteral("N")) > 0;
}

} // namespace

QStringList ReceiptListFilters()
{
    return {kFilterAll, kFilterToday, kFilterMonth, kFilterAroundMonth};
}

std::optional<ReceiptDateRange> ReceiptListRange(const QString& filter, const QDateTime& now)
{
    const QDate today = now.date();
    if (filter == kFilterAll)
        return std::nullopt;
    if (filter == kFilterToday)
        return wholeDays(today, today);
    if (filter == kFilterMonth)
        return wholeDays(QDate(today.year(), today.month(), 1),
                         QDate(today.year(), today.month(), today.daysInMonth()));
    if (filter == kFilterAroundMonth) {
        // 360 × 3600 s is 15 days. At noon on day d this gives d − 15 at 00:00:00 through d + 15
        // at 23:59:59.
        const qint64 fifteenDays = 360 * 3600;
        return wholeDays(now.addSecs(-fifteenDays).date(), now.addSecs(fifteenDays).date());
    }
    throw AppError(QStringLiteral("显示范围“%1”无效，请在列表中选择。").arg(filter));
}

namespace {

Statement existsStatement(const QString& receiptNO)
{
    // Both terms are answered by a unique index: the folded key catches letter case beyond ASCII,
    // the number itself (compared NOCASE) also rows that were written without a key.
    return Statement{QStringLiteral(" select ReceiptNO from tb_ReceiptMain "),
                     QStringLiteral(" where ReceiptNOKey = ? or ReceiptNO = ? limit 1")}
        .bind(ReceiptNumberKey(receiptNO))
        .bind(receiptNO);
}

} // namespace

bool ReceiptExists(const QString& receiptNO)
{
    ResultSet rs;
    GetQuery(rs, existsStatement(receiptNO));
    // A query that did not open answers false, as if the number were not stored.
    return rs.isOpen() && rs.recordCount() > 0;
}

QStringList MissingReceipts(const QStringList& receiptNOs)
{
    // Short enough that another copy waiting to save waits a few milliseconds at most.
    constexpr qsizetype kPerTransaction = 256;
    QStringList missing;
    // The prepared statement outlives each transaction and is reused for every number, since
    // existsStatement's text never depends on the number.
    std::optional<StatementRunner> exists;
    for (qsizetype first = 0; first < receiptNOs.size(); first += kPerTransaction) {
        QList<std::pair<QString, QString>> failures; // told once the lock is let go
        {
            const ReadTransaction reading;
            // At most 256 numbers per read transaction; 600 numbers, for example, take three
            // transactions of 256, 256 and 88.
            for (qsizetype i = first; i < std::min(first + kPerTransaction, receiptNOs.size()); ++i) {
                const QString& receiptNO = receiptNOs.at(i);
                const Statement sql = existsStatement(receiptNO);
                try {
                    if (!exists)
                        exists.emplace(sql.text());
                    exists->run(sql.values());
                    exists->keep();
                    const bool found = exists->query().next();
                    // A false next() means either no row or an error; only the error goes to
                    // Database::fail, and the catch below handles it.
                    if (!found && exists->query().lastError().isValid())
                        Database::fail(exists->query().lastError());
                    exists->query().finish(); // the transaction ends with no statement under way
                    if (!found)
                        missing.append(receiptNO);
                    continue;
                } catch (const AppError& e) {
                    failures.append({e.className(), e.message()});
                } catch (const std::exception& e) {
                    failures.append({QStringLiteral("std::exception"), QString::fromUtf8(e.what())});
                }
                // As ReceiptExists answers when its query fails: the number is not found.
                exists.reset();
                missing.append(receiptNO);
            }
        }
        // Reporting waits until the transaction is closed, so a report never happens while the
        // lock is held.
        for (const auto& [className, message] : std::as_const(failures))
            ErrorReport(QStringLiteral("GetQuery"), className, message);
    }
    return missing;
}

InsertOutcome InsertReceiptMain(const ReceiptHeader& header)
{
    // Run here rather than through ExecInsert so that a number stored meanwhile (by another copy
    // of the program) is told apart from a real failure and answered with a fresh number.
    const Statement sql = mainInsert(header);
    try {
        // A refused insert is undone alone: the receipt goes on under a new number, and the
        // lookup below runs in the transaction.
        StatementRunner insert(sql.text());
        // tryRun returns the error instead of raising it, so a duplicate can be handled without a
        // report.
        const QSqlError error = insert.tryRun(sql.values());
        if (!error.isValid()) {
            insert.keep();
            return InsertOutcome::Inserted;
        }
        // UNIQUE in the message, or SQLSTATE 23505 (unique violation), marks a duplicate;
        // ReceiptExists then confirms the number itself is taken, and any other refusal is treated
        // as a failure.
        const bool duplicate = error.text().contains(QLatin1String("UNIQUE"), Qt::CaseInsensitive) ||
                               error.nativeErrorCode() == QLatin1String("23505");
        if (duplicate && ReceiptExists(header.receiptNO))
            return InsertOutcome::NumberTaken;
        Database::fail(error);
    } catch (const AppError& e) {
        ErrorReport(QStringLiteral("InsertReceiptMain"), e.className(), e.message());
        return InsertOutcome::Failed;
    }
}

bool InsertReceiptDetail(const QList<ReceiptLine>& lines)
{
    // One prepared statement for every line: the text is parsed once, not forty times.
    if (lines.isEmpty())
        return true;
    try {
        StatementRunner insert(detailInsert());
        for (const ReceiptLine& line : lines)
            insert.run(detailValues(line));
        // Reached only when every line ran; the first failing run leaves the loop through the
        // catch.
        insert.keep();
        return true;
    } catch (const AppError& e) {
        ErrorReport(QStringLiteral("ExecSql"), e.className(), e.message());
        return false;
    }
}

bool InsertReceiptDetail(const QString& receiptNO, const ReceiptLinesModel& grid)
{
    return InsertReceiptDetail(ReceiptLine::fromGrid(grid, receiptNO));
}

bool DeleteReceiptRows(const QString& receiptNO)
{
    // ExecDelete answers false both for a failure and for nothing to delete: rows still there
    // after a false answer mean the statement failed.
    if (!ExecDelete(
            Statement{QStringLiteral(" delete from tb_ReceiptMain   where ReceiptNO=?")}.bind(receiptNO)) &&
        ReceiptExists(receiptNO))
        return false;
    // A receipt with no lines also gets false from ExecDelete, but detailRowsExist finds none, so
    // it still counts as deleted.
    if (!ExecDelete(
            Statement{QStringLiteral(" delete from tb_ReceiptDetail where ReceiptNO=?")}.bind(receiptNO)) &&
        detailRowsExist(receiptNO))
        return false;
    return true;
}

namespace {

/// Deletes the receipts with a log row each carrying the deleted content, all in one transaction.
bool deleteLogged(const QStringList& receiptNOs, const QString& operation)
{
    // The administrator check comes before any transaction is opened or any row is read.
    if (!RequireAdministrator(AdminOnly::kDeleteReceipts))
        return false;
    try {
        Transaction transaction;
        ChangeLog::lock();
        for (const QString& receiptNO : receiptNOs) {
            // The snapshot is read before the rows go, since afterwards there is nothing left to
            // read; an unstored number deletes nothing and writes no log row.
            const QString before = ReceiptSnapshot::read(receiptNO);
            if (!DeleteReceiptRows(receiptNO))
                return false;
            if (!before.isEmpty())
                ChangeLog::append(CurrentUserName(), operation, ReceiptSnapshot::numberIn(before), before,
                                  {});
        }
        transaction.commit();
        return true;
    } catch (const AppError& e) {
        ErrorReport(QStringLiteral("DeleteReceipt"), e.className(), e.message());
        return false;
    }
}

} // namespace

bool DeleteReceipt(const QString& receiptNO)
{
    return deleteLogged({receiptNO}, ChangeLog::kDeleteReceipt);
}

bool DeleteReceipts(const QStringList& receiptNOs)
{
    return deleteLogged(receiptNOs, ChangeLog::kDeleteAllReceipts);
}

std::optional<QString> FillReceiptList(const QString& filter, ReceiptListModel& list)
{
    QString condition;
    QVariantList values;
    try {
        // An unknown filter is reported under FillReceiptList and a failed query under GetQuery;
        // either one leaves the model as it was.
        if (const auto range = ReceiptListRange(filter, Clock::now())) {
            condition = QStringLiteral(" where ReceiptDate between ? and ?");
            values << range->from << range->to;
        }
    } catch (const AppError& e) {
        ErrorReport(QStringLiteral("FillReceiptList"), e.className(), e.message());
        return std::nullopt;
    }
    try {
        list.open(condition, values);
    } catch (const AppError& e) {
        ErrorReport(QStringLiteral("GetQuery"), e.className(), e.message());
        return std::nullopt;
    }
    return QString::number(list.rowCount());
}

std::optional<QList<ReceiptLine>> LoadReceiptLines(const QString& receiptNO)
{
    ResultSet rs;
    GetQuery(rs, Statement{QStringLiteral(" select Product, ProUnit, Num, Price, SubTotal, Remark "),
                           QStringLiteral(" from tb_ReceiptDetail "), QStringLiteral(" where ReceiptNO=?"),
                           QStringLiteral(" order by ID asc ")}
                     .bind(receiptNO));
    if (!rs.isOpen())
        return std::nullopt;
    // Price and amount are normalised through StoredAmountText, while quantity keeps the
    // database's own text; the digit boxes are not filled.
    auto amount = [&rs](const QString& field) {
        const QVariant v = rs.value(field);
        return v.isNull() ? QString() : StoredAmountText(v.toDouble());
    };
    QList<ReceiptLine> lines;
    for (rs.first(); !rs.eof(); rs.next()) {
        ReceiptLine line;
        line.index = int(lines.size()) + 1;
        line.receiptNO = receiptNO;
        line.product = rs.asString(QStringLiteral("Product"));
        line.proUnit = rs.asString(QStringLiteral("ProUnit"));
        line.num = rs.asString(QStringLiteral("Num"));
        line.price = amount(QStringLiteral("Price"));
        line.subTotal = amount(QStringLiteral("SubTotal"));
        line.remark = rs.asString(QStringLiteral("Remark"));
        lines.append(line);
    }
    return lines;
}
