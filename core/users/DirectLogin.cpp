/*
 * Reads and writes the Content of the tb_Setting row whose Item is DirectLogin, always binding the
 * item name as a parameter. Reading treats a missing row as off; writing sends "-1" or "0".
 */
#include "core/users/DirectLogin.h"

#include "core/common/BoolText.h"
#include "core/storage/AdoHelper.h"

namespace {
const QString kDirectLoginItem = QStringLiteral("DirectLogin");
}

bool ReadDirectLogin()
{
    ResultSet rs;
    GetQuery(rs, Statement{QStringLiteral(" select Content "), QStringLiteral(" from tb_Setting ")}
                     .line(QStringLiteral(" where Item =?"))
                     .bind(kDirectLoginItem));
    if (rs.recordCount() == 0) // throws when the query failed
        return false;
    QString content = rs.asString(QStringLiteral("Content")).trimmed();
    // An empty Content reads as off, so ParseBoolText is given "0" instead of an empty string.
    if (content.isEmpty())
        content = QStringLiteral("0");
    return ParseBoolText(content);
}

bool WriteDirectLogin(bool on)
{
    // The result is whatever ExecUpdate returns for the update.
    return ExecUpdate(Statement{QStringLiteral(" update tb_Setting ")}
                          .line(QStringLiteral(" set Content =?"))
                          .bind(on ? QStringLiteral("-1") : QStringLiteral("0"))
                          .line(QStringLiteral(" where Item =?"))
                          .bind(kDirectLoginItem));
}
