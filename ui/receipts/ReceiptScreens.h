#pragma once

/// Registers the receipt window ("打印收据").
void RegisterReceiptScreens();
