#pragma once

/// Registers the statistics windows ("收据统计", "销量统计").
void RegisterStatisticsScreens();
