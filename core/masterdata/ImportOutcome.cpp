/*
 * Gives the word the import preview shows for each outcome; Refused, and any value outside the
 * enum, gives 拒绝.
 */
#include "core/masterdata/ImportOutcome.h"

QString ImportOutcomeText(ImportOutcome outcome)
{
    switch (outcome) {
    case ImportOutcome::New:
        return QStringLiteral("新增");
    case ImportOutcome::Same:
        return QStringLiteral("相同，跳过");
    case ImportOutcome::Changed:
        return QStringLiteral("修改");
    case ImportOutcome::Refused:
        break;
    }
    return QStringLiteral("拒绝");
}
