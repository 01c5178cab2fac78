/*
 * Checks the main window's shell against screens built here. FakeScreens registers factories in
 * ScreenRegistry that count each creation and give each screen an edtState box, so a test can tell
 * a reused screen from a new one. The tests cover one tab and one page per screen, pages that
 * outlive their tab, the default page when no tab is left, the navigation bar and its frames, the
 * database entries with and without administrator rights, fixed sizes and places, the status bar
 * and the sign-in window. Modal windows go through ScriptedModalRunner, with handlers built by
 * operate.
 */
#include "core/common/Clock.h"
#include "core/settings/AppPaths.h"
#include "core/shell/DatabaseBackup.h"
#include "core/users/Session.h"
#include "tests/support/GuiTestMain.h"
#include "tests/support/ScriptedModalRunner.h"
#include "tests/support/TestEnvironment.h"
#include "ui/common/ReceiptsApplication.h"
#include "ui/common/ScreenRegistry.h"
#include "ui/common/TextBlock.h"
#include "ui/receipts/ReceiptScreens.h"
#include "ui/receipts/TfrmPrint.h"
#include "ui/shell/NavigationBar.h"
#include "ui/shell/NavigationFrame.h"
#include "ui/shell/TfrmMain.h"
#include "ui/users/TfrmLogin.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>

namespace {

/// A screen standing in for the real ones: an edit box to hold state, and counters.
struct FakeScreens
{
    // Number of factory calls per entry. init clears it before each test, and each test builds a
    // new TfrmMain, so a count of 1 means one screen per entry for that window.
    QHash<QString, int> created;

