/*
 * Tests the application object. An exception thrown from a plain click handler is caught by notify
 * and shown as a plain message, and later clicks still run. setUpWindows sets the Fusion style,
 * the program's names and Qt's Chinese translations.
 */
#include "core/common/AppError.h"
#include "tests/support/GuiTestMain.h"
#include "tests/support/TestEnvironment.h"
#include "ui/common/ReceiptsApplication.h"

#include <QApplication>
#include <QPushButton>
#include <QStyle>
#include <QTest>

class TestApplication : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void uncaughtErrorIsShownAndProgramGoesOn()
    {
        // env.dialogs records the messages shown, and the test reads back their plain texts.
        TestEnvironment env;
        QPushButton button;
        int clicks = 0;
        connect(&button, &QPushButton::clicked, [&clicks] {
            ++clicks;
            throw ConvertError(QStringLiteral("“abc”不是有效的数字。"));
        });
        button.show();
        // The release whose handler failed is reported as not taken: the failure ends the click.
        for (int click = 0; click < 2; ++click)
            QTest::ignoreMessage(QtWarningMsg,
                                 "Mouse event \"MouseRelease\" not accepted by receiving widget");
        QTest::mouseClick(&button, Qt::LeftButton);
        QTest::mouseClick(&button, Qt::LeftButton);
        // Both clicks ran the handler, so the first exception did not stop the second click.
        QCOMPARE(clicks, 2);
        QCOMPARE(
            env.dialogs.texts(Dialogs::Kind::Plain),
            (QStringList{QStringLiteral("“abc”不是有效的数字。"), QStringLiteral("“abc”不是有效的数字。")}));
    }

    // The windowed program's look and language, set up in one place for the program and the
    // benchmark's start alike.
    void windowsAreSetUp()
    {
        // The test main must create a ReceiptsApplication; otherwise the cast gives null and the
        // test fails.
        auto* app = qobject_cast<ReceiptsApplication*>(QCoreApplication::instance());
        QVERIFY(app);
        app->setUpWindows();
        QCOMPARE(QApplication::style()->name(), QStringLiteral("fusion"));
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("澄川收据通"));
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("cn.chengchuan.receipts"));
        // A Qt platform-theme string translated to Chinese shows that the qtbase translation was
        // loaded.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
    }
};

RECEIPTS_GUI_TEST_MAIN(TestApplication)
#include "test_application.moc"
