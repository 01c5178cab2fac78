/*
 * Reads and writes the single print-settings row, id 1, of tb_PrintSetting: read copies four
 * columns into the struct, and save binds the four fields back.
 */
#include "core/receipts/PrintSettings.h"

#include "core/storage/AdoHelper.h"

std::optional<PrintSettings> PrintSettings::read()
{
    ResultSet rs;
    GetQuery(rs, Statement{QStringLiteral(" select * "), QStringLiteral(" from tb_PrintSetting "),
                           QStringLiteral(" where id = 1")});
    // A query that failed to open, or that found no row, gives nothing rather than empty settings.
    if (!rs.isOpen() || rs.recordCount() == 0)
        return std::nullopt;
    PrintSettings s;
    s.logo = rs.asString(QStringLiteral("Logo"));
    s.receiptTitle = rs.asString(QStringLiteral("ReceiptTitle"));
    s.rightRemark = rs.asString(QStringLiteral("RightRemark"));
    s.bottomRemark = rs.asString(QStringLiteral("BottomRemark"));
    return s;
}

bool PrintSettings::save(const PrintSettings& s)
{
    // The binds follow the order of the ? placeholders, so a new column needs its line and its
    // bind added together at the same place.
    return ExecUpdate(Statement{QStringLiteral(" update tb_PrintSetting set ")}
                          .line(QStringLiteral(" Logo = ? "))
                          .bind(s.logo)
                          .line(QStringLiteral(",ReceiptTitle = ? "))
                          .bind(s.receiptTitle)
                          .line(QStringLiteral(",RightRemark  = ? "))
                          .bind(s.rightRemark)
                          .line(QStringLiteral(",BottomRemark = ? "))
                          .bind(s.bottomRemark)
                          .line(QStringLiteral(" where id = 1 ")));
}