    // The factory captures `this`, so the FakeScreens must outlive every ShowFormInTab call. As a
    // member of the test object it lives for the whole run.
    void add(const QString& entry, const QString& caption)
    {
        // The screen is made with no parent; a later check finds its parent is the page shown in
        // the main window's stack.
        ScreenRegistry::add(entry, [this, entry, caption]() -> QWidget* {
            ++created[entry];
            auto* screen = new QWidget;
            screen->setWindowTitle(caption);
            // The edit box holds text that must survive closing and reopening the tab. It is found
            // by its object name.
            auto* edit = new QLineEdit(screen);
            edit->setObjectName(QStringLiteral("edtState"));
            return screen;
        });
    }
};

// Tab titles in strip order, so one comparison checks both which tabs exist and their order.
QStringList tabTexts(const QTabBar* tabs)
{
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts.append(tabs->tabText(i));
    return texts;
}

void clickClose(QTabBar* tabs, int index)
{
    // Where the close button sits depends on the style, so the right side is tried first, then the
    // left.
    QWidget* close = tabs->tabButton(index, QTabBar::RightSide);
    if (!close)
        close = tabs->tabButton(index, QTabBar::LeftSide);
    QVERIFY(close);
    QTest::mouseClick(close, Qt::LeftButton);
}

/// Works a modal window as an operator would, without a modal loop: shown, `act` on it, closed
/// any other way when still open; its result is what the modal step answers.
ScriptedModalRunner::Handler operate(const std::function<void(QDialog&)>& act = {})
{
    // The dialog is shown non-modally, `act` works it, and it is rejected if still open. The
    // returned result is therefore Accepted only when `act` accepted it.
    return [act](QDialog& shown) {
        shown.show();
        if (act)
            act(shown);
        if (shown.isVisible())
            shown.reject(); // the operator closed it any other way
        return shown.result();
    };
}

// Pages carry the caption of the screen they hold, so this names what the stack shows; the default
// page answers 默认.
QString pageCaption(const TfrmMain& main)
{
    return main.pages()->currentWidget()->windowTitle();
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

    FakeScreens m_screens;

private Q_SLOTS:
    // The third entry has a caption that differs from its entry name, so a tab title can be told
    // apart from the entry that opened it.
    void initTestCase()
    {
        m_screens.add(QStringLiteral("产品管理"), QStringLiteral("产品管理"));
        m_screens.add(QStringLiteral("销量统计"), QStringLiteral("销量统计"));
        m_screens.add(QStringLiteral("打印模板"), QStringLiteral("修改收据模板"));
    }
    // Runs before each test, so counts never carry over from an earlier test.
    void init() { m_screens.created.clear(); }

    void openingTwiceGivesOneTabAndOnePage()
    {
        TestEnvironment env;
        TfrmMain main;
        QWidget* first = main.ShowFormInTab(QStringLiteral("产品管理"));
        QWidget* second = main.ShowFormInTab(QStringLiteral("产品管理"));
        QVERIFY(first);
        // The second call returns the first screen and the factory is not called again.
        QCOMPARE(second, first);
        QCOMPARE(m_screens.created.value(QStringLiteral("产品管理")), 1);
        QCOMPARE(tabTexts(main.tabStrip()), QStringList{QStringLiteral("产品管理")});
        // The stack starts with its default page at index 0, and every opened screen adds one
        // page.
        QCOMPARE(main.pages()->count(), 2); // the default page and the screen's page
        QCOMPARE(pageCaption(main), QStringLiteral("产品管理"));
        QVERIFY(first->isVisibleTo(&main));
    }

    void closingAndReopeningKeepsTheScreen()
    {
        TestEnvironment env;
        TfrmMain main;
        main.show();
        QWidget* sales = main.ShowFormInTab(QStringLiteral("销量统计"));
        sales->findChild<QLineEdit*>(QStringLiteral("edtState"))->setText(QStringLiteral("2015年的条件"));
        main.ShowFormInTab(QStringLiteral("产品管理"));
        // The tab opened last becomes current: index 1 of two.
        QCOMPARE(main.tabStrip()->currentIndex(), 1);

        // Closes the tab that is not current, so the current page must stay 产品管理.
        clickClose(main.tabStrip(), 0); // the tab of 销量统计
        QCOMPARE(tabTexts(main.tabStrip()), QStringList{QStringLiteral("产品管理")});
        QCOMPARE(pageCaption(main), QStringLiteral("产品管理"));
        // Three pages: the default one plus both screens, because closing a tab keeps its page.
        QCOMPARE(main.pages()->count(), 3); // the page stays

        // Reopening finds the kept page, so the factory count stays at 1 and the typed text is
        // still there.
        QCOMPARE(main.ShowFormInTab(QStringLiteral("销量统计")), sales);
        QCOMPARE(m_screens.created.value(QStringLiteral("销量统计")), 1);
        // The reopened tab is appended after the remaining one, not put back in its old place.
        QCOMPARE(tabTexts(main.tabStrip()),
                 (QStringList{QStringLiteral("产品管理"), QStringLiteral("销量统计")}));
        QCOMPARE(main.pages()->count(), 3);
        // The stack holds the page wrapping the screen, not the screen itself.
        QCOMPARE(main.pages()->currentWidget(), sales->parentWidget());
        QCOMPARE(sales->findChild<QLineEdit*>(QStringLiteral("edtState"))->text(),
                 QStringLiteral("2015年的条件"));

        // Clicking a tab shows its page.
        QTest::mouseClick(main.tabStrip(), Qt::LeftButton, {}, main.tabStrip()->tabRect(0).center());
        // Tab 0 is 产品管理 by now, since 销量统计 was appended after it.
        QCOMPARE(pageCaption(main), QStringLiteral("产品管理"));
    }

    void closingTheLastTabShowsTheDefaultPage()
    {
        TestEnvironment env;
        TfrmMain main;
        main.show();
        main.ShowFormInTab(QStringLiteral("产品管理"));
        main.ShowFormInTab(QStringLiteral("销量统计"));
        // Closing the current tab makes QTabBar select a neighbour, and the page follows it.
        clickClose(main.tabStrip(), 1); // the active one: the strip activates its neighbour
        QCOMPARE(pageCaption(main), QStringLiteral("产品管理"));
        clickClose(main.tabStrip(), 0);
        QCOMPARE(main.tabStrip()->count(), 0);
        // With no tab left, the stack falls back to page 0, the default page.
        QCOMPARE(main.pages()->currentIndex(), 0);
        QCOMPARE(pageCaption(main), QStringLiteral("默认"));
    }

    void entryWithoutScreenDoesNothing()
    {
        TestEnvironment env;
        TfrmMain main;
        // No screen is registered for this entry in this run, so the call gives null. The quick
        // button for the same entry must also open nothing.
        QCOMPARE(main.ShowFormInTab(QStringLiteral("收据统计")), nullptr);
        QTest::mouseClick(main.findChild<QToolButton*>(QStringLiteral("btnQuickStatReceipt")),
                          Qt::LeftButton);
        QCOMPARE(main.tabStrip()->count(), 0);
        QCOMPARE(main.pages()->currentIndex(), 0);
    }

    void navigationOpensScreens()
    {
        TestEnvironment env;
        TfrmMain main;
        main.show();
        NavigationBar* bar = main.navigationBar();
        // Four sections, none open at the start (-1). A section's frame is only made when it is
        // first opened, so frame(1) is null here.
        QCOMPARE(bar->count(), 4);
        QCOMPARE(bar->titleButton(3)->text(), QStringLiteral("数  据  库"));
        QCOMPARE(bar->openIndex(), -1);
        QCOMPARE(bar->frame(1), nullptr);

        QTest::mouseClick(bar->titleButton(1), Qt::LeftButton);
        QCOMPARE(bar->openIndex(), 1);
        auto* frame = qobject_cast<NavigationFrame*>(bar->frame(1));
        QVERIFY(frame);
        QCOMPARE(frame->objectName(), QStringLiteral("framBase"));
        // The base-data section lists nine entries, as also checked in layoutAsDescribed.
        QCOMPARE(frame->tree()->topLevelItemCount(), 9);
        QTreeWidget* tree = frame->tree();
        // Tab goes from the title to its entries.
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        bar->titleButton(1)->setFocus(Qt::TabFocusReason);
        // Tab from the title button must land in the section's tree, not in some other control.
        QTest::keyClick(bar->titleButton(1), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), tree);
        QTreeWidgetItem* item = tree->findItems(QStringLiteral("产品管理"), Qt::MatchExactly).constFirst();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
        QCOMPARE(tabTexts(main.tabStrip()), QStringList{QStringLiteral("产品管理")});

        // Back to the default page; a click on the selected entry opens it again.
        clickClose(main.tabStrip(), 0);
        // The item is still selected; clicking it again must still open the screen. The factory
        // count stays 1 because the page was kept.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
        QCOMPARE(tabTexts(main.tabStrip()), QStringList{QStringLiteral("产品管理")});
        QCOMPARE(m_screens.created.value(QStringLiteral("产品管理")), 1);

        QTest::mouseClick(bar->titleButton(1), Qt::LeftButton);
        // Clicking the open section's title collapses it, leaving no section open.
        QCOMPARE(bar->openIndex(), -1); // all closed
    }

