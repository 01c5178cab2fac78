#include "ui/statistics/StatisticsScreens.h"

#include "ui/common/ScreenRegistry.h"
#include "ui/statistics/TfrmStatReceipt.h"
#include "ui/statistics/TfrmStatSale.h"

void RegisterStatisticsScreens()
{
    ScreenRegistry::add(QStringLiteral("收据统计"), [] { return new TfrmStatReceipt; });
    ScreenRegistry::add(QStringLiteral("销量统计"), [] { return new TfrmStatSale; });
}
