/*
 * Drives the sign-in dialog as a user would, through its real widgets found by object name, so
 * renaming an objectName breaks these tests. Each test sets up a TestEnvironment, may add two
 * accounts, and builds a Window that shows and activates the dialog. The tests check layout and
 * focus, tab order and keyboard exit, failed and successful sign-ins, Enter and Escape handling,
 * and the caption that toggles the tick box.
 */
#include "core/users/PasswordHash.h"
#include "core/users/Session.h"
#include "core/users/SignIn.h"
#include "tests/support/GuiTestMain.h"
#include "tests/support/TestEnvironment.h"
#include "ui/common/ReceiptsApplication.h"
#include "ui/users/TfrmLogin.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QToolButton>

class TestLoginWindow : public QObject
{
    Q_OBJECT

    static void addAccounts(const TestEnvironment& env)
    {
        // Adds an inactive administrator 'gone' and an active ordinary user 'lee', both with the
        // password 'secret'; arg fills both %1 places with the same hash.
        env.exec(QStringLiteral("insert into tb_User(UserName,RealName,PWD,Power,Status) values "
                                "('gone','王五','%1','管理员','失效'), ('lee','李四','%1','普通用户','有效')")
                     .arg(PasswordHash::make(QStringLiteral("secret"))));
    }

    struct Window
    {
        // Members are initialised in declaration order, so login exists before the findChild
        // lookups below run.
        TfrmLogin login;
        QComboBox* user = login.findChild<QComboBox*>(QStringLiteral("cbUserName"));
        QLineEdit* password = login.findChild<QLineEdit*>(QStringLiteral("edtPWD"));
        QCheckBox* direct = login.findChild<QCheckBox*>(QStringLiteral("chkDirectLogin"));

        Window()
        {
            login.show();
            // The dialog is made active so that focus checks and key clicks reach it.
            QApplication::setActiveWindow(&login);
        }
        void choose(const QString& name, const QString& pwd)
        {
            // On the editable box this sets the edit text even for names not in the list, such as
            // 'lee ' with a trailing blank.
            user->setCurrentText(name);
            password->setText(pwd);
        }
    };

private Q_SLOTS:
    void userListHoldsActiveAccountsFirstChosen()
    {
        TestEnvironment env;
        addAccounts(env);
        Window w;
        QCOMPARE(w.login.windowTitle(), QStringLiteral("登录"));
        QVERIFY(w.login.windowFlags() & Qt::FramelessWindowHint);
        // Two names, admin first and lee second: 'gone' is left out because it is inactive.
        QCOMPARE(w.user->count(), 2);
        QCOMPARE(w.user->itemText(1), QStringLiteral("lee"));
        QCOMPARE(w.user->currentText(), QStringLiteral("admin"));
        QVERIFY(w.user->isEditable());
        QCOMPARE(w.password->echoMode(), QLineEdit::Password);
        QCOMPARE(w.password->placeholderText(), QStringLiteral("初始密码为空"));
        QCOMPARE(w.login.findChild<QWidget*>(QStringLiteral("spnlLoginUI"))->size(), QSize(450, 330));
        // QTRY waits, because focus set in showEvent lands only once the window is active.
        QTRY_VERIFY(w.password->hasFocus());
    }

