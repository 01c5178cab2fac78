/*
 * Registers one factory for each of the three receipt screens with ScreenRegistry; every time it
 * runs, each factory returns a new window without a parent.
 */
#include "ui/receipts/ReceiptScreens.h"

#include "ui/common/ScreenNames.h"
#include "ui/common/ScreenRegistry.h"
#include "ui/receipts/TfrmPrint.h"
#include "ui/receipts/TfrmReceiptNO.h"
#include "ui/receipts/TfrmVerifyReceipt.h"

void RegisterReceiptScreens()
{
    ScreenRegistry::add(ScreenNames::kPrintReceipt, [] { return new TfrmPrint; });
    ScreenRegistry::add(ScreenNames::kReceiptNumber, [] { return new TfrmReceiptNO; });
    ScreenRegistry::add(ScreenNames::kVerifyReceipt, [] { return new TfrmVerifyReceipt; });
}
