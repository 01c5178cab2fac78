/*
 * Adds the receipt and sales statistics windows to ScreenRegistry under their screen names, each
 * registered with a factory that creates a new window.
 */
#include "ui/statistics/StatisticsScreens.h"

#include "ui/common/ScreenNames.h"
#include "ui/common/ScreenRegistry.h"
#include "ui/statistics/TfrmStatReceipt.h"
#include "ui/statistics/TfrmStatSale.h"

void RegisterStatisticsScreens()
{
    ScreenRegistry::add(ScreenNames::kStatReceipt, [] { return new TfrmStatReceipt; });
    ScreenRegistry::add(ScreenNames::kStatSale, [] { return new TfrmStatSale; });
}
