/*
 * Registers a factory that creates a new TfrmUser under 登录用户.
 */
#include "users/UserScreens.h"

#include "shell/ScreenRegistry.h"
#include "users/TfrmUser.h"

void RegisterUserScreens()
{
    ScreenRegistry::add(QStringLiteral("登录用户"), [] { return new TfrmUser; });
}
