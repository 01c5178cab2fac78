#pragma once

#include <QList>
#include <QString>
#include <QStringList>

/// The operations on user accounts (tb_User). Passwords are stored as hashes only (PasswordHash).
/// Adding, changing and deleting follow the rights table of the user window (UserRights) for the
/// signed-in user: a change the table forbids is refused here as well, whoever calls.

inline const QString kStatusActive = QStringLiteral("有效");
inline const QString kStatusInactive = QStringLiteral("失效");

/// One account as the user window lists it; the password never leaves the table.
struct UserAccount
{
    qlonglong id = 0;
    QString userName;
    QString realName;
    QString power;
    QString status;

    bool operator==(const UserAccount&) const = default;
};

/// Every account in ascending ID order, without passwords. On a failed query the report is
/// shown and the error is passed on (AppError).
QList<UserAccount> ReadUserAccounts();

/// The user names of the active accounts, in the database's order.
QStringList ActiveUserNames();

/// Adds an account (administrators only; user names are unique in any letter case).
bool InsertUser(const QString& userName, const QString& realName, const QString& password,
                const QString& power, const QString& status);
/// Changes the account with ID `id` (a number as text). The user name of an account never
/// changes; rights and status only where the signed-in user may edit them. An empty password
/// keeps the stored one: changing only the real name must not open the account to everybody.
bool UpdateUser(const QString& id, const QString& userName, const QString& realName, const QString& password,
                const QString& power, const QString& status);
/// Deletes the account with ID `id` when the signed-in user may delete it.
bool DeleteUser(const QString& id);

bool UserNameExists(const QString& userName); ///< letter case ignored
bool RealNameExists(const QString& realName); ///< letter case ignored
