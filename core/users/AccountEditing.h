#pragma once

#include <QString>

/// The inputs of the user window as typed; the editing rules trim them as the window reads them.
struct AccountInput
{
    QString userName;
    QString realName;
    QString password;
    QString confirmation;
    QString power;
    QString status;
};

/// What an account button came to: whether the accounts changed, and the message for the
/// window's message line ("提示: ..."). A refused or failed change leaves the inputs as they are.
struct AccountOutcome
{
    bool done = false;
    QString message;
};

/// 增加: checks in this order and stops at the first failure: empty user name, passwords
/// differ, user name taken (letter case ignored), real name taken (letter case ignored); then
/// adds the account within the signed-in user's rights.
AccountOutcome AddAccount(const AccountInput& input);
/// 修改 of the account with ID `id`: checks only that the passwords agree, then changes the
/// account within the signed-in user's rights. An empty new password keeps the current one.
AccountOutcome ChangeAccount(const QString& id, const AccountInput& input);
/// 删除 of the account with ID `id` within the signed-in user's rights.
AccountOutcome RemoveAccount(const QString& id);
