/*
 * Reads, adds, changes and deletes user accounts in tb_User, and checks the signed-in user's
 * rights from UserRights before any write. Each write first builds a bound Statement and hands it
 * to logged, which runs it together with a change-log row in one Transaction. Changes and
 * deletions first reload the stored account by its numeric ID. They then use that stored name, not
 * the caller's, for the rights check and both log texts. Log texts are compact JSON that record a
 * password change only as a marker.
 */
#include "core/users/UserAccounts.h"

#include "core/common/AppError.h"
#include "core/common/Dialogs.h"
#include "core/storage/AdoHelper.h"
#include "core/storage/ChangeLog.h"
#include "core/storage/Database.h"
#include "core/users/PasswordHash.h"
#include "core/users/Session.h"
#include "core/users/UserRights.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <optional>

namespace {

// The columns of one tb_User row that the rights checks and log texts need; PWD is not read.
struct StoredAccount
{
    QString userName;
    QString power;
    QString status;
    QString realName;
};

/// An account as the change log keeps it: never its password, only that it was changed.
QString accountText(const QString& userName, const QString& realName, const QString& power,
                    const QString& status, bool passwordChanged = false)
{
    // The password is never a parameter here, so it cannot reach the log text.
    QJsonObject o{{QStringLiteral("用户名"), userName},
                  {QStringLiteral("真实姓名"), realName},
                  {QStringLiteral("权限"), power},
                  {QStringLiteral("状态"), status}};
    // Only a marker value is added, so the log shows that a password changed but not what it
    // became.
    if (passwordChanged)
        o.insert(QStringLiteral("密码"), QStringLiteral("已修改"));
    // Compact JSON keeps each before or after text on a single line.
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

/// Runs a change of tb_User and its log row in one transaction; false when either fails.
bool logged(const QString& operation, const QString& before, const QString& after,
            const std::function<bool()>& change)
{
    try {
        // If the code returns or throws before commit, the transaction is left uncommitted. The
        // test with a failing log insert shows that the added account is then not kept.
        Transaction transaction;
        ChangeLog::lock();
        // A change that reports false returns before the log row and before commit.
        if (!change())
            return false;
        // The log row names the signed-in user as the one who made the change.
        ChangeLog::append(CurrentUserName(), operation, {}, before, after);
        transaction.commit();
        return true;
    } catch (const AppError& e) {
        // Only AppError is caught: its report goes through ErrorReport and the caller just gets
        // false. Any other exception passes on.
        ErrorReport(QStringLiteral("ChangeLog"), e.className(), e.message());
        return false;
    }
}

/// An ID text is a whole number; headings, empty cells and anything else are not.
std::optional<qlonglong> parseId(const QString& id)
{
    // Surrounding blanks are allowed, so " 12 " gives 12. "ID", an empty text and "1 or 1=1" fail
    // toLongLong and give nullopt.
    bool ok = false;
    const qlonglong value = id.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<StoredAccount> storedAccount(qlonglong id)
{
    ResultSet rs;
    GetQuery(rs, Statement{QStringLiteral(" select UserName, Power, Status, RealName "),
                           QStringLiteral(" from tb_User ")}
                     .line(QStringLiteral(" where ID =?"))
                     .bind(id));
    // An ID with no row gives nullopt, and UpdateUser and DeleteUser then return false without
    // writing.
    if (!rs.isOpen() || rs.recordCount() == 0)
        return std::nullopt;
    return StoredAccount{rs.asString(QStringLiteral("UserName")), rs.asString(QStringLiteral("Power")),
                         rs.asString(QStringLiteral("Status")), rs.asString(QStringLiteral("RealName"))};
}

bool validPowerAndStatus(const QString& power, const QString& status)
{
    // Only the two known rights values and the two status values pass. A value such as "超级" is
    // refused before any write.
    return (power == kPowerAdministrator || power == kPowerOrdinary) &&
           (status == kStatusActive || status == kStatusInactive);
}

} // namespace

QList<UserAccount> ReadUserAccounts()
{
    ResultSet rs;
    GetQuery(rs, Statement{QStringLiteral(" select * "), QStringLiteral(" from tb_User "),
                           QStringLiteral(" order by id asc ")});
    const int count = rs.recordCount(); // throws when the query failed
    // The field indexes are looked up once, and every row is then read by index.
    const int id = rs.fieldIndex(QStringLiteral("ID"));
    const int userName = rs.fieldIndex(QStringLiteral("UserName"));
    const int realName = rs.fieldIndex(QStringLiteral("RealName"));
    const int power = rs.fieldIndex(QStringLiteral("Power"));
    const int status = rs.fieldIndex(QStringLiteral("Status"));
    QList<UserAccount> accounts;
    accounts.reserve(count);
    for (const QVariantList& row : rs.rows()) {
        // Each text column goes through ResultSet::textOf. Only the ID becomes a number, and it is
        // 0 if the cell does not convert.
        auto text = [&row](int field) { return ResultSet::textOf(row.value(field)); };
        accounts.append(
            {row.value(id).toLongLong(), text(userName), text(realName), text(power), text(status)});
    }
    return accounts;
}

QStringList ActiveUserNames()
{
    return GetQueryList(Statement{QStringLiteral(" select UserName "), QStringLiteral(" from tb_User ")}
                            .line(QStringLiteral(" where Status =?"))
                            .bind(kStatusActive));
}

bool InsertUser(const QString& userName, const QString& realName, const QString& password,
                const QString& power, const QString& status)
{
    // The checks run in this order: adding rights, an empty name, the rights and status pair, and
    // then the name lookup. The lookup ignores letter case, so "ADMIN" is refused while admin
    // exists.
    if (!MayAddAccounts(CurrentUserPower()) || userName.isEmpty() || !validPowerAndStatus(power, status) ||
        UserNameExists(userName))
        return false;
    // The password is hashed before binding, even an empty one, so no plain text is written to
    // PWD.
    const Statement insert =
        Statement{QStringLiteral(" insert into tb_User(UserName,RealName,PWD,Power,Status) ")}
            .line(QStringLiteral(" values(?,?,"))
            .bind(userName)
            .bind(realName)
            .line(QStringLiteral("?,?,?)"))
            .bind(PasswordHash::make(password))
            .bind(power)
            .bind(status);
    // The log gets no before text, and the after text holds the new account without its password.
    return logged(ChangeLog::kAddUser, {}, accountText(userName, realName, power, status),
                  [&insert] { return ExecInsert(insert); });
}

bool UpdateUser(const QString& id, const QString& userName, const QString& realName, const QString& password,
                const QString& power, const QString& status)
{
    const std::optional<qlonglong> key = parseId(id);
    if (!key)
        return false;
    const std::optional<StoredAccount> stored = storedAccount(*key);
    // The name must equal the stored one apart from blanks around it. The stored name is what gets
    // written, so an update never renames an account.
    if (!stored || userName.trimmed() != stored->userName.trimmed())
        return false;
    // The rights come from the stored name, so passing another name cannot change the rights that
    // apply.
    const AccountRights rights = RightsOnAccount(CurrentUserName(), CurrentUserPower(), stored->userName);
    if (!rights.update)
        return false;
    // Where power and status are editable, they must be valid values. Where they are not, they
    // must equal the stored values exactly. For example, an ordinary user who sends 管理员 for
    // himself is refused; the value is not just dropped.
    if (rights.editPowerAndStatus ? !validPowerAndStatus(power, status)
                                  : (power != stored->power || status != stored->status))
        return false;
    Statement update{QStringLiteral(" update tb_User set ")};
    update.line(QStringLiteral(" UserName =?"))
        .bind(stored->userName)
        .line(QStringLiteral(" ,RealName =?"))
        .bind(realName);
    // An empty password leaves PWD out of the update, so the stored hash stays.
    if (!password.isEmpty())
        update.line(QStringLiteral(" ,PWD =?")).bind(PasswordHash::make(password));
    update.line(QStringLiteral(" ,Power =?"))
        .bind(power)
        .line(QStringLiteral(" ,Status =?"))
        .bind(status)
        .line(QStringLiteral(" where ID =?"))
        .bind(*key);
    // Both texts use the stored user name. The after text carries the password marker only when a
    // new password was given.
    return logged(ChangeLog::kEditUser,
                  accountText(stored->userName, stored->realName, stored->power, stored->status),
                  accountText(stored->userName, realName, power, status, !password.isEmpty()),
                  [&update] { return ExecUpdate(update); });
}

bool DeleteUser(const QString& id)
{
    const std::optional<qlonglong> key = parseId(id);
    if (!key)
        return false;
    const std::optional<StoredAccount> stored = storedAccount(*key);
    // The delete rights also come from the stored name. For example, an administrator other than
    // admin gets no rights on admin.
    if (!stored || !RightsOnAccount(CurrentUserName(), CurrentUserPower(), stored->userName).remove)
        return false;
    const Statement remove =
        Statement{QStringLiteral(" delete from tb_User ")}.line(QStringLiteral(" where ID =?")).bind(*key);
    // The before text holds the removed account and the after text stays empty.
    return logged(ChangeLog::kDeleteUser,
                  accountText(stored->userName, stored->realName, stored->power, stored->status), {},
                  [&remove] { return ExecDelete(remove); });
}

bool UserNameExists(const QString& userName)
{
    // The last argument makes the lookup ignore letter case. Blanks are not trimmed, so "admin "
    // does not match admin.
    return Exists(QStringLiteral("tb_User"), QStringLiteral("UserName"), userName, true);
}

bool RealNameExists(const QString& realName)
{
    return Exists(QStringLiteral("tb_User"), QStringLiteral("RealName"), realName, true);
}
