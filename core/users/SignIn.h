#pragma once

#include <QString>

/// The error text of a failed sign-in (wrong name, wrong password or a disabled account alike).
QString SignInFailedText();

/// The text of the main window's user panel for the signed-in user, "当前用户: [未登录]" when
/// nobody signed in.
QString SignedInUserText();

/// Checks a user name (taken as typed, not trimmed; letter case as the database compares
/// names) and a password (blanks and control characters around it removed, compared exactly)
/// against the active accounts. The first active account of that name whose password matches
/// becomes the signed-in user, and a legacy plain password it held is replaced by its hash.
/// On success the direct-login setting is written from `directLogin`. Nothing is shown here.
bool SignIn(const QString& userName, const QString& password, bool directLogin);
