/*
 * Holds the fixed table of the six name-list families in a function-local static built on the
 * first call. Looks a family up by caption with a linear scan.
 */
#include "core/masterdata/NameListFamily.h"

const QList<NameListFamily>& NameListFamilies()
{
    static const QList<NameListFamily> families{
        {QStringLiteral("TfrmProductUnit"), QStringLiteral("tb_ProductUnit"), QStringLiteral("产品单位"),
         true},
        {QStringLiteral("TfrmPayType"), QStringLiteral("tb_PayType"), QStringLiteral("收款方式"), false},
        {QStringLiteral("TfrmPayUnit"), QStringLiteral("tb_PayUnit"), QStringLiteral("交款单位"), true},
        {QStringLiteral("TfrmPayee"), QStringLiteral("tb_Payee"), QStringLiteral("收款人"), true},
        {QStringLiteral("TfrmAccountant"), QStringLiteral("tb_Accountant"), QStringLiteral("会计"), false},
        {QStringLiteral("TfrmRemark"), QStringLiteral("tb_Remark"), QStringLiteral("备注"), true},
    };
    return families;
}

// The pointer points into the static list, so it stays valid for the rest of the run. Captions
// compare exactly, so "会计 " with a trailing blank finds nothing.
const NameListFamily* FindNameListFamily(const QString& caption)
{
    for (const NameListFamily& family : NameListFamilies())
        if (family.caption == caption)
            return &family;
    return nullptr;
}
