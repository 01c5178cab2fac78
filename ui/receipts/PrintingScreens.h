#pragma once

/// Registers the print settings window ("打印设置") and the template window ("打印模板").
void RegisterPrintingScreens();
