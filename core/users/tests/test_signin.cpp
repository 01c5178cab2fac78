/*
 * Tests sign-in, the signed-in user text, password hashing, the direct-login setting and password
 * trimming. Each test uses a fresh TestEnvironment database. The signIn cases check the result,
 * the recorded user name and the DirectLogin setting together, so a refused sign-in must leave all
 * three unchanged. Other tests cover upgrading legacy plain passwords, which of several rows with
 * one name decides, and how DirectLogin contents are read. The tests also check that no dialog
 * appears, since these calls report only through their results or exceptions.
 */
#include "core/common/AppError.h"
#include "core/common/TextRules.h"
#include "core/users/DirectLogin.h"
#include "core/users/PasswordHash.h"
#include "core/users/Session.h"
#include "core/users/SignIn.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestMain.h"

#include <QTest>

class TestSignIn : public QObject
{
    Q_OBJECT

    /// Accounts beside the delivered admin (empty legacy password): an ordinary user, a disabled
    /// one, one with a quote in the name, all with hashed passwords.
    static void addAccounts(const TestEnvironment& env)
    {
        // Each single quote in the name is doubled so that "o'brien" fits into the literal SQL
        // text. The other values go in as given.
        const auto add = [&env](const QString& name, const QString& real, const QString& pwd,
                                const QString& power, const QString& status) {
            env.exec(QStringLiteral("insert into tb_User(UserName,RealName,PWD,Power,Status) "
                                    "values('%1','%2','%3','%4','%5')")
                         .arg(QString(name).replace(QLatin1Char('\''), QStringLiteral("''")), real,
                              PasswordHash::make(pwd), power, status));
        };
        add(QStringLiteral("lee"), QStringLiteral("李四"), QStringLiteral("secret"), kPowerOrdinary,
            QStringLiteral("有效"));
        // gone is an inactive administrator, so even its right password is refused.
        add(QStringLiteral("gone"), QStringLiteral("王五"), QStringLiteral("x"), kPowerAdministrator,
            QStringLiteral("失效"));
        add(QStringLiteral("o'brien"), QStringLiteral("奥"), QStringLiteral("pw"), kPowerOrdinary,
            QStringLiteral("有效"));
    }

private Q_SLOTS:
    void signIn_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("signedIn"); // empty: refused

