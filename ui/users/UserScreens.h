#pragma once

/// Registers the user window ("登录用户").
void RegisterUserScreens();
