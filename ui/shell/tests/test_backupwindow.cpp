/*
 * Checks the backup list window, the status bar's last-backup label and the administrators-only
 * backup settings under a fixed clock and a temporary backup folder. init empties that folder and
 * points DatabaseBackup at it before each test, cleanup releases the fixed clock and
 * cleanupTestCase clears the folder setting. Each test builds its own TestEnvironment, whose
 * recorded dialogs are compared with the messages expected.
 */
#include "core/common/Clock.h"
#include "core/shell/AutoBackup.h"
#include "core/shell/AutoBackupScheduler.h"
#include "core/shell/BackupListModel.h"
#include "core/shell/BackupSettings.h"
#include "core/shell/DatabaseBackup.h"
#include "core/users/Session.h"
#include "tests/support/Child.h"
#include "tests/support/GuiTestMain.h"
#include "tests/support/TestEnvironment.h"
#include "ui/shell/BackupStatusLabel.h"
#include "ui/shell/NavigationBar.h"
#include "ui/shell/NavigationFrame.h"
#include "ui/shell/TfrmBackupList.h"
#include "ui/shell/TfrmMain.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

/// The backup window with its list of copies and settings, and the status bar's last backup.
class TestBackupWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

private Q_SLOTS:
    void init()
    {
        // Removed before each test so every test starts with no copies.
        QDir(m_home.path() + QStringLiteral("/backups")).removeRecursively();
        DatabaseBackup::setFolder(m_home.path() + QStringLiteral("/backups"));
    }
    void cleanup() { Clock::reset(); }
    void cleanupTestCase() { DatabaseBackup::setFolder(QString()); }

    // With no copy the label warns; a copy taken at the fixed time is shown to the minute with the
    // seconds dropped and clears the warning; seven days and about a minute later the warning
    // returns.
    void statusBarTellsTheLastCopyAndWarnsAfterAWeek()
    {
        TestEnvironment env;
        Clock::setFixed(QDateTime(QDate(2026, 4, 1), QTime(9, 30, 5)));
        const AutoBackupScheduler scheduler;
        BackupStatusLabel label(&scheduler);
        QCOMPARE(label.text(), QStringLiteral("上次备份：无"));
        QVERIFY(label.showsWarning());
        QVERIFY(!DatabaseBackup::backup().isEmpty());
        label.refresh();
        QCOMPARE(label.text(), QStringLiteral("上次备份：2026-04-01 09:30"));
        QVERIFY(!label.showsWarning());
        Clock::setFixed(QDateTime(QDate(2026, 4, 8), QTime(9, 31)));
        label.refresh();
        QVERIFY(label.showsWarning());
        QVERIFY(label.styleSheet().contains(QStringLiteral("color")));
    }

    void databaseFrameOpensTheListOfCopies()
    {
        TestEnvironment env;
        Clock::setFixed(QDateTime(QDate(2026, 4, 2), QTime(8, 0)));
        // One automatic copy, taken at the start of the day, is the only entry the list should
        // show.
        QCOMPARE(AutoBackup::run(AutoBackup::Occasion::DayStart).result,
                 AutoBackup::Outcome::Result::Written);
        TfrmMain main;
        main.show();
        // Index 3 is the database group, the fourth one added by the main window.
        QTest::mouseClick(main.navigationBar()->titleButton(3), Qt::LeftButton);
        auto* frame = qobject_cast<NavigationFrame*>(main.navigationBar()->frame(3));
        QVERIFY(frame);
        frame->clickEntry(QStringLiteral("备份列表")); // open to everyone
        QCOMPARE(main.tabStrip()->count(), 1);
        auto* list = qobject_cast<TfrmBackupList*>(main.screenOf(QStringLiteral("备份列表")));
        QVERIFY(list);
        // The check column is read only after the checks have finished.
        list->gridModel()->waitForChecks();
        QCOMPARE(list->gridModel()->rowCount(), 1);
        QCOMPARE(list->gridModel()->index(0, BackupListModel::KindColumn).data().toString(),
                 QStringLiteral("自动"));
        QCOMPARE(list->gridModel()->index(0, BackupListModel::CheckColumn).data().toString(),
                 QStringLiteral("通过"));
        // The status bar of the started program names the copy; today's is there, so none is taken.
        main.startAutoBackup();
        QCOMPARE(child<BackupStatusLabel>(&main, "lblBackup")->text(),
                 QStringLiteral("上次备份：2026-04-02 08:00"));
        QVERIFY(!child<BackupStatusLabel>(&main, "lblBackup")->showsWarning());
        main.resize(1280, 650); // a 1920×1080 screen at 150 %: the last backup fits beside the rest
        QCOMPARE(main.width(), 1280);
        // The label is at least as wide as its size hint, so its text is not cut off.
        QVERIFY(child<BackupStatusLabel>(&main, "lblBackup")->width() >=
                child<BackupStatusLabel>(&main, "lblBackup")->sizeHint().width());
        const QString screenshots = qEnvironmentVariable("RECEIPTS_SCREENSHOTS");
        // Only when a screenshot folder is set: a second copy later that day, the list and the
        // label refreshed, then a grab of the window.
        if (!screenshots.isEmpty()) {
            Clock::setFixed(QDateTime(QDate(2026, 4, 2), QTime(10, 15)));
            QVERIFY(!DatabaseBackup::backup().isEmpty());
            list->btnRefreshClick();
            list->gridModel()->waitForChecks();
            child<BackupStatusLabel>(&main, "lblBackup")->refresh();
            main.resize(1280, 720);
            QVERIFY(main.grab().save(screenshots + QStringLiteral("/backup-list.png")));
        }
        // Nothing in this run showed a dialog.
        QVERIFY(env.dialogs.shown.isEmpty());
    }

    void settingsAreForAdministrators()
    {
        TestEnvironment env;
        TfrmBackupList list;
        child<QCheckBox>(&list, "chkAuto")->setChecked(false);
        child<QSpinBox>(&list, "seKept")->setValue(12);
        child<QLineEdit>(&list, "edtSecond")->setText(m_home.path() + QStringLiteral("/usb"));
        // Refused while nobody is signed in: a rights tip, auto backup still on and the spin box
        // back at the default.
        QTest::mouseClick(child<QPushButton>(&list, "btnSave"), Qt::LeftButton); // nobody signed in
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Tip),
                 QStringList{RightsTipText(QStringLiteral("只有管理员可以修改自动备份设置。"))});
        QVERIFY(BackupSettings::autoBackupOn());
        QCOMPARE(child<QSpinBox>(&list, "seKept")->value(), BackupSettings::kDefaultKept);

        SetCurrentUser(QStringLiteral("admin"), QStringLiteral("管理员"), kPowerAdministrator);
        child<QCheckBox>(&list, "chkAuto")->setChecked(false);
        child<QSpinBox>(&list, "seKept")->setValue(12);
        child<QLineEdit>(&list, "edtSecond")->setText(m_home.path() + QStringLiteral("/usb"));
        QTest::mouseClick(child<QPushButton>(&list, "btnSave"), Qt::LeftButton);
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Done), QStringList{QStringLiteral("自动备份设置已保存。")});
        QVERIFY(!BackupSettings::autoBackupOn());
        QCOMPARE(BackupSettings::copiesKept(), 12);
        QCOMPARE(BackupSettings::secondFolder(), m_home.path() + QStringLiteral("/usb"));
        // Signs out again so later tests start with nobody signed in.
        SetCurrentUser(QString(), QString(), QString());
    }
};

RECEIPTS_GUI_TEST_MAIN(TestBackupWindow)
#include "test_backupwindow.moc"
