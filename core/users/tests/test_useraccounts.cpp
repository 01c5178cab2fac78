/*
 * Tests the account operations and the account-editing layer built on them, each test on a fresh
 * TestEnvironment database. The shared rights rows drive one test that compares RightsOnAccount
 * with what UpdateUser and DeleteUser actually allow. Other tests cover hashing and refusals on
 * insert, the change log written with every change, unusable IDs, case-blind name checks and
 * listing order. The rest go through AddAccount, ChangeAccount and RemoveAccount, checking the
 * order of their input checks and the message texts they return.
 */
#include "core/storage/ChangeLog.h"
#include "core/users/AccountEditing.h"
#include "core/users/PasswordHash.h"
#include "core/users/Session.h"
#include "core/users/SignIn.h"
#include "core/users/UserAccounts.h"
#include "core/users/UserRights.h"
#include "core/users/tests/AccountRightsCases.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestMain.h"

#include <QTest>

class TestUserAccounts : public QObject
{
    Q_OBJECT

    static QString idOf(const TestEnvironment& env, const QString& userName)
    {
        // A name with no row gives an empty ID text. That makes the later helper queries return
        // nothing and the operations refuse the ID.
        return env.scalar(QStringLiteral("select ID from tb_User where UserName = '%1'").arg(userName));
    }
    // Reads one column of the row with the given ID as text. An empty result means the row is
    // gone, which the delete check relies on.
    static QString field(const TestEnvironment& env, const QString& field, const QString& id)
    {
        return env.scalar(QStringLiteral("select %1 from tb_User where ID = %2").arg(field, id));
    }

private Q_SLOTS:
    void rightsAreEnforcedByTheOperations_data() { AccountRightsCases::addColumnsAndRows(); }
    void rightsAreEnforcedByTheOperations()
    {
        QFETCH(QString, viewerName);
        QFETCH(QString, viewerPower);
        QFETCH(QString, selected);
        QFETCH(bool, editPowerAndStatus);
        QFETCH(bool, update);
        QFETCH(bool, remove);
        TestEnvironment env;
        AccountRightsCases::addAccounts(env);
        // The session is set to the row's viewer, so the operations check the same rights the
        // table is asked about. The real name given here plays no part.
        SetCurrentUser(viewerName, QStringLiteral("看的人"), viewerPower);

        // The plain table must match the row before the operations are tried against the database.
        QCOMPARE(RightsOnAccount(viewerName, viewerPower, selected),
                 (AccountRights{editPowerAndStatus, update, remove}));

        const QString id = idOf(env, selected);
        const QString power = field(env, QStringLiteral("Power"), id);
        const QString status = field(env, QStringLiteral("Status"), id);
        // This is the opposite of the stored rights, so the first update is a real change of
        // power.
        const QString otherPower = power == kPowerAdministrator ? kPowerOrdinary : kPowerAdministrator;

        // Changing rights is allowed only where the boxes are enabled.
        QCOMPARE(UpdateUser(id, selected, QStringLiteral("新名"), QStringLiteral("new"), otherPower, status),
                 update && editPowerAndStatus);
        // Power changes only where both updating and the rights boxes are allowed. In every other
        // row UpdateUser refuses before writing, and the stored power stays.
        QCOMPARE(field(env, QStringLiteral("Power"), id), update && editPowerAndStatus ? otherPower : power);
        // Full name and password with the loaded rights and status written back.
        const QString nowPower = field(env, QStringLiteral("Power"), id);
        QCOMPARE(UpdateUser(id, selected, QStringLiteral("又一名"), QStringLiteral("new2"), nowPower, status),
                 update);
        QCOMPARE(field(env, QStringLiteral("RealName"), id) == QStringLiteral("又一名"), update);
        // The password "new2" is hashed in only when the update ran. Otherwise the old hash of
        // "pw" remains and does not verify "new2".
        QCOMPARE(PasswordHash::verify(field(env, QStringLiteral("PWD"), id), QStringLiteral("new2")), update);

        QCOMPARE(DeleteUser(id), remove);
        // After a delete the ID query finds nothing, so the empty text marks the removal.
        QCOMPARE(field(env, QStringLiteral("ID"), id).isEmpty(), remove);
        QVERIFY(env.dialogs.shown.isEmpty());
    }

