#include "core/common/Dialogs.h"
#include "core/receipts/ReceiptLinesModel.h"
#include "core/shell/DatabaseBackup.h"
#include "core/users/Session.h"
#include "tests/support/GuiTestMain.h"
#include "tests/support/TestEnvironment.h"
#include "ui/common/ReceiptsApplication.h"
#include "ui/common/ScreenNames.h"
#include "ui/common/UnsavedWork.h"
#include "ui/masterdata/MasterDataScreens.h"
#include "ui/receipts/PrintingScreens.h"
#include "ui/receipts/ReceiptScreens.h"
#include "ui/receipts/TfrmPrint.h"
#include "ui/shell/NavigationBar.h"
#include "ui/shell/NavigationFrame.h"
#include "ui/shell/TframDatabase.h"
#include "ui/shell/TfrmMain.h"
#include "ui/statistics/StatisticsScreens.h"
#include "ui/users/TfrmLogin.h"
#include "ui/users/UserScreens.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>

namespace {

using namespace ScreenNames;

const QStringList kEntries{kPrintReceipt, kPrintSetting, kTemplate,    kReceiptNumber, kProduct,
                           kProductUnit,  kPayUnit,      kPayType,     kAccountant,    kPayee,
                           kRemark,       kUser,         kStatReceipt, kStatSale};
/// Every screen: those above and the ones opened from frame entries further down. Built when
/// asked, as the frame's names live in another file.
QStringList everyScreen()
{
    return kEntries + QStringList{kVerifyReceipt, TframDatabase::kChangeLog, TframDatabase::kBackupList};
}

// 1920×1080 at 150 % scaling: 1280×720 logical pixels, less a task bar and the window's title.
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 720 - 40 - 30;

void registerScreens()
{
    static const bool once = [] {
        RegisterReceiptScreens();
        RegisterPrintingScreens();
        RegisterMasterDataScreens();
        RegisterUserScreens();
        RegisterStatisticsScreens();
        return true;
    }();
    Q_UNUSED(once);
}

/// What a screen reader announces as the control's name; empty when it has none.
QString spokenName(QWidget* w)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    return face ? face->text(QAccessible::Name) : QString();
}

/// Every control under `root` that the keyboard reaches (visible, enabled, Tab focus) and has no
/// spoken name, or (drop-down boxes) announces its value in place of a name. The text box inside
/// a date or number box is that box's: the box itself is listed.
QStringList unnamedControls(QWidget* root)
{
    QStringList unnamed;
    const QList<QWidget*> widgets = root->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        if (!w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        if (qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
            continue;
        const QString name = spokenName(w);
        auto* box = qobject_cast<QComboBox*>(w);
        const bool valueAsName = box && !box->currentText().isEmpty() && name == box->currentText() &&
                                 box->accessibleName() != name;
        if (name.trimmed().isEmpty() || valueAsName)
            unnamed << QStringLiteral("%1 %2 “%3”")
                           .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), name);
        else
            qInfo("%s %s: %s", w->metaObject()->className(), qPrintable(w->objectName()), qPrintable(name));
    }
    return unnamed;
}

struct MainWindow
{
    MainWindow()
    {
        registerScreens();
        SetCurrentUser(QStringLiteral("admin"), QStringLiteral("管理员"), kPowerAdministrator);
        main.resize(kScreenWidth, kScreenHeight);
        main.show();
        if (!QTest::qWaitForWindowExposed(&main))
            qFatal("main window not exposed");
    }
    void openEveryNavigationItem()
    {
        for (int i = 0; i < main.navigationBar()->count(); ++i)
            main.navigationBar()->setOpenIndex(i);
    }

    TestEnvironment env;
    TfrmMain main;
};

} // namespace

