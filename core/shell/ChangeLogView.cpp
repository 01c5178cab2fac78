/*
 * Turns the change log into what its window shows: a filter becomes a parameterised where clause
 * for ChangeLog::read, each entry becomes six cells in the order of headings and widths, and sheet
 * packs the same cells for the spreadsheet export. summary chooses its wording by whether the
 * entry's before and after texts parse as receipt snapshots.
 */
#include "core/shell/ChangeLogView.h"

#include "core/receipts/ReceiptSnapshot.h"
#include "core/storage/ChangeLog.h"

#include <QJsonDocument>
#include <QJsonObject>

QStringList ChangeLogView::headings()
{
    return {QStringLiteral("时间"), QStringLiteral("用户"),     QStringLiteral("计算机"),
            QStringLiteral("操作"), QStringLiteral("收据单号"), QStringLiteral("摘要")};
}

QList<int> ChangeLogView::widths()
{
    return {140, 80, 110, 110, 110, 420};
}

QList<ChangeLogEntry> ChangeLogView::rows(const ChangeLogFilter& f)
{
    QStringList terms;
    QVariantList values;
    if (f.useDate) {
        terms << QStringLiteral("LogTime between ? and ?");
        // The first day is widened to 00:00:00 and the last to 23:59:59 so both days are included;
        // the bounds are passed as text in yyyy-MM-dd hh:mm:ss form.
        values << QString(f.begin.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"))
               << QString(f.end.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59"));
    }
    // Values are bound as parameters and never put into the SQL text; a blank field adds no
    // condition, and a filled one must match exactly after trimming.
    const auto text = [&](const QString& field, const QString& value) {
        if (value.trimmed().isEmpty())
            return;
        terms << field + QStringLiteral(" = ?");
        values << value.trimmed();
    };
    text(QStringLiteral("UserName"), f.userName);
    text(QStringLiteral("Operation"), f.operation);
    text(QStringLiteral("ReceiptNO"), f.receiptNO);
    const QString condition =
        terms.isEmpty() ? QString() : QStringLiteral(" where ") + terms.join(QStringLiteral(" and "));
    return ChangeLog::read(condition, values);
}

QString ChangeLogView::summary(const ChangeLogEntry& e)
{
    const std::optional<ReceiptSnapshot> before = ReceiptSnapshot::parse(e.before);
    const std::optional<ReceiptSnapshot> after = ReceiptSnapshot::parse(e.after);
    // Both sides are receipts: only the tracked differences are listed, and when none of them
    // differs the total is shown, so the summary is never empty.
    if (before && after) {
        QStringList parts;
        if (before->header.receiptNO != after->header.receiptNO)
            parts << QStringLiteral("编号 %1 → %2").arg(before->header.receiptNO, after->header.receiptNO);
        if (before->header.totalMoney != after->header.totalMoney)
            parts << QStringLiteral("总金额 %1 → %2")
                         .arg(before->header.totalMoneyText(), after->header.totalMoneyText());
        if (after->isVoid() && !before->isVoid())
            parts << QStringLiteral("作废原因：%1").arg(after->voidReason);
        if (parts.isEmpty())
            parts << QStringLiteral("总金额 %1").arg(after->header.totalMoneyText());
        return parts.join(QStringLiteral("，"));
    }
    // Only one side is a receipt: its paying unit, total and number of lines are shown.
    if (after || before) {
        const ReceiptSnapshot& s = after ? *after : *before;
        return QStringLiteral("%1，总金额 %2，%3 行")
            .arg(s.header.payUnit, s.header.totalMoneyText())
            .arg(s.lines.size());
    }
    // Users, the numbering, the database: their fields, or the text as it is.
    const QString content = e.after.isEmpty() ? e.before : e.after;
    // Invalid JSON, or JSON that is not an object, gives an empty object, so the raw text is shown
    // instead.
    const QJsonObject o = QJsonDocument::fromJson(content.toUtf8()).object();
    if (o.isEmpty())
        return content;
    QStringList fields;
    for (auto it = o.begin(); it != o.end(); ++it)
        fields << it.key() + QLatin1Char('=') + it.value().toString();
    return fields.join(QStringLiteral("，"));
}

QStringList ChangeLogView::cells(const ChangeLogEntry& e)
{
    return {e.logTime, e.userName, e.computer, e.operation, e.receiptNO, summary(e)};
}

StatSheet ChangeLogView::sheet(const QString& title, const QList<ChangeLogEntry>& rows)
{
    StatSheet sheet;
    sheet.title = title;
    sheet.headings = headings();
    sheet.widths = widths();
    // These flags run parallel to the six columns: only the summary is left-aligned, and no column
    // is marked numeric.
    sheet.centred = {true, true, true, true, true, false};
    sheet.numeric = {false, false, false, false, false, false};
    for (const ChangeLogEntry& e : rows)
        sheet.rows.append(cells(e));
    return sheet;
}
