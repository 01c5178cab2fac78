#pragma once

#include <QString>

/// The signed-in user, held for the whole run and read by every screen that checks rights.
/// Empty when nobody signed in (direct login).

inline const QString kPowerAdministrator = QStringLiteral("管理员");
inline const QString kPowerOrdinary = QStringLiteral("普通用户");

QString CurrentUserName();
QString CurrentUserPower();
QString CurrentRealName();
/// Set only by the sign-in; an empty name signs out.
void SetCurrentUser(const QString& userName, const QString& realName, const QString& power);
bool CurrentUserIsAdministrator();

/// The rights text of the main window's default page (eleven lines, each ended by CR LF).
QString RightsText();
/// The refusal shown to users who are not administrators: what was refused ("只有管理员可以删除
/// 收据。"), an empty line, then the rights text, in a ShowTip box.
void ShowRightsTip(const QString& refused);
QString RightsTipText(const QString& refused);
