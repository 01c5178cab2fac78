#include "masterdata/MasterDataScreens.h"

#include "shell/ScreenRegistry.h"

void RegisterMasterDataScreens() {}
