#include "receipts/ReceiptScreens.h"

#include "shell/ScreenRegistry.h"

void RegisterReceiptScreens() {}
