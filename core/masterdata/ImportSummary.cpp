/*
 * Formats the four counts into one line, in field order.
 */
#include "core/masterdata/ImportSummary.h"

QString ImportSummary::text() const
{
    return QStringLiteral("新增 %1，更新 %2，跳过 %3，拒绝 %4")
        .arg(added)
        .arg(updated)
        .arg(skipped)
        .arg(refused);
}
