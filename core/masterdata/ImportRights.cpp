/*
 * Keeps the installed check and refusal in function-local statics, created on first use. mayImport
 * answers false while no check is installed, and refuse falls back to the shared tip text when no
 * refusal is installed.
 */
#include "core/masterdata/ImportRights.h"

#include "core/common/Dialogs.h"

namespace {

ImportRights::Check& check()
{
    static ImportRights::Check installed;
    return installed;
}

ImportRights::Refusal& refusal()
{
    static ImportRights::Refusal installed;
    return installed;
}

} // namespace

void ImportRights::install(Check mayImport, Refusal refuse)
{
    check() = std::move(mayImport);
    refusal() = std::move(refuse);
}

bool ImportRights::mayImport()
{
    return check() && check()();
}

void ImportRights::refuse()
{
    if (refusal())
        refusal()();
    else
        ShowTip(refusalText());
}

QString ImportRights::refusalText()
{
    return QStringLiteral("只有管理员可以导入基础数据。");
}
