#include "core/common/Session.h"
#include "core/users/PasswordHash.h"
#include "core/users/SignIn.h"
#include "core/users/UserAccounts.h"
#include "core/users/UserRights.h"
#include "core/users/tests/AccountRightsCases.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestMain.h"

#include <QStandardItemModel>
#include <QTest>

class TestUserAccounts : public QObject
{
    Q_OBJECT

    static QString idOf(const TestEnvironment& env, const QString& userName)
    {
        return env.scalar(QStringLiteral("select ID from tb_User where UserName = '%1'").arg(userName));
    }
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
        SetCurrentUser(viewerName, QStringLiteral("看的人"), viewerPower);

        QCOMPARE(RightsOnAccount(viewerName, viewerPower, selected),
                 (AccountRights{editPowerAndStatus, update, remove}));

        const QString id = idOf(env, selected);
        const QString power = field(env, QStringLiteral("Power"), id);
        const QString status = field(env, QStringLiteral("Status"), id);
        const QString otherPower = power == kPowerAdministrator ? kPowerOrdinary : kPowerAdministrator;

        // Changing rights is allowed only where the boxes are enabled.
        QCOMPARE(UpdateUser(id, selected, QStringLiteral("新名"), QStringLiteral("new"), otherPower, status),
                 update && editPowerAndStatus);
        QCOMPARE(field(env, QStringLiteral("Power"), id), update && editPowerAndStatus ? otherPower : power);
        // Full name and password with the loaded rights and status written back.
        const QString nowPower = field(env, QStringLiteral("Power"), id);
        QCOMPARE(UpdateUser(id, selected, QStringLiteral("又一名"), QStringLiteral("new2"), nowPower, status),
                 update);
        QCOMPARE(field(env, QStringLiteral("RealName"), id) == QStringLiteral("又一名"), update);
        QCOMPARE(PasswordHash::verify(field(env, QStringLiteral("PWD"), id), QStringLiteral("new2")), update);

        QCOMPARE(DeleteUser(id), remove);
        QCOMPARE(field(env, QStringLiteral("ID"), id).isEmpty(), remove);
        QVERIFY(env.dialogs.shown.isEmpty());
    }

    void insertHashesAndRefuses()
    {
        TestEnvironment env;
        QVERIFY(!InsertUser(QStringLiteral("new"), QStringLiteral("新"), QString(), kPowerOrdinary,
                            kStatusActive));
        SetCurrentUser(QStringLiteral("lee"), QStringLiteral("李四"), kPowerOrdinary);
        QVERIFY(!InsertUser(QStringLiteral("new"), QStringLiteral("新"), QString(), kPowerOrdinary,
                            kStatusActive));
        SetCurrentUser(QStringLiteral("admin"), QStringLiteral("管理员"), kPowerAdministrator);
        QVERIFY(!InsertUser(QStringLiteral("ADMIN"), QStringLiteral("另一个"), QString(), kPowerOrdinary,
                            kStatusActive));
        QVERIFY(!InsertUser(QStringLiteral("new"), QStringLiteral("新"), QString(), QStringLiteral("超级"),
                            kStatusActive));
        QVERIFY(InsertUser(QStringLiteral("new"), QStringLiteral("新"), QString(), kPowerOrdinary,
                           kStatusActive));
        const QString stored = env.scalar(QStringLiteral("select PWD from tb_User where UserName = 'new'"));
        QVERIFY(PasswordHash::isHash(stored)); // the empty password is hashed too
        QVERIFY(SignIn(QStringLiteral("new"), QStringLiteral(" "), false));
        QCOMPARE(env.scalar(QStringLiteral("select count(*) from tb_User")), QStringLiteral("2"));
    }

    void updateAndDeleteNeedAnExistingNumericId()
    {
        TestEnvironment env;
        SetCurrentUser(QStringLiteral("admin"), QStringLiteral("管理员"), kPowerAdministrator);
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
        QCOMPARE(env.scalar(QStringLiteral("select RealName from tb_User where ID = 1")),
                 QStringLiteral("管理员"));
    }

    void namesExistIgnoringCase()
    {
        TestEnvironment env;
        QVERIFY(UserNameExists(QStringLiteral("ADMIN")));
        QVERIFY(!UserNameExists(QStringLiteral("admin ")));
        QVERIFY(RealNameExists(QStringLiteral("管理员")));
        QVERIFY(!RealNameExists(QString()));
    }

    void gridListsAccountsWithoutPasswords()
    {
        TestEnvironment env;
        AccountRightsCases::addAccounts(env);
        QStandardItemModel model(0, UserColCount);
        model.setHeaderData(0, Qt::Horizontal, QStringLiteral("序号"));
        model.insertRows(0, 7);
        FillUserGrid(&model);
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("序号"));
        const QStringList row3{QStringLiteral("4"),   idOf(env, QStringLiteral("kim")),
                               QStringLiteral("kim"), QStringLiteral("金"),
                               kPowerOrdinary,        kStatusInactive};
        for (int c = 0; c < UserColCount; ++c)
            QCOMPARE(model.item(3, c)->text(), row3.at(c));
        QCOMPARE(model.item(3, UserColNo)->data(kUserGridSortRole).toInt(), 4);
        QCOMPARE(ActiveUserNames(),
                 (QStringList{QStringLiteral("admin"), QStringLiteral("boss"), QStringLiteral("lee")}));
    }
};

RECEIPTS_CORE_TEST_MAIN(TestUserAccounts)
#include "test_useraccounts.moc"
