/*
 * Signs a user in against tb_User and builds the texts the interface shows about sign-in. SignIn
 * looks up the active rows with the typed name and checks the trimmed password with PasswordHash.
 * If the stored value is a legacy plain password, SignIn replaces it with a hash. It then records
 * the user through SetCurrentUser and writes the direct-login setting. SignedInUserText later
 * reads those session values back.
 */
#include "core/users/SignIn.h"

#include "core/common/TextRules.h"
#include "core/storage/AdoHelper.h"
#include "core/users/DirectLogin.h"
#include "core/users/PasswordHash.h"
#include "core/users/Session.h"
#include "core/users/UserAccounts.h"

QString SignInFailedText()
{
    return QStringLiteral("登录失败，可能存在以下原因：\r\r1、用户名或密码错误；\r2、帐号失效。");
}

QString SignedInUserText()
{
    // An empty session name means nobody has signed in, so no real name or rights are shown.
    if (CurrentUserName().isEmpty())
        return QStringLiteral("当前用户: [未登录]");
    return QStringLiteral("当前用户: ") + CurrentRealName() + QLatin1Char('(') + CurrentUserName() +
           QStringLiteral(")  权限: ") + CurrentUserPower();
}

bool SignIn(const QString& userName, const QString& password, bool directLogin)
{
    // Only the password is trimmed: "  secret \t" checks as "secret". The name is bound as typed,
    // so "lee " finds no row.
    const QString typed = TrimBlanks(password);
    ResultSet rs;
    GetQuery(rs, Statement{QStringLiteral(" select * "), QStringLiteral(" from tb_User ")}
                     .line(QStringLiteral(" where UserName=?"))
                     .bind(userName)
                     .line(QStringLiteral(" and Status =?"))
                     .bind(kStatusActive));
    for (rs.first(); !rs.eof(); rs.next()) { // a failed query throws here
        const QString stored = rs.asString(QStringLiteral("PWD"));
        // A row whose password does not match is skipped. Among several active rows with one name,
        // the first match signs in.
        if (!PasswordHash::verify(stored, typed))
            continue;
        // The update's where clause also requires the old stored value. A password changed since
        // this row was read therefore stays as it is.
        if (PasswordHash::needsUpgrade(stored)) {
            // Only if nobody changed the password meanwhile.
            ExecUpdate(Statement{QStringLiteral(" update tb_User set PWD =? ")}
                           .bind(PasswordHash::make(typed))
                           .line(QStringLiteral(" where ID =? and PWD =?"))
                           .bind(rs.value(QStringLiteral("ID")))
                           .bind(stored));
        }
        SetCurrentUser(rs.asString(QStringLiteral("UserName")), rs.asString(QStringLiteral("RealName")),
                       rs.asString(QStringLiteral("Power")));
        WriteDirectLogin(directLogin);
        return true;
    }
    return false;
}
