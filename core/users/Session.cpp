/*
 * Holds the signed-in user for the process and answers rights questions from it. It also builds
 * the refusal text and the rights text, and shows them together through ShowTip. Rights depend
 * only on whether the power string equals kPowerAdministrator, so before SetCurrentUser, or after
 * an empty sign-in, nobody is an administrator.
 */
#include "core/users/Session.h"

#include "core/common/Dialogs.h"

namespace {

struct SignedInUser
{
    QString userName;
    QString realName;
    QString power;
};

SignedInUser& user()
{
    // A function-local static: one user for the whole process, empty until SetCurrentUser is
    // called.
    static SignedInUser current;
    return current;
}

} // namespace

QString CurrentUserName()
{
    return user().userName;
}

QString CurrentUserPower()
{
    return user().power;
}

QString CurrentRealName()
{
    return user().realName;
}

void SetCurrentUser(const QString& userName, const QString& realName, const QString& power)
{
    // All three fields are replaced together, so no field keeps a value from an earlier user.
    user() = {userName, realName, power};
}

bool IsAdministratorPower(const QString& power)
{
    // An exact string comparison: an empty or differently spelled power is not an administrator.
    return power == kPowerAdministrator;
}

bool CurrentUserIsAdministrator()
{
    return IsAdministratorPower(user().power);
}

QString AdministratorsOnlyText(const QString& what)
{
    return QStringLiteral("只有管理员可以") + what + QStringLiteral("。");
}

bool RequireAdministrator(const QString& what)
{
    if (CurrentUserIsAdministrator())
        return true;
    ShowRightsTip(AdministratorsOnlyText(what));
    return false;
}

QString RightsText()
{
    // Eleven entries; the two null strings become the empty lines between the three sections.
    static const QString lines[] = {
        QStringLiteral("1、普通用户、未登录"),
        QStringLiteral("     只能添加收据，不能修改和删除"),
        QString(),
        QStringLiteral("2、管理员用户"),
        QStringLiteral("   （1）拥有管理用户帐号的权限"),
        QStringLiteral("   （2）可以进行还原数据库操作  "),
        QStringLiteral("   （3）可以添加、修改、删除收据 "),
        QString(),
        QStringLiteral("3、设置【基础数据】->【登录用户】"),
        QStringLiteral("   （1）去掉√:  需要登录才能进入系统"),
        QStringLiteral("   （2） 打  √:  下次直接进入系统，无须登录"),
    };
    QString text;
    for (const QString& line : lines)
        text += line + QLatin1String("\r\n");
    return text;
}

QString RightsTipText(const QString& refused)
{
    // CR LF twice puts one empty line between the refusal and the rights text.
    return refused + QLatin1String("\r\n\r\n") + RightsText();
}

void ShowRightsTip(const QString& refused)
{
    ShowTip(RightsTipText(refused));
}
