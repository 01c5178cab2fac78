#include "ui/users/UserScreens.h"

#include "ui/common/ScreenRegistry.h"
#include "ui/users/TfrmUser.h"

void RegisterUserScreens()
{
    ScreenRegistry::add(QStringLiteral("登录用户"), [] { return new TfrmUser; });
}
