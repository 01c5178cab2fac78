/*
 * Decides what a signed-in user may do with one account. RightsOnAccount maps the viewer's name
 * and power and the selected account's name to an AccountRights triple. The account named admin is
 * singled out, as viewer or as target, through IsAdminAccount.
 */
#include "core/users/UserRights.h"

#include "core/storage/AdoHelper.h"
#include "core/users/Session.h"

bool IsAdminAccount(const QString& userName)
{
    // The name is compared after AsciiLower, so "ADMIN" and "Admin" both count as admin.
    return AsciiLower(userName) == QLatin1String("admin");
}

AccountRights RightsOnAccount(const QString& viewerName, const QString& viewerPower,
                              const QString& selectedUserName)
{
    if (viewerPower == kPowerAdministrator) {
        if (IsAdminAccount(viewerName))
            return IsAdminAccount(selectedUserName) ? AccountRights{false, true, false}
                                                    : AccountRights{true, true, true};
        return IsAdminAccount(selectedUserName) ? AccountRights{} : AccountRights{true, true, true};
    }
    // This comparison is exact, so "LEE" viewing lee gets no rights.
    if (viewerPower == kPowerOrdinary && selectedUserName == viewerName)
        return AccountRights{false, true, false};
    return AccountRights{};
}

bool MayAddAccounts(const QString& viewerPower)
{
    return viewerPower == kPowerAdministrator;
}
