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
/// The one question of rights: whether a user of this power is an administrator. Nobody signed in
/// (direct login) is not.
bool IsAdministratorPower(const QString& power);
bool CurrentUserIsAdministrator();

/// What only administrators may do, as the refusal names it.
namespace AdminOnly {
inline const QString kEditReceipts = QStringLiteral("修改收据");
inline const QString kDeleteReceipts = QStringLiteral("删除收据");
inline const QString kVoidReceipts = QStringLiteral("作废收据");
inline const QString kRestoreDeleted = QStringLiteral("恢复删除的收据");
inline const QString kViewChangeLog = QStringLiteral("查看操作日志");
inline const QString kRestoreDatabase = QStringLiteral("还原数据库");
inline const QString kCopyToServer = QStringLiteral("把数据复制到服务器");
inline const QString kImportCertificate = QStringLiteral("导入单位的签名证书");
} // namespace AdminOnly

/// The one refusal of rights: "只有管理员可以<what>。".
QString AdministratorsOnlyText(const QString& what);
/// True for an administrator; anyone else is shown the refusal of `what` with the rights text
/// (ShowRightsTip) and gets false.
bool RequireAdministrator(const QString& what);

/// The rights text of the main window's default page (eleven lines, each ended by CR LF).
QString RightsText();
/// The refusal shown to users who are not administrators: what was refused ("只有管理员可以删除
/// 收据。"), an empty line, then the rights text, in a ShowTip box.
void ShowRightsTip(const QString& refused);
QString RightsTipText(const QString& refused);