    void insertHashesAndRefuses()
    {
        TestEnvironment env;
        // Nobody is signed in, and the empty power is not administrator, so the insert is refused.
        QVERIFY(!InsertUser(QStringLiteral("new"), QStringLiteral("新"), QString(), kPowerOrdinary,
                            kStatusActive));
        SetCurrentUser(QStringLiteral("lee"), QStringLiteral("李四"), kPowerOrdinary);
        QVERIFY(!InsertUser(QStringLiteral("new"), QStringLiteral("新"), QString(), kPowerOrdinary,
                            kStatusActive));
        SetCurrentUser(QStringLiteral("admin"), QStringLiteral("管理员"), kPowerAdministrator);
        // The name exists as admin in another letter case, so it counts as taken.
        QVERIFY(!InsertUser(QStringLiteral("ADMIN"), QStringLiteral("另一个"), QString(), kPowerOrdinary,
                            kStatusActive));
        // An unknown rights value is refused even for an administrator.
        QVERIFY(!InsertUser(QStringLiteral("new"), QStringLiteral("新"), QString(), QStringLiteral("超级"),
                            kStatusActive));
        QVERIFY(InsertUser(QStringLiteral("new"), QStringLiteral("新"), QString(), kPowerOrdinary,
                           kStatusActive));
        const QString stored = env.scalar(QStringLiteral("select PWD from tb_User where UserName = 'new'"));
        QVERIFY(PasswordHash::isHash(stored)); // the empty password is hashed too
        // The empty password was hashed, and a blank sign-in trims to empty and matches it.
        QVERIFY(SignIn(QStringLiteral("new"), QStringLiteral(" "), false));
        // Only admin and new are in the table, so none of the refused inserts wrote a row.
        QCOMPARE(env.scalar(QStringLiteral("select count(*) from tb_User")), QStringLiteral("2"));
    }

    /// Adding, changing and removing an account each write one log row in the same transaction,
    /// naming the account but never its password; a refused change writes none.
    void accountChangesAreLogged()
    {
        TestEnvironment env;
        SetCurrentUser(QStringLiteral("admin"), QStringLiteral("管理员"), kPowerAdministrator);
        const auto rows = [&env] { return env.scalar(QStringLiteral("select count(*) from tb_ChangeLog")); };
        QVERIFY(InsertUser(QStringLiteral("lee"), QStringLiteral("李四"), QStringLiteral("secret1"),
                           kPowerOrdinary, kStatusActive));
        const QString id = idOf(env, QStringLiteral("lee"));
        QVERIFY(UpdateUser(id, QStringLiteral("lee"), QStringLiteral("李四四"), QStringLiteral("secret2"),
                           kPowerOrdinary, kStatusActive));
        // A different user name is refused before logged runs, so no log row is added. The count
        // of three below confirms this.
        QVERIFY(!UpdateUser(id, QStringLiteral("other"), QStringLiteral("x"), QString(), kPowerOrdinary,
                            kStatusActive));
        QVERIFY(DeleteUser(id));
        const QList<ChangeLogEntry> log = ChangeLog::read();
        QCOMPARE(rows(), QStringLiteral("3"));
        QCOMPARE(log.at(0).operation, ChangeLog::kAddUser);
        QCOMPARE(log.at(1).operation, ChangeLog::kEditUser);
        QCOMPARE(log.at(2).operation, ChangeLog::kDeleteUser);
        QVERIFY(log.at(1).before.contains(QStringLiteral("李四")));
        QVERIFY(log.at(1).after.contains(QStringLiteral("李四四")));
        QVERIFY(log.at(1).after.contains(QStringLiteral("已修改")));
        // A delete logs the old account in the before text and leaves the after text empty.
        QVERIFY(log.at(2).after.isEmpty());
        for (const ChangeLogEntry& e : log) {
            QCOMPARE(e.userName, QStringLiteral("admin"));
            // Neither password appears in any log text, only the changed marker.
            QVERIFY(!QString(e.before + e.after).contains(QStringLiteral("secret")));
        }
        // The three appended rows must leave the log's chain check intact.
        QVERIFY(ChangeLog::checkChain().intact());

        // A log row that cannot be written keeps the account unchanged.
        env.failWhen(QStringLiteral("tb_ChangeLog"), QStringLiteral("insert"), QString(),
                     QStringLiteral("disk full"));
        // The log insert now fails with "disk full", so logged returns false and the added account
        // is not kept.
        QVERIFY(!InsertUser(QStringLiteral("kim"), QStringLiteral("金"), QString(), kPowerOrdinary,
                            kStatusActive));
        QCOMPARE(idOf(env, QStringLiteral("kim")), QString());
        // The failure's message reaches a dialog through the error report in logged.
        QVERIFY(env.dialogs.allTexts().join(QLatin1Char(' ')).contains(QStringLiteral("disk full")));
    }

