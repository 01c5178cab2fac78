#pragma once

#include <QString>

/// What the signed-in user may do with one account of the user window.
struct AccountRights
{
    bool editPowerAndStatus = false; ///< the rights box and the status box are enabled
    bool update = false;             ///< 修改
    bool remove = false;             ///< 删除

    bool operator==(const AccountRights&) const = default;
};

/// True for the highest administrator: the user name "admin" in any letter case.
bool IsAdminAccount(const QString& userName);

/// The rights table of the user window. `viewerName`/`viewerPower` are the signed-in user's
/// (both empty when nobody signed in); `selectedUserName` is the account's stored user name.
///  - admin may change every account, himself included, but not delete himself nor change his
///    own rights or status;
///  - another administrator may change and delete every account but admin, his own included;
///  - an ordinary user may change only his own account (name equal, letter case counts), not its
///    rights or status, and delete nothing;
///  - nobody signed in may change nothing.
AccountRights RightsOnAccount(const QString& viewerName, const QString& viewerPower,
                              const QString& selectedUserName);

/// Only administrators add accounts.
bool MayAddAccounts(const QString& viewerPower);
