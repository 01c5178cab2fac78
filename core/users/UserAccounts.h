#pragma once

#include <QString>
#include <QStringList>

class QStandardItemModel;

/// The operations on user accounts (tb_User). Passwords are stored as hashes only (PasswordHash).
/// Adding, changing and deleting follow the rights table of the user window (UserRights) for the
/// signed-in user: a change the table forbids is refused here as well, whoever calls.

inline const QString kStatusActive = QStringLiteral("有效");
inline const QString kStatusInactive = QStringLiteral("失效");

/// The columns of the account grid: 序号, ID, 用户名, 真实姓名, 用户权限, 状态.
enum UserGridColumn
{
    UserColNo,
    UserColID,
    UserColUserName,
    UserColRealName,
    UserColPower,
    UserColStatus,
    UserColCount
};

/// The role under which the grid cells keep their sort key (numbers for 序号 and ID).
inline constexpr int kUserGridSortRole = 0x0101; // Qt::UserRole + 1

/// Fills `model` with every account in ascending ID order, one row each, without passwords.
/// Header data stays as the window wrote it. On a failed query the report is shown and the
/// error is passed on (AppError).
void FillUserGrid(QStandardItemModel* model);

/// The user names of the active accounts, in the database's order.
QStringList ActiveUserNames();

/// Adds an account (administrators only; user names are unique in any letter case).
bool InsertUser(const QString& userName, const QString& realName, const QString& password,
                const QString& power, const QString& status);
/// Changes the account with ID `id` (a number as text). The user name of an account never
/// changes; rights and status only where the signed-in user may edit them.
bool UpdateUser(const QString& id, const QString& userName, const QString& realName, const QString& password,
                const QString& power, const QString& status);
/// Deletes the account with ID `id` when the signed-in user may delete it.
bool DeleteUser(const QString& id);

bool UserNameExists(const QString& userName); ///< letter case ignored
bool RealNameExists(const QString& realName); ///< letter case ignored