    void coversTheScreenWithThePanelInTheMiddle()
    {
        TestEnvironment env;
        Window w;
        const QScreen* screen = QGuiApplication::primaryScreen();
        QVERIFY(screen);
        QCOMPARE(w.login.geometry(), screen->geometry());
        const QWidget* panel = w.login.findChild<QWidget*>(QStringLiteral("spnlLoginUI"));
        // The centre is checked with the same integer halving that resizeEvent uses.
        QCOMPARE(panel->pos(), QPoint((w.login.width() - 450) / 2, (w.login.height() - 330) / 2));
        QCOMPARE(w.login.findChild<QWidget*>(QStringLiteral("imgBackground"))->geometry(), w.login.rect());

        // Picture buttons with their hints and the hand cursor.
        for (const auto& [name, hint] : {std::pair{"imgLogin", "登录"}, std::pair{"imgExit", "关闭"}}) {
            const auto* button = w.login.findChild<QToolButton*>(QLatin1String(name));
            QVERIFY2(button, name);
            QCOMPARE(button->toolTip(), QString::fromUtf8(hint));
            QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
        }
        QVERIFY(!w.direct->isChecked());
        // The tick box has no text; its caption is the separate label.
        QVERIFY(w.direct->text().isEmpty());

        // Tab order: user name, password, tick box.
        w.user->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(w.user->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w.password);
        QTest::keyClick(w.password, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w.direct);
        // On to 登录 and 关闭: the window is left with the keyboard too.
        QTest::keyClick(w.direct, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("imgLogin"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("imgExit"));
        // Return on 关闭 reaches the dialog's keyPressEvent, which ends the dialog with ExitProgram
        // and hides it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(w.login.result(), int(TfrmLogin::ExitProgram));
        QVERIFY(!w.login.isVisible());
    }

    void failedSignIn_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        // Three failures: wrong case in the password, an inactive account, and a name with a
        // trailing blank, which is not trimmed before the lookup.
        QTest::newRow("wrong password") << "lee"
                                        << "Secret";
        QTest::newRow("disabled account") << "gone"
                                          << "secret";
        QTest::newRow("name with a trailing blank") << "lee "
                                                    << "secret";
    }
    void failedSignIn()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        TestEnvironment env;
        addAccounts(env);
        Window w;
        w.choose(name, password);
        QTest::mouseClick(w.login.findChild<QToolButton*>(QStringLiteral("imgLogin")), Qt::LeftButton);
        // Exactly one error dialog is shown, carrying the failure text pinned just below.
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Error), QStringList{SignInFailedText()});
        QCOMPARE(SignInFailedText(),
                 QStringLiteral("登录失败，可能存在以下原因：\r\r1、用户名或密码错误；\r2、帐号失效。"));
        QVERIFY(w.password->text().isEmpty());
        QTRY_VERIFY(w.password->hasFocus());
        // The typed name stays and nobody is signed in.
        QCOMPARE(w.user->currentText(), name);
        QVERIFY(w.login.isVisible());
        QCOMPARE(CurrentUserName(), QString());
    }

    void enterInThePasswordBoxSignsIn()
    {
        TestEnvironment env;
        addAccounts(env);
        Window w;
        // The password has a blank on each side yet still signs in below, unlike the name with a
        // trailing blank in failedSignIn.
        w.choose(QStringLiteral("lee"), QStringLiteral(" secret "));
        QTest::mouseClick(w.login.findChild<QLabel*>(QStringLiteral("lblDirectLoginTxt")), Qt::LeftButton);
        QVERIFY(w.direct->isChecked());
        QTest::keyClick(w.password, Qt::Key_Return);
        QVERIFY(!w.login.isVisible());
        QCOMPARE(w.login.result(), int(QDialog::Accepted));
        QCOMPARE(CurrentUserName(), QStringLiteral("lee"));
        // A ticked box stores -1 as the DirectLogin setting.
        QCOMPARE(env.scalar(QStringLiteral("select Content from tb_Setting where Item = 'DirectLogin'")),
                 QStringLiteral("-1"));
        QVERIFY(env.dialogs.shown.isEmpty());
    }

    void enterInTheUserBoxAndEscapeDoNothing()
    {
        TestEnvironment env;
        Window w;
        // Both keys are swallowed: the filter eats Enter in the name box and keyPressEvent drops
        // Escape.
        QTest::keyClick(w.user->lineEdit(), Qt::Key_Return);
        QTest::keyClick(&w.login, Qt::Key_Escape);
        QVERIFY(w.login.isVisible());
        QVERIFY(env.dialogs.shown.isEmpty());
        QCOMPARE(CurrentUserName(), QString());
    }

    void labelTogglesTheTickBox()
    {
        TestEnvironment env;
        Window w;
        auto* label = w.login.findChild<QLabel*>(QStringLiteral("lblDirectLoginTxt"));
        QCOMPARE(label->text(), QStringLiteral("下次直接进入系统"));
        QVERIFY(!w.direct->isChecked());
        // Each click on the caption flips the box through the dialog's event filter.
        QTest::mouseClick(label, Qt::LeftButton);
        QVERIFY(w.direct->isChecked());
        QTest::mouseClick(label, Qt::LeftButton);
        QVERIFY(!w.direct->isChecked());
    }
};

RECEIPTS_GUI_TEST_MAIN(TestLoginWindow)
#include "test_loginwindow.moc"
