/*
 * GUI tests of the user-account window: most tests build a TestEnvironment, seed accounts with
 * AccountRightsCases::addAccounts, choose the signed-in user with SetCurrentUser and only then
 * construct UserWindow, which looks up the window's controls by object name. The tests drive the
 * window with simulated clicks and key presses. They then check button and combo enablement, the
 * message label, grid cells and database values read back through env.scalar. Delete confirmations
 * are answered from env.dialogs.confirmAnswers, so an answer must be enqueued before the delete
 * button is clicked.
 */
#include "core/users/PasswordHash.h"
#include "core/users/Session.h"
#include "core/users/SignIn.h"
#include "core/users/tests/AccountRightsCases.h"
#include "tests/support/GuiTestMain.h"
#include "tests/support/TestEnvironment.h"
#include "ui/common/ReceiptsApplication.h"
#include "ui/users/TfrmUser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

/// The user window with its controls, shown for the user signed in at construction.
struct UserWindow
{
    // Must stay the first member: members initialise in declaration order, so every findChild
    // below runs on an already-built window. A pointer is null if no child has that object name,
    // and the tests dereference them unchecked.
    TfrmUser window;
    QTableView* grid = window.findChild<QTableView*>(QStringLiteral("sgList"));
    QLineEdit* userName = window.findChild<QLineEdit*>(QStringLiteral("edtUserName"));
    QLineEdit* realName = window.findChild<QLineEdit*>(QStringLiteral("edtRealName"));
    QLineEdit* password = window.findChild<QLineEdit*>(QStringLiteral("edtPWD"));
    QLineEdit* confirm = window.findChild<QLineEdit*>(QStringLiteral("edtConfPWD"));
    QComboBox* power = window.findChild<QComboBox*>(QStringLiteral("cbPower"));
    QComboBox* status = window.findChild<QComboBox*>(QStringLiteral("cbStatus"));
    QPushButton* add = window.findChild<QPushButton*>(QStringLiteral("btnAdd"));
    QPushButton* update = window.findChild<QPushButton*>(QStringLiteral("btnUpdate"));
    QPushButton* remove = window.findChild<QPushButton*>(QStringLiteral("btnDelete"));
    QPushButton* clean = window.findChild<QPushButton*>(QStringLiteral("btnClean"));
    QLabel* msg = window.findChild<QLabel*>(QStringLiteral("lblMsg"));
    QCheckBox* directLogin = window.findChild<QCheckBox*>(QStringLiteral("chkDirectLogin"));

    // Showing the window at a fixed size gives the grid and buttons real geometry, which
    // clickRow's visualRect and the left-to-right button check depend on.
    UserWindow()
    {
        window.resize(1000, 700);
        window.show();
    }
    int rows() const { return grid->model()->rowCount(); }
    QString cell(int row, int column) const { return grid->model()->index(row, column).data().toString(); }
    // Linear search of column 2, the user-name column; returns the first matching row, or -1 when
    // the name is absent.
    int rowOf(const QString& name) const
    {
        for (int r = 0; r < rows(); ++r) {
            if (cell(r, 2) == name)
                return r;
        }
        return -1;
    }
    // Clicks the centre of the user-name cell in viewport coordinates, like a real mouse click. On
    // a missing name, QVERIFY2 fails the test and returns from this helper only, with the name as
    // the message.
    void clickRow(const QString& name)
    {
        const int row = rowOf(name);
        QVERIFY2(row >= 0, qPrintable(name));
        const QModelIndex index = grid->model()->index(row, 2);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
    }
    // Fills the four inputs with setText, so no key events reach the window.
    void type(const QString& user, const QString& real, const QString& pwd, const QString& conf)
    {
        userName->setText(user);
        realName->setText(real);
        password->setText(pwd);
        confirm->setText(conf);
    }
};

// The name is pasted into the SQL as is, so a caller must double any single quote itself, as
// addUpdateDelete does with o''neil; returns the stored hash for PasswordHash::verify.
QString storedPassword(const TestEnvironment& env, const QString& name)
{
    return env.scalar(QStringLiteral("select PWD from tb_User where UserName = '%1'").arg(name));
}

} // namespace

class TestUserWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Columns and rows come from AccountRightsCases, one row per viewer and selected account with
    // the expected rights.
    void rightsTable_data() { AccountRightsCases::addColumnsAndRows(); }
    // Checks three states in turn: before any selection only 增加 can be enabled, and only for
    // administrators. After selecting an account the flags from the data row apply and the user
    // name is locked. After 重置 the form is back to a blank new account.
    void rightsTable()
    {
        QFETCH(QString, viewerName);
        QFETCH(QString, viewerPower);
        QFETCH(QString, selected);
        QFETCH(bool, editPowerAndStatus);
        QFETCH(bool, update);
        QFETCH(bool, remove);
        TestEnvironment env;
        AccountRightsCases::addAccounts(env);
        // Must precede UserWindow, which takes the signed-in user's rights when it is built.
        SetCurrentUser(viewerName, QStringLiteral("看的人"), viewerPower);
        UserWindow w;
        QCOMPARE(w.add->isEnabled(), viewerPower == kPowerAdministrator);
        QVERIFY(!w.update->isEnabled());
        QVERIFY(!w.remove->isEnabled());

        w.clickRow(selected);
        QCOMPARE(w.userName->text(), selected);
        // The power combo must show exactly the Power text stored for the selected account.
        QCOMPARE(w.power->currentText(),
                 env.scalar(QStringLiteral("select Power from tb_User where UserName = '%1'").arg(selected)));
        QCOMPARE(w.power->isEnabled(), editPowerAndStatus);
        QCOMPARE(w.status->isEnabled(), editPowerAndStatus);
        QCOMPARE(w.update->isEnabled(), update);
        QCOMPARE(w.remove->isEnabled(), remove);
        QVERIFY(!w.add->isEnabled());
        QVERIFY(!w.userName->isEnabled());

        // 重置 must re-enable name, power and status and reset the defaults whatever the previous
        // selection was.
        QTest::mouseClick(w.clean, Qt::LeftButton);
        QCOMPARE(w.add->isEnabled(), viewerPower == kPowerAdministrator);
        QVERIFY(w.userName->isEnabled() && w.power->isEnabled() && w.status->isEnabled());
        QVERIFY(w.userName->text().isEmpty());
        QCOMPARE(w.power->currentText(), kPowerOrdinary); // a new account is an ordinary user
        QCOMPARE(w.status->currentText(), QStringLiteral("有效"));
    }

    // No one is signed in here; only the four seeded accounts are listed.
    void gridAndTexts()
    {
        TestEnvironment env;
        AccountRightsCases::addAccounts(env);
        UserWindow w;
        QCOMPARE(w.window.windowTitle(), QStringLiteral("登录用户"));
        QCOMPARE(w.rows(), 4);
        const QStringList headings{QStringLiteral("序号"),     QStringLiteral("ID"),
                                   QStringLiteral("用户名"),   QStringLiteral("真实姓名"),
                                   QStringLiteral("用户权限"), QStringLiteral("状态")};
        for (int c = 0; c < 6; ++c)
            QCOMPARE(w.grid->model()->headerData(c, Qt::Horizontal).toString(), headings.at(c));
        // Column 1 holds the ID and stays hidden; column 0 is a 1-based serial, so row index 3
        // shows "4".
        QVERIFY(w.grid->isColumnHidden(1));
        QCOMPARE(w.cell(3, 0), QStringLiteral("4"));
        QCOMPARE(w.cell(3, 2), QStringLiteral("kim"));
        QCOMPARE(w.msg->text(), QStringLiteral("提示:"));
        // The rules text has 13 lines when split on CRLF, matching the 13 lines spelled out in
        // rulesTextIsVerbatim.
        QCOMPARE(TfrmUser::rulesText().split(QStringLiteral("\r\n")).size(), 13);
        QCOMPARE(w.window.findChild<QLabel*>(QStringLiteral("lbl6"))->text(), TfrmUser::rulesText());
        QCOMPARE(w.password->accessibleName(), QStringLiteral("新密码"));

        // A heading click sorts; numbers as numbers.
        w.grid->horizontalHeader()->sectionClicked(2);
        QCOMPARE(w.cell(0, 2), QStringLiteral("admin"));
        w.grid->horizontalHeader()->sectionClicked(2);
        QCOMPARE(w.cell(0, 2), QStringLiteral("lee"));
    }

    // Runs with an empty account table; it checks captions, input modes, combo contents and grid
    // layout only.
    void controlsAsDescribed()
    {
        TestEnvironment env;
        UserWindow w;
        QCOMPARE(w.window.findChild<QGroupBox*>(QStringLiteral("gbCtrl"))->title(), QStringLiteral("编辑"));
        QCOMPARE(w.window.findChild<QGroupBox*>(QStringLiteral("gbList"))->title(),
                 QStringLiteral("已有用户"));
        QCOMPARE(w.directLogin->text(), QStringLiteral("下次直接进入系统（打√表示下次不再显示登录界面）"));
        const QList<std::pair<const char*, const char*>> labels{
            {"lblName", "用户名:"}, {"lbl1", "真实姓名:"}, {"lbl2", "新密码:"},
            {"lbl3", "确认密码:"},  {"lbl5", "状态:"},     {"lbl4", "用户权限:"}};
        // Object names are ASCII and captions UTF-8, hence QLatin1String for one and
        // QString::fromUtf8 for the other.
        for (const auto& [name, text] : labels)
            QCOMPARE(w.window.findChild<QLabel*>(QLatin1String(name))->text(), QString::fromUtf8(text));
        QCOMPARE(w.password->echoMode(), QLineEdit::Password);
        QCOMPARE(w.confirm->echoMode(), QLineEdit::Password);
        QVERIFY(!w.power->isEditable() && !w.status->isEditable());
        QCOMPARE(w.power->count(), 2);
        QCOMPARE(w.power->itemText(1), QStringLiteral("普通用户"));
        QCOMPARE(w.status->itemText(1), QStringLiteral("失效"));

        // Buttons from left to right: 重置, 删除, 修改, 增加.
        const QList<QPushButton*> buttons{w.clean, w.remove, w.update, w.add};
        const QStringList captions{QStringLiteral("重置"), QStringLiteral("删除"), QStringLiteral("修改"),
                                   QStringLiteral("增加")};
        // Each button must lie strictly right of the one before it, giving the order 重置, 删除, 修改,
        // 增加.
        for (int i = 0; i < buttons.size(); ++i) {
            QCOMPARE(buttons.at(i)->text(), captions.at(i));
            if (i > 0)
                QVERIFY(buttons.at(i - 1)->x() < buttons.at(i)->x());
        }

        QCOMPARE(w.grid->columnWidth(0), 60);
        // Column 1 is hidden, so widths are checked for the serial column and columns 2 to 5 only.
        for (int c = 2; c < 6; ++c)
            QCOMPARE(w.grid->columnWidth(c), 150);
        QCOMPARE(w.grid->horizontalHeader()->height(), 22);
        QCOMPARE(w.grid->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(w.grid->model()->index(0, 0).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    }

    // rulesText is static, so no environment or window is needed.
    void rulesTextIsVerbatim()
    {
        // CRLF endings and the exact leading spaces (six on some detail lines, seven on one) are
        // part of the comparison.
        const QString expected =
            QStringLiteral("用户帐号管理提示:\r\n"
                           "\r\n"
                           "1、admin\r\n"
                           "      admin 是最高级管理员，可以管理包括自己在内的所有用户帐号\r\n"
                           "\r\n"
                           "2、普通管理员\r\n"
                           "       除 admin 之外的管理员，可以管理包括自己在内、admin除外的用户帐号\r\n"
                           "\r\n"
                           "3、普通用户\r\n"
                           "      只能修改自己的用户帐号\r\n"
                           "\r\n"
                           "4、未登录状态\r\n"
                           "      不能修改任何用户帐号");
        QCOMPARE(TfrmUser::rulesText(), expected);
    }

    // Arrow keys move only the grid's current row; Space loads it into the inputs. Sorting and 重置
    // never load a row.
    void keyboardRowMovesOnlyHighlightSpaceTakes()
    {
        TestEnvironment env;
        AccountRightsCases::addAccounts(env);
        SetCurrentUser(QStringLiteral("admin"), QStringLiteral("管理员"), kPowerAdministrator);
        UserWindow w;
        // As admin viewing admin, 修改 is on but 删除 is off; the row below, boss, allows both and
        // enables power.
        w.clickRow(QStringLiteral("admin"));
        QVERIFY(w.update->isEnabled() && !w.remove->isEnabled());
        QTest::keyClick(w.grid, Qt::Key_Down);
        QCOMPARE(w.userName->text(), QStringLiteral("admin")); // moving loads nothing
        QTest::keyClick(w.grid, Qt::Key_Space);
        QCOMPARE(w.userName->text(), QStringLiteral("boss"));
        QCOMPARE(w.realName->text(), QStringLiteral("老板"));
        QVERIFY(w.update->isEnabled() && w.remove->isEnabled() && w.power->isEnabled());
        QTest::keyClick(w.grid, Qt::Key_Up);
        QTest::keyClick(w.grid, Qt::Key_Space);
        QCOMPARE(w.userName->text(), QStringLiteral("admin"));
        QVERIFY(!w.remove->isEnabled() && !w.power->isEnabled());

        // Sorting and refilling move no row into the inputs.
        QTest::mouseClick(w.clean, Qt::LeftButton);
        w.grid->horizontalHeader()->sectionClicked(2);
        w.grid->horizontalHeader()->sectionClicked(2);
        QVERIFY(w.userName->text().isEmpty());
        QVERIFY(w.add->isEnabled() && !w.update->isEnabled());
        w.clickRow(QStringLiteral("kim"));
        // Enqueued before the click because the confirmation is read while the click is handled.
        env.dialogs.confirmAnswers.enqueue(true);
        QTest::mouseClick(w.remove, Qt::LeftButton);
        QCOMPARE(w.msg->text(), QStringLiteral("提示: 删除成功！"));
        // After a delete the inputs empty and the form returns to the new-account state.
        QVERIFY(w.userName->text().isEmpty());
        QVERIFY(w.add->isEnabled() && !w.update->isEnabled() && !w.remove->isEnabled());
    }

    // Each row breaks one rule; the expected message shows which check runs first. A blank-only
    // name is reported as empty before the differing passwords are. "ADMIN" with "a" and "a "
    // reaches the name check, so names compare without case and passwords after trimming.
    void addChecksInOrder_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("real");
        QTest::addColumn<QString>("pwd");
        QTest::addColumn<QString>("conf");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty user name") << "  "
                                         << "x"
                                         << "a"
                                         << "b"
                                         << "提示: 用户名不能为空！";
        QTest::newRow("passwords differ") << "new"
                                          << "x"
                                          << "a"
                                          << "b"
                                          << "提示: 两次输入的密码不相同！";
        QTest::newRow("name taken, other case") << "ADMIN"
                                                << "x"
                                                << "a"
                                                << "a "
                                                << "提示: 用户名已存在！";
        // 李四 is the seeded lee's real name.
        QTest::newRow("full name taken") << "new"
                                         << "李四"
                                         << ""
                                         << ""
                                         << "提示: 真实姓名已存在！";
        // An empty real name collides with the 'blank' account inserted in addChecksInOrder.
        QTest::newRow("empty full name taken") << "new"
                                               << ""
                                               << ""
                                               << ""
                                               << "提示: 真实姓名已存在！";
    }
    void addChecksInOrder()
    {
        QFETCH(QString, user);
        QFETCH(QString, real);
        QFETCH(QString, pwd);
        QFETCH(QString, conf);
        QFETCH(QString, message);
        TestEnvironment env;
        AccountRightsCases::addAccounts(env);
        // A fifth account with an empty RealName, so an empty real name counts as taken; it is
        // also why five rows must remain after each refused add.
        env.exec(QStringLiteral("insert into tb_User(UserName,RealName,PWD,Power,Status) "
                                "values('blank','','','普通用户','有效')"));
        SetCurrentUser(QStringLiteral("admin"), QStringLiteral("管理员"), kPowerAdministrator);
        UserWindow w;
        w.type(user, real, pwd, conf);
        QTest::mouseClick(w.add, Qt::LeftButton);
        QCOMPARE(w.msg->text(), message);
        QCOMPARE(w.rows(), 5);
        // A refused add keeps what was typed.
        QCOMPARE(w.userName->text(), user); // nothing is lost
    }

    // A user name with a single quote checks that add, update and delete quote it correctly in
    // every statement.
    void addUpdateDelete()
    {
        TestEnvironment env;
        AccountRightsCases::addAccounts(env);
        SetCurrentUser(QStringLiteral("admin"), QStringLiteral("管理员"), kPowerAdministrator);
        UserWindow w;
        // "pw " and " pw" are accepted as equal and stored as "pw", so passwords are trimmed
        // before comparing and hashing.
        w.type(QStringLiteral("o'neil"), QStringLiteral("欧"), QStringLiteral("pw "), QStringLiteral(" pw"));
        // Index 1 of the power combo is 普通用户, which the new row's column 4 must then show.
        w.power->setCurrentIndex(1);
        // Return in a line edit triggers the default button, 增加.
        QTest::keyClick(w.realName, Qt::Key_Return); // 增加 is the default button
        QCOMPARE(w.msg->text(), QStringLiteral("提示: 增加成功！"));
        QCOMPARE(w.rows(), 5);
        // The new account is appended as row index 4, after the four seeded rows.
        QCOMPARE(w.cell(4, 2), QStringLiteral("o'neil"));
        QCOMPARE(w.cell(4, 4), kPowerOrdinary);
        QVERIFY(w.userName->text().isEmpty());
        QVERIFY(PasswordHash::verify(storedPassword(env, QStringLiteral("o''neil")), QStringLiteral("pw")));

        w.clickRow(QStringLiteral("o'neil"));
        w.realName->setText(QStringLiteral("欧尼尔"));
        w.password->clear();
        w.confirm->clear();
        QTest::mouseClick(w.update, Qt::LeftButton);
        QCOMPARE(w.msg->text(), QStringLiteral("提示: 修改成功！"));
        QCOMPARE(w.cell(4, 3), QStringLiteral("欧尼尔"));
        // Both boxes empty: the password stays as it was.
        QVERIFY(!SignIn(QStringLiteral("o'neil"), QString(), false));
        QVERIFY(SignIn(QStringLiteral("o'neil"), QStringLiteral("pw"), false));
        // Puts admin back as the current user after the SignIn checks.
        SetCurrentUser(QStringLiteral("admin"), QStringLiteral("管理员"), kPowerAdministrator);

        w.clickRow(QStringLiteral("o'neil"));
        env.dialogs.confirmAnswers.enqueue(true);
        QTest::mouseClick(w.remove, Qt::LeftButton);
        // The question names the account in Chinese quotes and is asked with No as the default
        // answer.
        QCOMPARE(env.dialogs.defaultNoQuestions, QStringList{QStringLiteral("确定要删除用户“o'neil”吗？")});
        QCOMPARE(w.msg->text(), QStringLiteral("提示: 删除成功！"));
        QCOMPARE(w.rows(), 4);
        QVERIFY(!w.update->isEnabled() && !w.remove->isEnabled());
        QVERIFY(w.add->isEnabled());
    }

    // An ordinary user may change his own real name and password; power and status stay as stored.
    void ordinaryUserChangesHisOwnAccount()
    {
        TestEnvironment env;
        AccountRightsCases::addAccounts(env);
        SetCurrentUser(QStringLiteral("lee"), QStringLiteral("李四"), kPowerOrdinary);
        UserWindow w;
        w.clickRow(QStringLiteral("lee"));
        w.realName->setText(QStringLiteral("李小四"));
        w.password->setText(QStringLiteral("neu "));
        w.confirm->setText(QStringLiteral("neu"));
        QTest::mouseClick(w.update, Qt::LeftButton);
        QCOMPARE(w.msg->text(), QStringLiteral("提示: 修改成功！"));
        // Concatenation reads Power, Status and RealName in one value to show none of them changed
        // except the name.
        QCOMPARE(env.scalar(QStringLiteral(
                     "select Power || Status || RealName from tb_User where UserName = 'lee'")),
                 QStringLiteral("普通用户有效李小四"));
        QVERIFY(PasswordHash::verify(storedPassword(env, QStringLiteral("lee")), QStringLiteral("neu")));

        w.clickRow(QStringLiteral("lee"));
        w.password->setText(QStringLiteral("a"));
        w.confirm->setText(QStringLiteral("b"));
        QTest::mouseClick(w.update, Qt::LeftButton);
        // A mismatch keeps the typed passwords and leaves 修改 enabled for another try.
        QCOMPARE(w.msg->text(), QStringLiteral("提示: 两次输入的密码不相同！"));
        QCOMPARE(w.password->text(), QStringLiteral("a"));
        QVERIFY(w.update->isEnabled());
    }

    // The account is deleted from the database behind the window, so both update and delete find
    // nothing. Failure keeps the inputs, and the grid is not reloaded and still shows four rows.
    void updateOfAVanishedAccountFails()
    {
        TestEnvironment env;
        AccountRightsCases::addAccounts(env);
        SetCurrentUser(QStringLiteral("admin"), QStringLiteral("管理员"), kPowerAdministrator);
        UserWindow w;
        w.clickRow(QStringLiteral("kim"));
        env.exec(QStringLiteral("delete from tb_User where UserName = 'kim'"));
        w.realName->setText(QStringLiteral("新"));
        QTest::mouseClick(w.update, Qt::LeftButton);
        QCOMPARE(w.msg->text(), QStringLiteral("提示: 修改失败！"));
        env.dialogs.confirmAnswers.enqueue(true);
        QTest::mouseClick(w.remove, Qt::LeftButton);
        QCOMPARE(w.msg->text(), QStringLiteral("提示: 删除失败！"));
        QCOMPARE(w.realName->text(), QStringLiteral("新"));
        QCOMPARE(w.rows(), 4);
    }

    void changingOnlyTheRealNameKeepsThePassword()
    {
        TestEnvironment env;
        AccountRightsCases::addAccounts(env);
        SetCurrentUser(QStringLiteral("admin"), QStringLiteral("管理员"), kPowerAdministrator);
        UserWindow w;
        // The placeholder says an empty password box leaves the password unchanged.
        QCOMPARE(w.password->placeholderText(), QStringLiteral("留空则不修改密码"));
        w.clickRow(QStringLiteral("lee"));
        w.realName->setText(QStringLiteral("李小四"));
        QTest::mouseClick(w.update, Qt::LeftButton);
        QCOMPARE(w.msg->text(), QStringLiteral("提示: 修改成功！"));
        // rowOf is used because the row of lee is not assumed.
        QCOMPARE(w.cell(w.rowOf(QStringLiteral("lee")), 3), QStringLiteral("李小四"));
        QVERIFY(!SignIn(QStringLiteral("lee"), QString(), false));
        // Only the real name changed, so the seeded password "pw" still works.
        QVERIFY(SignIn(QStringLiteral("lee"), QStringLiteral("pw"), false));
    }

    // Answering No deletes nothing, keeps the selection and 删除, and leaves the message at the bare
    // prompt.
    void deleteAsksWithNoAsTheDefault()
    {
        TestEnvironment env;
        AccountRightsCases::addAccounts(env);
        SetCurrentUser(QStringLiteral("admin"), QStringLiteral("管理员"), kPowerAdministrator);
        UserWindow w;
        w.clickRow(QStringLiteral("kim"));
        env.dialogs.confirmAnswers.enqueue(false);
        QTest::mouseClick(w.remove, Qt::LeftButton);
        QCOMPARE(env.dialogs.defaultNoQuestions, QStringList{QStringLiteral("确定要删除用户“kim”吗？")});
        QCOMPARE(w.rows(), 4);
        QCOMPARE(w.userName->text(), QStringLiteral("kim")); // nothing changed, the selection stays
        QVERIFY(w.remove->isEnabled());
        QCOMPARE(w.msg->text(), QStringLiteral("提示:"));
    }

    void windowIsNamedAfterItsClass()
    {
        TestEnvironment env;
        UserWindow w;
        QCOMPARE(w.window.objectName(), QStringLiteral("TfrmUser"));
    }

    // With no one signed in the checkbox still works though 增加 is off; each toggle is written to
    // tb_Setting at once, "-1" when checked and "0" when cleared.
    void directLoginBoxWorksForEverybody()
    {
        TestEnvironment env;
        UserWindow w; // nobody signed in
        QVERIFY(!w.directLogin->isChecked());
        QVERIFY(w.directLogin->isEnabled());
        QVERIFY(!w.add->isEnabled());
        QTest::mouseClick(w.directLogin, Qt::LeftButton);
        QCOMPARE(env.scalar(QStringLiteral("select Content from tb_Setting where Item = 'DirectLogin'")),
                 QStringLiteral("-1"));
        QTest::mouseClick(w.directLogin, Qt::LeftButton);
        QCOMPARE(env.scalar(QStringLiteral("select Content from tb_Setting where Item = 'DirectLogin'")),
                 QStringLiteral("0"));
    }
};

// The Q_OBJECT class is declared in this .cpp file, so the moc output is included after it.
RECEIPTS_GUI_TEST_MAIN(TestUserWindow)
#include "test_userwindow.moc"