        QTest::newRow("right password") << "lee"
                                        << "secret"
                                        << "lee";
        // Passwords compare exactly, so a single letter in another case is refused.
        QTest::newRow("wrong password") << "lee"
                                        << "secreT"
                                        << "";
        // A hashed account does not accept an empty password. Only a legacy empty stored password
        // does, as admin's does below.
        QTest::newRow("empty password for a hashed account") << "lee"
                                                             << ""
                                                             << "";
        QTest::newRow("disabled account") << "gone"
                                          << "x"
                                          << "";
        // An unknown name returns no row, so the loop never runs and the result is false.
        QTest::newRow("unknown name") << "nobody"
                                      << ""
                                      << "";
        // The name is bound as typed, so a trailing blank finds no row. Blanks around the password
        // are treated differently.
        QTest::newRow("trailing blank in the name") << "lee "
                                                    << "secret"
                                                    << "";
        QTest::newRow("blanks around the password") << "lee"
                                                    << "  secret \t"
                                                    << "lee";
        QTest::newRow("quote in the name") << "o'brien"
                                           << "pw"
                                           << "o'brien";
        // Name and password are bound as parameters, so SQL text in them is only a value that
        // matches nothing.
        QTest::newRow("SQL in the name") << "x' or '1'='1"
                                         << ""
                                         << "";
        QTest::newRow("SQL in the password") << "lee"
                                             << "' or '1'='1"
                                             << "";
        // The lookup matches "Admin" to the stored admin, following the database's comparison, and
        // "  " trims to the empty password admin holds. The recorded name is the stored "admin",
        // not the typed one.
        QTest::newRow("admin, other letter case, blanks as password") << "Admin"
                                                                      << "  "
                                                                      << "admin";
    }
    void signIn()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, signedIn);
        TestEnvironment env;
        addAccounts(env);
        // DirectLogin is first set to a marker, so a refused sign-in can be seen to leave it
        // alone.
        env.exec(QStringLiteral("update tb_Setting set Content = 'unchanged' where Item = 'DirectLogin'"));

        QCOMPARE(SignIn(name, password, true), !signedIn.isEmpty());
        QCOMPARE(CurrentUserName(), signedIn);
        // A successful sign-in with true writes "-1". The next test shows that false writes "0".
        QCOMPARE(env.scalar(QStringLiteral("select Content from tb_Setting where Item = 'DirectLogin'")),
                 signedIn.isEmpty() ? QStringLiteral("unchanged") : QStringLiteral("-1"));
        QVERIFY(env.dialogs.shown.isEmpty());
    }

    void signedInUserIsRecordedWithStatusText()
    {
        TestEnvironment env;
        addAccounts(env);
        // Before any sign-in the session name is empty, so the not-signed-in text appears.
        QCOMPARE(SignedInUserText(), QStringLiteral("当前用户: [未登录]"));
        QVERIFY(SignIn(QStringLiteral("lee"), QStringLiteral("secret"), false));
        QCOMPARE(CurrentUserPower(), kPowerOrdinary);
        QCOMPARE(CurrentRealName(), QStringLiteral("李四"));
        // The text is the real name, then the user name in parentheses, then the rights after two
        // blanks.
        QCOMPARE(SignedInUserText(), QStringLiteral("当前用户: 李四(lee)  权限: 普通用户"));
        QCOMPARE(env.scalar(QStringLiteral("select Content from tb_Setting where Item = 'DirectLogin'")),
                 QStringLiteral("0"));
    }

    void legacyPlainPasswordIsAcceptedOnceAndUpgraded()
    {
        TestEnvironment env;
        env.exec(QStringLiteral("insert into tb_User(UserName,RealName,PWD,Power,Status) "
                                "values('old','老用户','Plain1','普通用户','有效')"));
        // The stored legacy value is "Plain1". Case differs here, while " Plain1 " on the next
        // line trims to a match.
        QVERIFY(!SignIn(QStringLiteral("old"), QStringLiteral("plain1"), false)); // exact comparison
        QVERIFY(SignIn(QStringLiteral("old"), QStringLiteral(" Plain1 "), false));
        const QString stored = env.scalar(QStringLiteral("select PWD from tb_User where UserName = 'old'"));
        // After the successful sign-in, the row holds a hash that still verifies the same
        // password. The plain text itself no longer appears in it.
        QVERIFY(PasswordHash::isHash(stored));
        QVERIFY(!stored.contains(QStringLiteral("Plain1")));
        QVERIFY(PasswordHash::verify(stored, QStringLiteral("Plain1")));
        // The delivered admin with its empty password is upgraded the same way.
        QVERIFY(SignIn(QStringLiteral("admin"), QString(), false));
        QVERIFY(PasswordHash::isHash(
            env.scalar(QStringLiteral("select PWD from tb_User where UserName = 'admin'"))));
        // The second sign-in with an empty password goes through the new hash, and "x" is still
        // refused.
        QVERIFY(SignIn(QStringLiteral("admin"), QString(), false));
        QVERIFY(!SignIn(QStringLiteral("admin"), QStringLiteral("x"), false));
    }

    void firstMatchingActiveAccountDecides()
    {
        TestEnvironment env;
        const QString hash = PasswordHash::make(QStringLiteral("same"));
        // Three rows share the name and the hash. The inactive 甲 is filtered out by the query, and
        // of the two active rows, 乙, which the query returns first, signs in rather than the
        // administrator 丙.
        env.exec(QStringLiteral("insert into tb_User(UserName,RealName,PWD,Power,Status) values "
                                "('twin','甲','%1','普通用户','失效'), ('twin','乙','%1','普通用户','有效'), "
                                "('twin','丙','%1','管理员','有效')")
                     .arg(hash));
        QVERIFY(SignIn(QStringLiteral("twin"), QStringLiteral("same"), false));
        QCOMPARE(CurrentRealName(), QStringLiteral("乙"));
        QCOMPARE(CurrentUserPower(), kPowerOrdinary);
    }

    void passwordHashes()
    {
        // Two hashes of the same empty password differ, yet each verifies it.
        const QString a = PasswordHash::make(QString());
        const QString b = PasswordHash::make(QString());
        QVERIFY(PasswordHash::isHash(a));
        QVERIFY(a != b); // salted
        QVERIFY(PasswordHash::verify(a, QString()));
        // verify does not trim, so a single blank does not match the empty password.
        QVERIFY(!PasswordHash::verify(a, QStringLiteral(" ")));
        QVERIFY(!PasswordHash::needsUpgrade(a));
        // A value that is not a hash needs an upgrade, while a fresh hash does not.
        QVERIFY(PasswordHash::needsUpgrade(QStringLiteral("plain")));
        // Non-ASCII passwords round-trip through make and verify.
        QVERIFY(PasswordHash::verify(PasswordHash::make(QStringLiteral("密码")), QStringLiteral("密码")));
    }

    void readDirectLogin_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("on");
        // Content counts as on for -1, another number such as 2, and True with blanks around it.
        // It counts as off for 0, empty, blanks and FALSE.
        QTest::newRow("-1") << "-1" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blanks") << "  " << false;
        QTest::newRow("word True with blanks") << " True " << true;
        QTest::newRow("FALSE") << "FALSE" << false;
        QTest::newRow("other number") << "2" << true;
    }
    void readDirectLogin()
    {
        QFETCH(QString, content);
        QFETCH(bool, on);
        TestEnvironment env;
        env.exec(
            QStringLiteral("update tb_Setting set Content = '%1' where Item = 'DirectLogin'").arg(content));
        QCOMPARE(ReadDirectLogin(), on);
    }

    void directLoginEdgeCases()
    {
        TestEnvironment env;
        QVERIFY(!ReadDirectLogin()); // delivered "0"
        QVERIFY(WriteDirectLogin(true));
        QCOMPARE(env.scalar(QStringLiteral("select Content from tb_Setting where Item = 'DirectLogin'")),
                 QStringLiteral("-1"));
        QVERIFY(ReadDirectLogin());
        env.exec(QStringLiteral("update tb_Setting set Content = 'abc' where Item = 'DirectLogin'"));
        // Content that is neither a number nor a true/false word, such as "abc", throws
        // ConvertError instead of counting as off.
        QVERIFY_THROWS_EXCEPTION(ConvertError, ReadDirectLogin());
        env.exec(QStringLiteral("delete from tb_Setting where Item = 'DirectLogin'"));
        // With the setting row gone, reading gives off and writing returns false, still without a
        // dialog.
        QVERIFY(!ReadDirectLogin());
        QVERIFY(!WriteDirectLogin(true));
        QVERIFY(env.dialogs.shown.isEmpty());
    }

    void trimRemovesBlanksAndControls()
    {
        // Both ends lose blanks and control characters such as tab, CR, LF and \x01, while the
        // inner blank stays.
        QCOMPARE(TrimBlanks(QStringLiteral("\t\r\n a b \x01")), QStringLiteral("a b"));
        // A text of blanks only becomes empty.
        QCOMPARE(TrimBlanks(QStringLiteral("   ")), QString());
    }
};

RECEIPTS_CORE_TEST_MAIN(TestSignIn)
#include "test_signin.moc"
