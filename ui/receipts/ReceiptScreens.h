#pragma once

/// Registers the receipt window ("打印收据"), the numbering window and the check window ("验证收据").
void RegisterReceiptScreens();