    void updateAndDeleteNeedAnExistingNumericId()
    {
        TestEnvironment env;
        SetCurrentUser(QStringLiteral("admin"), QStringLiteral("管理员"), kPowerAdministrator);
        // "99" names no row, while "ID", an empty text and "1 or 1=1" are not whole numbers, so
        // parseId rejects them before any query.
        for (const QString& id :
             {QStringLiteral("99"), QStringLiteral("ID"), QString(), QStringLiteral("1 or 1=1")}) {
            QVERIFY2(!UpdateUser(id, QStringLiteral("admin"), QStringLiteral("x"), QString(),
                                 kPowerAdministrator, kStatusActive),
                     qPrintable(id));
            QVERIFY2(!DeleteUser(id), qPrintable(id));
        }
        // A user name is never changed through an update.
        QVERIFY(!UpdateUser(QStringLiteral("1"), QStringLiteral("root"), QStringLiteral("x"), QString(),
                            kPowerAdministrator, kStatusActive));
        // ID 1 is the delivered admin. The refused rename left its real name unchanged, so nothing
        // was written.
        QCOMPARE(env.scalar(QStringLiteral("select RealName from tb_User where ID = 1")),
                 QStringLiteral("管理员"));
    }

    void namesExistIgnoringCase()
    {
        TestEnvironment env;
        QVERIFY(UserNameExists(QStringLiteral("ADMIN")));
        // The lookup ignores letter case but not a trailing blank.
        QVERIFY(!UserNameExists(QStringLiteral("admin ")));
        QVERIFY(RealNameExists(QStringLiteral("管理员")));
        // No delivered account has an empty real name, so the empty text is not found.
        QVERIFY(!RealNameExists(QString()));
    }

    void accountsAreListedByIdWithoutPasswords()
    {
        TestEnvironment env;
        AccountRightsCases::addAccounts(env);
        const QList<UserAccount> accounts = ReadUserAccounts();
        // admin plus the three added accounts. kim, added last, has the highest ID and comes last.
        QCOMPARE(accounts.size(), 4);
        QCOMPARE(accounts.at(3),
                 (UserAccount{idOf(env, QStringLiteral("kim")).toLongLong(), QStringLiteral("kim"),
                              QStringLiteral("金"), kPowerOrdinary, kStatusInactive}));
        for (int i = 1; i < accounts.size(); ++i)
            QVERIFY(accounts.at(i - 1).id < accounts.at(i).id);
        // Only active accounts are listed, so the inactive kim is left out.
        QCOMPARE(ActiveUserNames(),
                 (QStringList{QStringLiteral("admin"), QStringLiteral("boss"), QStringLiteral("lee")}));
    }

