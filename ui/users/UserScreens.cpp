/*
 * Registers the account window under its screen name, with a factory that makes a new one.
 */
#include "ui/users/UserScreens.h"

#include "ui/common/ScreenNames.h"
#include "ui/common/ScreenRegistry.h"
#include "ui/users/TfrmUser.h"

void RegisterUserScreens()
{
    ScreenRegistry::add(ScreenNames::kUser, [] { return new TfrmUser; });
}
