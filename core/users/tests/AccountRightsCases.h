/*
 * Shared test data for the account rights table. addAccounts adds three accounts beside the
 * delivered admin. addColumnsAndRows declares the viewer, the selected account name and the three
 * expected rights, then adds one row per case. A test's _data slot calls addColumnsAndRows, and
 * the test slot calls addAccounts first, because the rows name boss, lee and kim.
 */
#pragma once

#include "core/users/PasswordHash.h"
#include "core/users/Session.h"
#include "tests/support/TestEnvironment.h"

#include <QTest>

/// The rights table of the user window, one row per case, shared by the core test (the account
/// operations refuse what the table forbids) and the window test (the buttons follow it).
/// Accounts: admin (delivered), boss (administrator), lee and kim (ordinary users).
namespace AccountRightsCases {

inline void addAccounts(const TestEnvironment& env)
{
    // One hash is made and used for all three rows, so each account signs in with "pw".
    const QString hash = PasswordHash::make(QStringLiteral("pw"));
    // kim is inactive. It still has a row, so it can be selected, but it is absent from the active
    // user names.
    env.exec(QStringLiteral("insert into tb_User(UserName,RealName,PWD,Power,Status) values "
                            "('boss','老板','%1','管理员','有效'), ('lee','李四','%1','普通用户','有效'), "
                            "('kim','金','%1','普通用户','失效')")
                 .arg(hash));
}

inline void addColumnsAndRows()
{
    QTest::addColumn<QString>("viewerName");
    QTest::addColumn<QString>("viewerPower");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("editPowerAndStatus");
    QTest::addColumn<bool>("update");
    QTest::addColumn<bool>("remove");

    const QString admin = kPowerAdministrator;
    const QString ordinary = kPowerOrdinary;
    // clang-format off
    QTest::newRow("admin on admin")                 << "admin" << admin << "admin" << false << true  << false;
    // The viewer names differ in letter case on purpose. admin is recognised in any case, while an
    // ordinary user's own account must match exactly, as the "LEE" row shows.
    QTest::newRow("ADMIN (letter case) on admin")   << "ADMIN" << admin << "admin" << false << true  << false;
    QTest::newRow("admin on an administrator")      << "admin" << admin << "boss"  << true  << true  << true;
    QTest::newRow("admin on an ordinary user")      << "Admin" << admin << "lee"   << true  << true  << true;
    // An administrator other than admin gets no rights at all on admin, not even updating.
    QTest::newRow("administrator on admin")         << "boss"  << admin << "admin" << false << false << false;
    // An administrator other than admin may delete himself and change his own rights, unlike
    // admin.
    QTest::newRow("administrator on himself")       << "boss"  << admin << "boss"  << true  << true  << true;
    QTest::newRow("administrator on ordinary user") << "boss"  << admin << "kim"   << true  << true  << true;
    QTest::newRow("ordinary user on himself")       << "lee"   << ordinary << "lee" << false << true << false;
    QTest::newRow("ordinary user, name in other case") << "LEE" << ordinary << "lee" << false << false << false;
    QTest::newRow("ordinary user on another")       << "lee"   << ordinary << "kim"   << false << false << false;
    QTest::newRow("ordinary user on admin")         << "lee"   << ordinary << "admin" << false << false << false;
    // An empty viewer name and an empty power stand for nobody signed in.
    QTest::newRow("not signed in on admin")         << ""      << ""    << "admin" << false << false << false;
    QTest::newRow("not signed in on ordinary user") << ""      << ""    << "lee"   << false << false << false;
    // A power that is neither administrator nor ordinary user gets no rights, even on its own
    // account.
    QTest::newRow("unknown rights on himself")      << "lee"   << "访客" << "lee"  << false << false << false;
    // clang-format on
}

} // namespace AccountRightsCases
