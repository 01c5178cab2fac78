/*
 * Registers one screen whose factory creates a new TfrmPrint on each call.
 */
#include "receipts/ReceiptScreens.h"

#include "receipts/TfrmPrint.h"
#include "shell/ScreenRegistry.h"

void RegisterReceiptScreens()
{
    ScreenRegistry::add(QStringLiteral("打印收据"), [] { return new TfrmPrint; });
}
