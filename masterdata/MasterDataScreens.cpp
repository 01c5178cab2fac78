#include "masterdata/MasterDataScreens.h"

#include "masterdata/TfrmReceiptNO.h"
#include "shell/ScreenRegistry.h"

void RegisterMasterDataScreens()
{
    ScreenRegistry::add(QStringLiteral("设置单号"), [] { return new TfrmReceiptNO; });
}
