#include "users/UserScreens.h"

#include "shell/ScreenRegistry.h"

void RegisterUserScreens()
{
}
