#include "ui/receipts/ReceiptScreens.h"

#include "ui/common/ScreenRegistry.h"
#include "ui/receipts/TfrmPrint.h"
#include "ui/receipts/TfrmReceiptNO.h"

void RegisterReceiptScreens()
{
    ScreenRegistry::add(QStringLiteral("打印收据"), [] { return new TfrmPrint; });
    ScreenRegistry::add(QStringLiteral("设置单号"), [] { return new TfrmReceiptNO; });
}
