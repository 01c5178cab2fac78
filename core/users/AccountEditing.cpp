/*
 * Carries out the add, change and remove buttons of the user window. Each trims what was typed,
 * runs its checks in order and stops at the first failure, then calls the user store and turns its
 * result into an AccountOutcome with the message to show. Only adding checks for an empty or taken
 * name.
 */
#include "core/users/AccountEditing.h"

#include "core/common/TextRules.h"
#include "core/users/UserAccounts.h"

namespace {

// A refusal: done is false and the message explains it.
AccountOutcome refused(const QString& message)
{
    return {false, message};
}

// AccountInput is built by position, so this order must match the struct's field order.
AccountInput trimmed(const AccountInput& typed)
{
    return {TrimBlanks(typed.userName),     TrimBlanks(typed.realName), TrimBlanks(typed.password),
            TrimBlanks(typed.confirmation), TrimBlanks(typed.power),    TrimBlanks(typed.status)};
}

// Shared by adding and changing, which both require the password and its confirmation to agree
// after trimming.
const QString kPasswordsDiffer = QStringLiteral("提示: 两次输入的密码不相同！");

} // namespace

AccountOutcome AddAccount(const AccountInput& typed)
{
    const AccountInput input = trimmed(typed);
    // Checks stop at the first failure: an empty name with differing passwords reports only the
    // empty name.
    if (input.userName.isEmpty())
        return refused(QStringLiteral("提示: 用户名不能为空！"));
    if (input.password != input.confirmation)
        return refused(kPasswordsDiffer);
    if (UserNameExists(input.userName))
        return refused(QStringLiteral("提示: 用户名已存在！"));
    if (RealNameExists(input.realName))
        return refused(QStringLiteral("提示: 真实姓名已存在！"));
    if (!InsertUser(input.userName, input.realName, input.password, input.power, input.status))
        return refused(QStringLiteral("提示: 增加失败！"));
    return {true, QStringLiteral("提示: 增加成功！")};
}

AccountOutcome ChangeAccount(const QString& id, const AccountInput& typed)
{
    const AccountInput input = trimmed(typed);
    // A change checks only the passwords; names are passed on as typed and trimmed.
    if (input.password != input.confirmation)
        return refused(kPasswordsDiffer);
    if (!UpdateUser(id, input.userName, input.realName, input.password, input.power, input.status))
        return refused(QStringLiteral("提示: 修改失败！"));
    return {true, QStringLiteral("提示: 修改成功！")};
}

AccountOutcome RemoveAccount(const QString& id)
{
    if (!DeleteUser(id))
        return refused(QStringLiteral("提示: 删除失败！"));
    return {true, QStringLiteral("提示: 删除成功！")};
}
