/*
 * Registers the product screen, plus one name-list screen per NameListFamily under its caption;
 * each factory builds a new window per call from its own copy of the family.
 */
#include "ui/masterdata/MasterDataScreens.h"

#include "core/masterdata/NameListFamily.h"
#include "ui/common/ScreenNames.h"
#include "ui/common/ScreenRegistry.h"
#include "ui/masterdata/TfrmNameList.h"
#include "ui/masterdata/TfrmProduct.h"

void RegisterMasterDataScreens()
{
    ScreenRegistry::add(ScreenNames::kProduct, [] { return new TfrmProduct; });
    for (const NameListFamily& family : NameListFamilies())
        ScreenRegistry::add(family.caption, [family] { return new TfrmNameList(family); });
}
