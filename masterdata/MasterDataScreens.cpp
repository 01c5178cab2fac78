/*
 * Registers the master-data screens with ScreenRegistry under fixed captions: a TfrmReceiptNO, a
 * TfrmProduct and one TfrmNameList per NameListFamilies entry, with each lambda holding its own
 * copy of the family.
 */
#include "masterdata/MasterDataScreens.h"

#include "masterdata/NameListFamily.h"
#include "masterdata/TfrmNameList.h"
#include "masterdata/TfrmProduct.h"
#include "masterdata/TfrmReceiptNO.h"
#include "shell/ScreenRegistry.h"

void RegisterMasterDataScreens()
{
    ScreenRegistry::add(QStringLiteral("设置单号"), [] { return new TfrmReceiptNO; });
    ScreenRegistry::add(QStringLiteral("产品管理"), [] { return new TfrmProduct; });
    for (const NameListFamily& family : NameListFamilies())
        ScreenRegistry::add(family.caption, [family] { return new TfrmNameList(family); });
}