    void addChecksInOrder_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("real");
        QTest::addColumn<QString>("pwd");
        QTest::addColumn<QString>("conf");
        QTest::addColumn<bool>("done");
        // The rows fail at successive checks: an empty trimmed user name, differing passwords, a
        // user name taken in any case, then a real name taken in any case.
        QTest::addColumn<QString>("message");
        // clang-format off
        QTest::newRow("empty user name")        << " \t"   << "x"    << "a"  << "b"   << false << "提示: 用户名不能为空！";
        // The names pass, but "a" and "b" differ, so the password check stops this row.
        QTest::newRow("passwords differ")       << "new"   << "李四" << "a"  << "b"   << false << "提示: 两次输入的密码不相同！";
        // "a" and "a " are equal after trimming, so this row passes the password check and stops
        // at the user name.
        QTest::newRow("name taken, other case") << "ADMIN" << "李四" << "a"  << "a "  << false << "提示: 用户名已存在！";
        // 李四 is lee's real name, and the empty passwords agree, so the real-name check is reached.
        QTest::newRow("full name taken")        << "new"   << "李四" << ""   << ""    << false << "提示: 真实姓名已存在！";
        // BOB matches the real name Bob of the bob row added below, so real names are also
        // compared without regard to case.
        QTest::newRow("full name, other case")  << "new"   << "BOB"  << ""   << ""    << false << "提示: 真实姓名已存在！";
        // The blank account added below has an empty real name, so an empty real name is taken as
        // well.
        QTest::newRow("empty full name taken")  << "new"   << ""     << ""   << ""    << false << "提示: 真实姓名已存在！";
        // User name, real name and both passwords are trimmed, so the account is stored as new
        // with 新 and the password p.
        QTest::newRow("added, trimmed")         << " new " << "新 "  << "p " << " p"  << true  << "提示: 增加成功！";
        // clang-format on
    }
    void addChecksInOrder()
    {
        QFETCH(QString, user);
        QFETCH(QString, real);
        QFETCH(QString, pwd);
        QFETCH(QString, conf);
        QFETCH(bool, done);
        QFETCH(QString, message);
        TestEnvironment env;
        AccountRightsCases::addAccounts(env);
        // Adds blank and bob, whose real names the real-name rows rely on.
        env.exec(
            QStringLiteral("insert into tb_User(UserName,RealName,PWD,Power,Status) "
                           "values('blank','','','普通用户','有效'), ('bob','Bob','','普通用户','有效')"));
        SetCurrentUser(QStringLiteral("admin"), QStringLiteral("管理员"), kPowerAdministrator);
        const AccountOutcome outcome = AddAccount({user, real, pwd, conf, kPowerOrdinary, kStatusActive});
        QCOMPARE(outcome.message, message);
        QCOMPARE(outcome.done, done);
        // admin, boss, lee, kim, blank and bob make six rows, and a successful add makes seven.
        QCOMPARE(env.scalar(QStringLiteral("select count(*) from tb_User")),
                 done ? QStringLiteral("7") : QStringLiteral("6"));
        if (done) {
            QCOMPARE(field(env, QStringLiteral("RealName"), idOf(env, QStringLiteral("new"))),
                     QStringLiteral("新"));
            QVERIFY(PasswordHash::verify(field(env, QStringLiteral("PWD"), idOf(env, QStringLiteral("new"))),
                                         QStringLiteral("p")));
        }
    }

    void addOutsideTheRightsFails()
    {
        TestEnvironment env;
        SetCurrentUser(QStringLiteral("lee"), QStringLiteral("李四"), kPowerOrdinary);
        const AccountOutcome outcome =
            AddAccount({QStringLiteral("new"), QStringLiteral("新"), {}, {}, kPowerOrdinary, kStatusActive});
        // An ordinary user may not add accounts, and AddAccount reports that with its general
        // failure text.
        QCOMPARE(outcome.message, QStringLiteral("提示: 增加失败！"));
        QVERIFY(!outcome.done);
    }

    void changeChecksOnlyThePasswords_data()
    {
        QTest::addColumn<QString>("real");
        QTest::addColumn<QString>("pwd");
        QTest::addColumn<QString>("conf");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("signsInWith");
        // clang-format off
        QTest::newRow("passwords differ")           << "新名" << "a"   << "b"  << "提示: 两次输入的密码不相同！" << "pw";
        // Changing checks only the passwords, so a real name another account holds is accepted
        // here, unlike when adding.
        QTest::newRow("real name of another")       << "老板" << ""    << ""   << "提示: 修改成功！"           << "pw";
        // An empty password and a blank confirmation are equal after trimming, and the empty
        // password keeps the stored hash of "pw".
        QTest::newRow("empty password keeps it")    << "新名" << ""    << " "  << "提示: 修改成功！"           << "pw";
        // Both trim to "neu", which becomes the new password.
        QTest::newRow("new password, trimmed")      << "新名" << "neu " << "neu" << "提示: 修改成功！"         << "neu";
        // clang-format on
    }
    void changeChecksOnlyThePasswords()
    {
        QFETCH(QString, real);
        QFETCH(QString, pwd);
        QFETCH(QString, conf);
        QFETCH(QString, message);
        QFETCH(QString, signsInWith);
        TestEnvironment env;
        AccountRightsCases::addAccounts(env);
        SetCurrentUser(QStringLiteral("admin"), QStringLiteral("管理员"), kPowerAdministrator);
        const QString id = idOf(env, QStringLiteral("lee"));
        const AccountOutcome outcome =
            ChangeAccount(id, {QStringLiteral("lee"), real, pwd, conf, kPowerOrdinary, kStatusActive});
        QCOMPARE(outcome.message, message);
        // done is true exactly when the success text comes back.
        QCOMPARE(outcome.done, message == QStringLiteral("提示: 修改成功！"));
        // On refusal the real name stays 李四.
        QCOMPARE(field(env, QStringLiteral("RealName"), id), outcome.done ? real : QStringLiteral("李四"));
        // The stored hash must verify the expected password: "pw" unless a new one was set.
        QVERIFY(PasswordHash::verify(field(env, QStringLiteral("PWD"), id), signsInWith));
    }

    void changeAndRemoveOfAMissingAccountFail()
    {
        TestEnvironment env;
        SetCurrentUser(QStringLiteral("admin"), QStringLiteral("管理员"), kPowerAdministrator);
        const AccountInput input{QStringLiteral("x"), {}, {}, {}, kPowerOrdinary, kStatusActive};
        // "99" names no account, so the change fails with the change failure text.
        QCOMPARE(ChangeAccount(QStringLiteral("99"), input).message, QStringLiteral("提示: 修改失败！"));
        const AccountOutcome removed = RemoveAccount(QStringLiteral("99"));
        QCOMPARE(removed.message, QStringLiteral("提示: 删除失败！"));
        QVERIFY(!removed.done);
        const QString adminId = idOf(env, QStringLiteral("admin"));
        // admin cannot delete himself, and the refusal gives the same text as for a missing
        // account.
        QCOMPARE(RemoveAccount(adminId).message, QStringLiteral("提示: 删除失败！")); // never admin himself
    }
};

RECEIPTS_CORE_TEST_MAIN(TestUserAccounts)
#include "test_useraccounts.moc"