    void databaseItemRunsItsActions()
    {
        TestEnvironment env;
        QTemporaryDir home;
        // The backup folder is a global setting; it is pointed into a temporary directory so the
        // test can count the files written.
        DatabaseBackup::setFolder(home.path() + QStringLiteral("/backups"));
        TfrmMain main;
        main.show();
        QTest::mouseClick(main.navigationBar()->titleButton(3), Qt::LeftButton);
        auto* frame = qobject_cast<NavigationFrame*>(main.navigationBar()->frame(3));
        QVERIFY(frame);
        QCOMPARE(frame->objectName(), QStringLiteral("framDatabase"));
        frame->clickEntry(QStringLiteral("备份数据库"));
        const QStringList written = QDir(home.path() + QStringLiteral("/backups")).entryList(QDir::Files);
        // One click writes one backup file; its name is read back because the test does not choose
        // it.
        QCOMPARE(written.size(), 1);
        // The message names the file it wrote.
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Done),
                 QStringList{DatabaseBackup::backupDoneText(home.path() + QStringLiteral("/backups/") +
                                                            written.first())});
        // No user is signed in, so the restore is refused with a rights tip.
        frame->clickEntry(QStringLiteral("还原数据库")); // nobody signed in
        const QString restoreRefused = RightsTipText(QStringLiteral("只有管理员可以还原数据库。"));
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Tip), QStringList{restoreRefused});
        // Each refusal appends its tip, so the list grows by one per refused entry, in click
        // order.
        frame->clickEntry(QStringLiteral("复制到服务器")); // refused in the core, before any question
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Tip),
                 (QStringList{restoreRefused,
                              RightsTipText(QStringLiteral("只有管理员可以把数据复制到服务器。"))}));
        frame->clickEntry(QStringLiteral("操作日志")); // for administrators only
        QCOMPARE(
            env.dialogs.texts(Dialogs::Kind::Tip),
            (QStringList{restoreRefused, RightsTipText(QStringLiteral("只有管理员可以把数据复制到服务器。")),
                         RightsTipText(QStringLiteral("只有管理员可以查看操作日志。"))}));
        // Opening the backup folder is recorded by the dialog recorder rather than done, and it
        // opens no tab.
        frame->clickEntry(QStringLiteral("打开备份目录"));
        QCOMPARE(env.dialogs.openedFolders, QStringList{home.path() + QStringLiteral("/backups")});
        QCOMPARE(main.tabStrip()->count(), 0);
        QVERIFY(main.isVisible());

        // An administrator opens the change log in a tab of its own.
        SetCurrentUser(QStringLiteral("admin"), QStringLiteral("管理员"), kPowerAdministrator);
        frame->clickEntry(QStringLiteral("操作日志"));
        QCOMPARE(main.tabStrip()->count(), 1);
        QCOMPARE(main.tabStrip()->tabText(0), QStringLiteral("操作日志"));

        // A restore by an administrator ends the program: the main window closes.
        SetCurrentUser(QStringLiteral("admin"), QStringLiteral("管理员"), kPowerAdministrator);
        // Answers are taken in order: yes to the restore's question, then the backup file written
        // above as the file to restore from.
        env.dialogs.confirmAnswers.enqueue(true);
        const QDir backups(home.path() + QStringLiteral("/backups"));
        env.dialogs.fileAnswers.enqueue(backups.filePath(backups.entryList(QDir::Files).constFirst()));
        frame->clickEntry(QStringLiteral("还原数据库"));
        QVERIFY(env.dialogs.texts(Dialogs::Kind::Done)
                    .last()
                    .startsWith(QStringLiteral("恢复数据库成功，请重新运行程序！\r原来的数据库已保存为：")));
        // A successful restore closes the main window.
        QVERIFY(!main.isVisible());
        // Clears the folder, so later tests do not use the temporary directory that is removed
        // when `home` goes out of scope.
        DatabaseBackup::setFolder(QString());
    }

    void defaultPageKeepsItsPlaces()
    {
        TestEnvironment env;
        TfrmMain main;
        main.resize(1200, 800);
        main.show();
        auto* tips = main.findChild<TextBlock*>(QStringLiteral("lblTips"));
        // The tips text must equal RightsText and also the literal below, including its CR LF
        // endings and trailing spaces.
        QCOMPARE(tips->text(), RightsText());
        QCOMPARE(tips->text(), QStringLiteral("1、普通用户、未登录\r\n"
                                              "     只能添加收据，不能修改和删除\r\n"
                                              "\r\n"
                                              "2、管理员用户\r\n"
                                              "   （1）拥有管理用户帐号的权限\r\n"
                                              "   （2）可以进行还原数据库操作  \r\n"
                                              "   （3）可以添加、修改、删除收据 \r\n"
                                              "\r\n"
                                              "3、设置【基础数据】->【登录用户】\r\n"
                                              "   （1）去掉√:  需要登录才能进入系统\r\n"
                                              "   （2） 打  √:  下次直接进入系统，无须登录\r\n"));
        auto* box = main.findChild<QGroupBox*>(QStringLiteral("gbOftenUsed"));
        // The group box keeps a fixed size whatever the window size.
        QCOMPARE(box->size(), QSize(337, 129));
        for (int width : {1200, 900}) {
            main.resize(width, 700);
            QCoreApplication::processEvents();
            const QWidget* page = main.defaultPage();
            // Both blocks are centred across the page with integer division. For example, a page
            // 1015 wide puts the 337-wide box at x = (1015 − 337) / 2 = 339, always 50 from the
            // top. The tips sit 50 below the vertical centre.
            QCOMPARE(box->pos(), QPoint((page->width() - box->width()) / 2, 50));
            QCOMPARE(tips->pos(),
                     QPoint((page->width() - tips->width()) / 2, (page->height() - tips->height()) / 2 + 50));
        }
    }

    // The rights text and the navigation's titles are drawn without the shaper: they must look
    // exactly as shaped text would.
    void unshapedTextsDrawAsShaped()
    {
        TestEnvironment env;
        TfrmMain main;
        main.resize(1200, 800);
        main.show();
        // The rights text and every section title are checked.
        QList<QWidget*> texts{main.findChild<TextBlock*>(QStringLiteral("lblTips"))};
        for (int i = 0; i < main.navigationBar()->count(); ++i)
            texts.append(main.navigationBar()->titleButton(i));
        for (QWidget* text : texts) {
            // The font must ask for no shaping; otherwise the comparison below would compare
            // shaped text with itself.
            QVERIFY(text->font().styleStrategy() & QFont::PreferNoShaping);
            const QImage unshaped = text->grab().toImage();
            QFont shaped = text->font();
            shaped.setStyleStrategy(QFont::PreferDefault);
            // Redrawn with the default strategy; the two grabs must match pixel for pixel.
            text->setFont(shaped);
            QCOMPARE(text->grab().toImage(), unshaped);
        }
    }

    void layoutAsDescribed()
    {
        TestEnvironment env;
        TfrmMain main;
        main.show();
        NavigationBar* bar = main.navigationBar();
        // The navigation bar keeps a fixed width of 185.
        QCOMPARE(bar->width(), 185);
        // Each section title with its entries, top to bottom, as the tree must list them.
        const QList<std::pair<QString, QStringList>> items{
            {QStringLiteral("打印收据"),
             {QStringLiteral("打印收据"), QStringLiteral("打印设置"), QStringLiteral("打印模板"),
              QStringLiteral("验证收据")}},
            {QStringLiteral("基础数据"),
             {QStringLiteral("设置单号"), QStringLiteral("产品管理"), QStringLiteral("产品单位"),
              QStringLiteral("交款单位"), QStringLiteral("收款方式"), QStringLiteral("会计"),
              QStringLiteral("收款人"), QStringLiteral("备注"), QStringLiteral("登录用户")}},
            {QStringLiteral("数据统计"), {QStringLiteral("收据统计"), QStringLiteral("销量统计")}},
            {QStringLiteral("数  据  库"),
             {QStringLiteral("备份数据库"), QStringLiteral("还原数据库"), QStringLiteral("打开备份目录"),
              QStringLiteral("备份列表"), QStringLiteral("复制到服务器"), QStringLiteral("操作日志")}},
        };
        QCOMPARE(bar->count(), int(items.size()));
        for (int i = 0; i < bar->count(); ++i) {
            QCOMPARE(bar->titleButton(i)->text(), items.at(i).first);
            QCOMPARE(bar->titleButton(i)->height(), 40);
            // Opening the section makes its frame, which the next line needs.
            bar->setOpenIndex(i);
            const auto* frame = qobject_cast<NavigationFrame*>(bar->frame(i));
            QVERIFY(frame);
            QStringList entries;
            for (int e = 0; e < frame->tree()->topLevelItemCount(); ++e)
                entries.append(frame->tree()->topLevelItem(e)->text(0));
            QCOMPARE(entries, items.at(i).second);
        }

        QTabBar* tabs = main.tabStrip();
        QVERIFY(tabs->tabsClosable());
        QVERIFY(tabs->isMovable());
        QCOMPARE(tabs->height(), 30);
        QCOMPARE(tabs->count(), 0);
        QCOMPARE(main.pages()->currentWidget(), main.defaultPage());
        for (int p = 1; p <= 3; ++p)
            QCOMPARE(main.findChild<QLabel*>(QStringLiteral("stsbr1Panel%1").arg(p))->width(), 250);
        // The third panel stays empty.
        QCOMPARE(main.findChild<QLabel*>(QStringLiteral("stsbr1Panel3"))->text(), QString());
        const QStringList quick{QStringLiteral("btnQuickPrint"), QStringLiteral("btnQuickStatReceipt"),
                                QStringLiteral("btnQuickStatSale")};
        const QStringList captions{QStringLiteral("打印收据"), QStringLiteral("收据统计"),
                                   QStringLiteral("销量统计")};
        for (int q = 0; q < quick.size(); ++q) {
            const auto* button = main.findChild<QToolButton*>(quick.at(q));
            QCOMPARE(button->text(), captions.at(q));
            // Each quick button keeps a fixed size of 100×97.
            QCOMPARE(button->size(), QSize(100, 97));
        }
    }

    void statusBarShowsClockAndUser()
    {
        TestEnvironment env;
        // A fixed clock makes the status text comparable to an exact string.
        Clock::setFixed(QDateTime(QDate(2015, 6, 12), QTime(14, 5, 9)));
        TfrmMain main;
        auto* clock = main.findChild<QLabel*>(QStringLiteral("stsbr1Panel1"));
        auto* user = main.findChild<QLabel*>(QStringLiteral("stsbr1Panel2"));
        // The clock panel is empty right after construction and is only filled later.
        QCOMPARE(clock->text(), QString());
        QCOMPARE(user->text(), QStringLiteral("当前用户: [未登录]"));
        // Polls until the text matches or 2500 ms pass, so the first clock update must come within
        // that time.
        QTRY_COMPARE_WITH_TIMEOUT(clock->text(), QStringLiteral("当前时间: 2015年06月12日 14:05:09"), 2500);
        QCOMPARE(main.windowTitle(), QStringLiteral("澄川收据通 V2.7"));
    }

    void statusBarNamesTheDataFolderInUse_data()
    {
        QTest::addColumn<bool>("chosen");
        QTest::newRow("portable Data/") << false;
        QTest::newRow("named with --data-folder") << true;
    }
    void statusBarNamesTheDataFolderInUse()
    {
        QFETCH(bool, chosen);
        TestEnvironment env;
        if (chosen)
            AppPaths::setDataFolder(env.dataFolder(), AppPaths::DataFolderKind::Chosen);
        TfrmMain main;
        auto* folder = main.findChild<QLabel*>(QStringLiteral("lblDataFolder"));
        QVERIFY(folder);
        // The path is shown with the platform's native separators.
        QCOMPARE(folder->text(), QStringLiteral("数据文件夹: ") + QDir::toNativeSeparators(env.dataFolder()));
        QCOMPARE(folder->toolTip(),
                 chosen ? QStringLiteral("用 --data-folder 或 RECEIPTS_DATA_FOLDER 指定的数据文件夹")
                        : QStringLiteral("程序旁的 Data 文件夹（便携方式）"));
    }

    void signInWindowRecordsTheUser()
    {
        TestEnvironment env;
        TfrmMain main;
        ScriptedModalRunner runner;
        TfrmLogin login(&main);
        // The main window uses this login window for FormShow.
        main.setLoginWindow(&login);
        runner.handlers.append(operate([](QDialog& shown) {
            QVERIFY(shown.isVisible());
            // Return in the password box signs in; CurrentUserName then reads admin.
            QTest::keyClick(shown.findChild<QLineEdit*>(QStringLiteral("edtPWD")), Qt::Key_Return);
        }));
        main.FormShow();
        // FormShow hands exactly one window to the runner.
        QCOMPARE(runner.shown, 1);
        QCOMPARE(login.result(), int(QDialog::Accepted));
        QCOMPARE(CurrentUserName(), QStringLiteral("admin"));
        QCOMPARE(main.findChild<QLabel*>(QStringLiteral("stsbr1Panel2"))->text(),
                 QStringLiteral("当前用户: 管理员(admin)  权限: 管理员"));
    }

    void directLoginSkipsTheSignInWindow()
    {
        TestEnvironment env;
        // DirectLogin is set before FormShow, so no sign-in window is shown and nobody is signed
        // in.
        env.exec(QStringLiteral("update tb_Setting set Content = 'True' where Item = 'DirectLogin'"));
        TfrmMain main;
        ScriptedModalRunner runner;
        TfrmLogin login(&main);
        main.setLoginWindow(&login);
        main.FormShow();
        // No window reaches the runner at all.
        QCOMPARE(runner.shown, 0);
        QVERIFY(!login.isVisible());
        QCOMPARE(main.findChild<QLabel*>(QStringLiteral("stsbr1Panel2"))->text(),
                 QStringLiteral("当前用户: [未登录]"));
    }

    void exitPictureEndsTheProgram()
    {
        TestEnvironment env;
        TfrmMain main;
        ScriptedModalRunner runner;
        TfrmLogin login(&main);
        main.setLoginWindow(&login);
        bool exitRequested = false;
        // Records the signal, so the test can see it without any program actually ending.
        connect(&main, &TfrmMain::exitRequested, this, [&exitRequested] { exitRequested = true; });
        runner.handlers.append(operate([](QDialog& shown) {
            // The exit picture on the sign-in window must raise exitRequested and sign nobody in.
            QTest::mouseClick(shown.findChild<QToolButton*>(QStringLiteral("imgExit")), Qt::LeftButton);
        }));
        main.FormShow();
        QVERIFY(exitRequested);
        QCOMPARE(CurrentUserName(), QString());
    }

    void closingTheSignInWindowLeavesNobodySignedIn()
    {
        TestEnvironment env;
        TfrmMain main;
        ScriptedModalRunner runner;
        TfrmLogin login(&main);
        main.setLoginWindow(&login);
        bool exitRequested = false;
        connect(&main, &TfrmMain::exitRequested, this, [&exitRequested] { exitRequested = true; });
        // With no action, operate rejects the window, as an operator closing it would.
        runner.handlers.append(operate());
        main.FormShow(); // shown and closed without signing in
        QCOMPARE(runner.shown, 1);
        // Closing the window is not the same as the exit picture: the program goes on with nobody
        // signed in.
        QVERIFY(!exitRequested);
        QCOMPARE(CurrentUserName(), QString());
        QCOMPARE(main.findChild<QLabel*>(QStringLiteral("stsbr1Panel2"))->text(),
                 QStringLiteral("当前用户: [未登录]"));
    }

    void windowsAreNamedAfterTheirClasses()
    {
        TestEnvironment env;
        TfrmMain main;
        TfrmLogin login(&main);
        // Both windows take their class names as object names.
        QCOMPARE(main.objectName(), QStringLiteral("TfrmMain"));
        QCOMPARE(login.objectName(), QStringLiteral("TfrmLogin"));
    }

    void receiptWindowShownInItsTab()
    {
        TestEnvironment env;
        // A stored receipt, inserted directly so that the list and the number box have something
        // to show.
        env.exec("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, PayUnit, PayType, TotalMoney) values "
                 "('000001', '2026-12-12 09:30:00', '澄川电子', '现金', 472.5)");
        // Registers the real receipt screens, so the entry opens a TfrmPrint rather than a fake
        // screen.
        RegisterReceiptScreens();
        TfrmMain main;
        main.resize(1500, 950);
        main.show();
        auto* screen = qobject_cast<TfrmPrint*>(main.ShowFormInTab(QStringLiteral("打印收据")));
        QVERIFY(screen);
        QVERIFY(screen->isVisible());
        // The same window on a second call, for the whole run.
        QCOMPARE(main.ShowFormInTab(QStringLiteral("打印收据")), screen); // one window for the whole run
        // The list's title gives its row count: one, the receipt inserted above.
        QCOMPARE(screen->findChild<QGroupBox*>("gbList")->title(), QStringLiteral("【收据列表】 总数: 1"));
        QCOMPARE(screen->findChild<QLineEdit*>("edtReceiptNO")->text(), QStringLiteral("000001"));
        // A screenshot is saved only when RECEIPTS_SCREENSHOTS names a folder.
        const QByteArray folder = qgetenv("RECEIPTS_SCREENSHOTS");
        if (!folder.isEmpty())
            main.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/receipt-window.png"));
    }
};

RECEIPTS_GUI_TEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
