/*
 * Registers no screens, because RegisterPrintingScreens has an empty body.
 */
#include "receipts/PrintingScreens.h"

#include "shell/ScreenRegistry.h"

void RegisterPrintingScreens() {}