/// Every screen of the program inside the main window: names for screen readers, room on a
/// small screen, the tab strip with many tabs, the cursor after opening, and unstored work
/// asked about before it is dropped.
class TestEveryScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    /// The accessibility dump: every focusable control of every screen, of the navigation bar,
    /// the tab strip and the sign-in window, with the name a screen reader gives it. None unnamed.
    void everyFocusableControlHasAName()
    {
        MainWindow w;
        QStringList unnamed;
        for (const QString& entry : everyScreen()) {
            QVERIFY2(w.main.ShowFormInTab(entry), qPrintable(entry));
            for (int i = 0; i < w.main.navigationBar()->count(); ++i) {
                w.main.navigationBar()->setOpenIndex(i);
                for (const QString& u : unnamedControls(&w.main))
                    if (const QString line = entry + QStringLiteral(": ") + u; !unnamed.contains(line))
                        unnamed << line;
            }
        }
        TfrmLogin login;
        login.show();
        QVERIFY(QTest::qWaitForWindowExposed(&login));
        for (const QString& u : unnamedControls(&login))
            unnamed << QStringLiteral("登录: ") + u;
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1Char('\n'))));
    }

    /// At 150 % on a 1920×1080 screen every window fits, and the receipt window's buttons show whole.
    void everyScreenFitsASmallScreen()
    {
        MainWindow w;
        for (const QString& entry : everyScreen()) {
            QWidget* screen = w.main.ShowFormInTab(entry);
            QVERIFY2(screen, qPrintable(entry));
            // The main window keeps the largest minimum of the tabs opened so far.
            const QSize needed = w.main.minimumSizeHint().expandedTo(w.main.minimumSize());
            QVERIFY2(
                needed.width() <= kScreenWidth && needed.height() <= kScreenHeight,
                qPrintable(
                    QStringLiteral("%1 needs %2×%3").arg(entry).arg(needed.width()).arg(needed.height())));
        }
        w.main.resize(kScreenWidth, kScreenHeight);
        // Wrapped texts need more height than the minimum says: each screen gets what it asks for
        // at the width it has.
        for (const QString& entry : everyScreen()) {
            QWidget* screen = w.main.ShowFormInTab(entry);
            QCoreApplication::processEvents();
            const int needed =
                std::max(screen->minimumSizeHint().height(), screen->heightForWidth(screen->width()));
            QVERIFY2(
                screen->height() >= needed,
                qPrintable(
                    QStringLiteral("%1 is %2 high, needs %3").arg(entry).arg(screen->height()).arg(needed)));
        }
        QWidget* receipts = w.main.ShowFormInTab(kPrintReceipt);
        QCoreApplication::processEvents();
        for (const char* name : {"btnAdd", "btnEdit", "imgClean", "btnPrintReceipt"}) {
            // Other screens have buttons of the same name in their own tabs.
            auto* button = receipts->findChild<QWidget*>(QString::fromLatin1(name));
            QVERIFY2(button && button->isVisible(), name);
            QCOMPARE(button->visibleRegion().boundingRect(), button->rect());
        }
    }

    /// With every screen open (more than nine tabs) each tab can be reached and is shown whole.
    void everyTabCanBeReached()
    {
        MainWindow w;
        for (const QString& entry : kEntries)
            w.main.ShowFormInTab(entry);
        QTabBar* tabs = w.main.tabStrip();
        QCOMPARE(tabs->count(), kEntries.size());
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QCoreApplication::processEvents();
            const QRect tab = tabs->tabRect(i);
            QVERIFY2(tab.left() >= 0 && tab.right() < tabs->width(), qPrintable(tabs->tabText(i)));
            QCOMPARE(w.main.pages()->currentWidget()->windowTitle(), tabs->tabText(i));
        }
        QVERIFY(tabs->width() <= kScreenWidth);
    }

    /// After a screen is opened from the navigation tree the cursor is in the screen's first
    /// input, not in the tree; in the receipt window that is line 1's product cell.
    void openingAScreenPutsTheCursorInIt()
    {
        MainWindow w;
        w.openEveryNavigationItem();
        for (const QString& entry : kEntries) {
            w.main.navigationBar()->setOpenIndex(entry == kStatReceipt || entry == kStatSale ? 2
                                                 : kEntries.indexOf(entry) < 3               ? 0
                                                                                             : 1);
            auto* frame = qobject_cast<NavigationFrame*>(
                w.main.navigationBar()->frame(w.main.navigationBar()->openIndex()));
            QVERIFY(frame);
            auto* tree = frame->findChild<QTreeWidget*>();
            QTreeWidgetItem* item = tree->findItems(entry, Qt::MatchExactly).value(0);
            QVERIFY2(item, qPrintable(entry));
            tree->setFocus();
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
            QWidget* screen = w.main.screenOf(entry);
            QVERIFY2(screen, qPrintable(entry));
            QWidget* focused = QApplication::focusWidget();
            QVERIFY2(
                focused && screen->isAncestorOf(focused),
                qPrintable(entry + QStringLiteral(": ") + (focused ? focused->objectName() : QString())));
        }
        // Opened first, asked after: the two sides of a comparison are read in no fixed order.
        QWidget* receipts = w.main.ShowFormInTab(kPrintReceipt);
        QCOMPARE(QApplication::focusWidget(), receipts->findChild<QWidget*>(QStringLiteral("sgAdd")));
    }

    /// Closing the main window or restoring the database with receipt lines typed and not stored
    /// asks first; 否 (the default) goes back to them. Nothing is asked when nothing was typed.
    void unstoredLinesAreAskedAbout_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("goesOn");
        for (const char* action : {"close", "restore"}) {
            QTest::newRow(QByteArray(QByteArray(action) + ", nothing typed").constData())
                << QString::fromLatin1(action) << false << false << true;
            QTest::newRow(QByteArray(QByteArray(action) + ", typed, 否").constData())
                << QString::fromLatin1(action) << true << false << false;
            QTest::newRow(QByteArray(QByteArray(action) + ", typed, 是").constData())
                << QString::fromLatin1(action) << true << true << true;
        }
    }
    void unstoredLinesAreAskedAbout()
    {
        QFETCH(QString, action);
        QFETCH(bool, typed);
        QFETCH(bool, answer);
        QFETCH(bool, goesOn);
        MainWindow w;
        QTemporaryDir backups;
        DatabaseBackup::setFolder(backups.path());
        auto* receipt = qobject_cast<TfrmPrint*>(w.main.ShowFormInTab(kPrintReceipt));
        QVERIFY(receipt);
        if (typed)
            receipt->lines()->setCell(1, ReceiptLinesModel::ProductColumn, QStringLiteral("纸"));
        w.env.dialogs.confirmAnswers.enqueue(answer);
        if (action == QLatin1String("close")) {
            w.main.close();
            QCOMPARE(w.main.isVisible(), !goesOn);
        } else {
            w.env.dialogs.confirmAnswers.enqueue(false); // the restore's own question: 否
            w.main.navigationBar()->setOpenIndex(3);
            auto* frame = qobject_cast<NavigationFrame*>(w.main.navigationBar()->frame(3));
            frame->clickEntry(QStringLiteral("还原数据库"));
            // Going on means reaching the restore's own question.
            QCOMPARE(w.env.dialogs.confirmations.contains(DatabaseBackup::restoreConfirmText()), goesOn);
        }
        QCOMPARE(w.env.dialogs.confirmations.contains(DropUnsavedWorkQuestion()), typed);
        QCOMPARE(w.env.dialogs.defaultNoQuestions.contains(DropUnsavedWorkQuestion()), typed);
        QCOMPARE(receipt->lines()->cell(1, ReceiptLinesModel::ProductColumn),
                 typed ? QStringLiteral("纸") : QString());
    }
};

RECEIPTS_GUI_TEST_MAIN(TestEveryScreen)
#include "test_everyscreen.moc"
