#pragma once

/// Registers the screens of the "基础数据" navigation item (lists, products, numbering).
void RegisterMasterDataScreens();
