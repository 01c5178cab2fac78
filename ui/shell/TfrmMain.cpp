/*
 * Builds the main window and routes every navigation entry to a screen embedded in a page and a
 * tab. Navigation frames and quick buttons call ShowFormInTab(entry), which creates the screen
 * through ScreenRegistry on first use, keeps it in m_screens and then shows it; tabs and pages are
 * matched to a screen only by its caption, its window title, so a screen whose caption matches an
 * existing page is shown in that page. The first show defers the sign-in through the event loop.
 * Closing asks about unsaved work in the created screens unless a database restore already asked.
 */
#include "ui/shell/TfrmMain.h"

#include "core/common/Clock.h"
#include "core/settings/AppPaths.h"
#include "core/shell/AutoBackupScheduler.h"
#include "core/users/DirectLogin.h"
#include "core/users/Session.h"
#include "core/users/SignIn.h"
#include "ui/common/ArtWork.h"
#include "ui/common/GuardedHandler.h"
#include "ui/common/ModalRunner.h"
#include "ui/common/ScreenNames.h"
#include "ui/common/ScreenRegistry.h"
#include "ui/common/StylePictures.h"
#include "ui/common/TextBlock.h"
#include "ui/common/UnsavedWork.h"
#include "ui/shell/BackupStatusLabel.h"
#include "ui/shell/NavigationBar.h"
#include "ui/shell/NavigationFrame.h"
#include "ui/shell/TabStrip.h"
#include "ui/shell/TframDatabase.h"
#include "ui/shell/TfrmBackupList.h"
#include "ui/shell/TfrmChangeLog.h"
#include "ui/users/TfrmLogin.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Fixed width of each of the three status-bar panels.
constexpr int kPanelWidth = 250;

// A 100 × 97 button with a 56-pixel icon above its caption and a pointing-hand cursor.
QToolButton* quickButton(const QString& objectName, const QString& caption, const QIcon& icon,
                         QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setText(caption);
    button->setIcon(icon);
    button->setIconSize(QSize(56, 56));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setFixedSize(100, 97);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("TfrmMain"));
    setWindowTitle(QStringLiteral("澄川收据通 V2.7"));

    auto* central = new QWidget(this);
    auto* outer = new QHBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(2);
    m_navigation = new NavigationBar(central);
    m_navigation->setObjectName(QStringLiteral("sfrmbr1"));
    outer->addWidget(m_navigation);

    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    m_tabs = new TabStrip(central);
    m_tabs->setObjectName(QStringLiteral("chrmtbsMain"));
    right->addWidget(m_tabs);
    m_pages = new QStackedWidget(central);
    m_pages->setObjectName(QStringLiteral("pgcMain"));
    right->addWidget(m_pages, 1);
    m_statusBar = new QStatusBar(central);
    m_statusBar->setObjectName(QStringLiteral("stsbr1"));
    right->addWidget(m_statusBar);
    outer->addLayout(right, 1);
    setCentralWidget(central);

    buildNavigation();
    buildDefaultPage();
    buildStatusBar();

    // Switching tabs picks the page with the same caption; closing a tab removes only the tab.
    connectGuarded(m_tabs, &QTabBar::currentChanged, this,
                   [this](int index) { chrmtbsMainActiveTabChanging(index); });
    connectGuarded(m_tabs, &QTabBar::tabCloseRequested, this,
                   [this](int index) { chrmtbsMainButtonCloseTabClick(index); });

    // Ticks once a second; panel 0 is only filled at the first tick, a second after start.
    m_clock = new QTimer(this);
    m_clock->setObjectName(QStringLiteral("tmrTime"));
    m_clock->setInterval(1000);
    connectGuarded(m_clock, &QTimer::timeout, this, [this] { tmrTimeTimer(); });
    m_clock->start();

    // FormCreate: nobody signed in yet.
    SetCurrentUser(QString(), QString(), QString());
    // Needs the panels created by buildStatusBar above.
    m_panels[1]->setText(SignedInUserText());
}

TfrmMain::~TfrmMain() = default;

// Registers the change-log and backup-list screens, then adds four navigation groups in order:
// print, base data, statistics, database. Each group is given a factory rather than a built frame.
void TfrmMain::buildNavigation()
{
    ScreenRegistry::add(TframDatabase::kChangeLog, [] { return new TfrmChangeLog; });
    ScreenRegistry::add(TframDatabase::kBackupList, [] { return new TfrmBackupList; });
    using namespace ScreenNames;
    // The inner lambda captures name and entries by value because it runs after frameFor has
    // returned.
    const auto frameFor = [this](const QString& name, const QStringList& entries) {
        return [this, name, entries]() -> QWidget* {
            auto* frame = new NavigationFrame(name, entries);
            connectGuarded(frame, &NavigationFrame::entryClicked, this,
                           [this](const QString& entry) { ShowFormInTab(entry); });
            return frame;
        };
    };
    m_navigation->addItem(kGroupPrint, frameFor(QStringLiteral("framPrint"),
                                                {kPrintReceipt, kPrintSetting, kTemplate, kVerifyReceipt}));
    m_navigation->addItem(
        kGroupBase, frameFor(QStringLiteral("framBase"), {kReceiptNumber, kProduct, kProductUnit, kPayUnit,
                                                          kPayType, kAccountant, kPayee, kRemark, kUser}));
    m_navigation->addItem(kGroupStatistics, frameFor(QStringLiteral("framStat"), {kStatReceipt, kStatSale}));
    // The database frame also receives the unsaved-work check to run before a restore, and closes
    // the window after one.
    m_navigation->addItem(kGroupDatabase, [this]() -> QWidget* {
        auto* frame = new TframDatabase;
        frame->mayDropUnsavedWork = [this] { return mayDropUnsavedWork(); };
        connectGuarded(frame, &TframDatabase::restored, this, [this] {
            m_workDropped = true; // asked before the restore
            // m_workDropped is set first, so closeEvent does not ask again.
            close();
        });
        connectGuarded(frame, &NavigationFrame::entryClicked, this,
                       [this](const QString& entry) { ShowFormInTab(entry); });
        return frame;
    });
}

void TfrmMain::buildDefaultPage()
{
    m_defaultPage = new QWidget(m_pages);
    m_defaultPage->setObjectName(QStringLiteral("sTabSheet1"));
    m_defaultPage->setWindowTitle(QStringLiteral("默认"));
    m_pages->addWidget(m_defaultPage);

    StylePictures::preloadGroupBoxFrame(); // the box's frame, without asking every image plugin
    m_oftenUsed = new QGroupBox(m_defaultPage);
    m_oftenUsed->setObjectName(QStringLiteral("gbOftenUsed"));
    // Three 100-wide buttons plus two 9-pixel gaps and 9-pixel margins on each side take 336 of
    // the 337 width; 97 + 12 + 12 = 121 fits in 129.
    m_oftenUsed->setFixedSize(337, 129);
    auto* buttons = new QHBoxLayout(m_oftenUsed);
    buttons->setContentsMargins(9, 12, 9, 12);
    buttons->setSpacing(9);
    // Object name, navigation entry (also the button's caption) and icon of each quick button.
    const struct
    {
        const char* name;
        QString entry;
        QIcon icon;
    } quick[] = {
        {"btnQuickPrint", ScreenNames::kPrintReceipt, ArtWork::quickPrintIcon()},
        {"btnQuickStatReceipt", ScreenNames::kStatReceipt, ArtWork::quickStatReceiptIcon()},
        {"btnQuickStatSale", ScreenNames::kStatSale, ArtWork::quickStatSaleIcon()},
    };
    for (const auto& q : quick) {
        QToolButton* button = quickButton(QLatin1String(q.name), q.entry, q.icon, m_oftenUsed);
        // Copied so each lambda owns its entry; the quick array is local and gone when this
        // function returns.
        const QString entry = q.entry;
        connectGuarded(button, &QToolButton::clicked, this, [this, entry] { ShowFormInTab(entry); });
        buttons->addWidget(button);
    }

    m_tips = new TextBlock(RightsText(), m_defaultPage);
    m_tips->setObjectName(QStringLiteral("lblTips"));
    QFont font = m_tips->font();
    // Two points larger than the default font.
    font.setPointSize(font.pointSize() + 2);
    // Unhinted: hinting the hundred-odd distinct Chinese glyphs of this text took about a
    // twentieth of the start-up, and at this size the text reads as well without it.
    font.setHintingPreference(QFont::PreferNoHinting);
    // Chinese text needs no shaping, and this one draws the same without (tested): the shaper's
    // work on a font size used nowhere else was a tenth of the text's cost.
    font.setStyleStrategy(QFont::PreferNoShaping);
    m_tips->setFont(font);
    // Sizes the text to its content so the width and height used below are its own. Example: text
    // 200 high gives a minimum page height of 2 × (50 + 129 + 10) + 200 − 100 = 478.
    m_tips->adjustSize();
    // Room for the quick buttons above the rights text, which sits 50 below the middle.
    m_defaultPage->setMinimumSize(qMax(m_oftenUsed->width(), m_tips->width()) + 20,
                                  2 * (50 + m_oftenUsed->height() + 10) + m_tips->height() - 100);

    // eventFilter re-centres the box and the text on each resize and show of the page.
    m_defaultPage->installEventFilter(this);
}

void TfrmMain::buildStatusBar()
{
    m_statusBar->setSizeGripEnabled(false);
    // Panel 0 holds the clock and panel 1 the signed-in user.
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(m_statusBar);
        m_panels[i]->setObjectName(QStringLiteral("stsbr1Panel%1").arg(i + 1));
        m_panels[i]->setFixedWidth(kPanelWidth);
        m_panels[i]->setAlignment(Qt::AlignCenter);
        m_statusBar->addWidget(m_panels[i]);
    }
    // Which data folder this run uses: portable, per-user and chosen folders look alike otherwise.
    auto* dataFolder = new QLabel(m_statusBar);
    dataFolder->setObjectName(QStringLiteral("lblDataFolder"));
    dataFolder->setText(QStringLiteral("数据文件夹: ") + AppPaths::shown(AppPaths::dataFolder()));
    dataFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The tooltip tells which way the data folder was chosen; the label text alone shows only the
    // path.
    switch (AppPaths::dataFolderKind()) {
    case AppPaths::DataFolderKind::Portable:
        dataFolder->setToolTip(QStringLiteral("程序旁的 Data 文件夹（便携方式）"));
        break;
    case AppPaths::DataFolderKind::User:
        dataFolder->setToolTip(QStringLiteral("本用户的数据文件夹"));
        break;
    case AppPaths::DataFolderKind::Chosen:
        dataFolder->setToolTip(QStringLiteral("用 --data-folder 或 RECEIPTS_DATA_FOLDER 指定的数据文件夹"));
        break;
    }
    // Permanent widgets sit at the right end of the bar, past the three panels.
    m_statusBar->addPermanentWidget(dataFolder);
}

// Creates the backup scheduler owned by this window, adds its status label after the data-folder
// label and starts it.
void TfrmMain::startAutoBackup()
{
    auto* backups = new AutoBackupScheduler(this);
    // On a screen 1280 wide the data folder's path gives way to the last backup.
    if (auto* folder = m_statusBar->findChild<QLabel*>(QStringLiteral("lblDataFolder")))
        folder->setMinimumWidth(100);
    m_statusBar->addPermanentWidget(new BackupStatusLabel(backups, m_statusBar));
    backups->start();
}

void TfrmMain::setLoginWindow(QDialog* login)
{
    // Held in a QPointer: if the dialog is destroyed, m_login turns null and FormShow skips the
    // sign-in.
    m_login = login;
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Later shows, for example after hiding the window, run no start steps.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // Through the event loop, so the main window is up before the sign-in window covers it.
    QTimer::singleShot(0, this, [this] { RunGuarded([this] { FormShow(); }); });
}

void TfrmMain::FormShow()
{
    // Direct login or no sign-in window skips the sign-in entirely.
    if (ReadDirectLogin() || !m_login)
        return;
    const int result = ModalRunner::exec(*m_login);
    // Updated whatever the result, so a cancelled sign-in still shows the current session.
    m_panels[1]->setText(SignedInUserText());
    // Exit asked from the sign-in window: announce it, close the window and end the event loop.
    if (result == TfrmLogin::ExitProgram) {
        Q_EMIT exitRequested();
        close();
        QCoreApplication::quit();
    }
}

// Checks every created screen that implements UnsavedWork and asks the operator once, however many
// hold typed work. Screens already destroyed read as null in their QPointer, fail the cast and are
// skipped.
bool TfrmMain::mayDropUnsavedWork()
{
    bool unsaved = false;
    for (const QPointer<QWidget>& screen : std::as_const(m_screens)) {
        if (auto* work = dynamic_cast<UnsavedWork*>(screen.data()); work && work->hasUnsavedWork())
            unsaved = true;
    }
    if (!unsaved)
        return true;
    return AskDropUnsavedWork();
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    // Stays true unless mayDropUnsavedWork runs and returns false.
    bool mayClose = true;
    if (!m_workDropped)
        RunGuarded([&] { mayClose = mayDropUnsavedWork(); });
    if (!mayClose) {
        event->ignore(); // back to the typed work
        return;
    }
    QMainWindow::closeEvent(event);
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    // Only the default page's resize and show events re-centre its contents; the event is still
    // passed on.
    if (watched == m_defaultPage && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        RunGuarded([this] { sTabSheet1Resize(); });
    return QMainWindow::eventFilter(watched, event);
}

// Centres the box horizontally 50 below the top and the text 50 below the middle. Example: a page
// 800 × 600 and text 400 × 200 put the box at x 231 and the text at (200, 250).
void TfrmMain::sTabSheet1Resize()
{
    const int w = m_defaultPage->width();
    const int h = m_defaultPage->height();
    m_oftenUsed->move((w - m_oftenUsed->width()) / 2, 50);
    m_tips->move((w - m_tips->width()) / 2, (h - m_tips->height()) / 2 + 50);
}

void TfrmMain::tmrTimeTimer()
{
    m_panels[0]->setText(QStringLiteral("当前时间: ") +
                         Clock::now().toString(QStringLiteral("yyyy年MM月dd日 hh:mm:ss")));
}

QWidget* TfrmMain::screenOf(const QString& entry) const
{
    // Null both for an entry never opened and for a screen since destroyed.
    return m_screens.value(entry);
}

QWidget* TfrmMain::ShowFormInTab(const QString& entry)
{
    // A screen destroyed since its last opening reads as null here and is created again.
    QWidget* screen = m_screens.value(entry);
    if (!screen) {
        const ScreenRegistry::Factory create = ScreenRegistry::find(entry);
        if (!create)
            return nullptr; // this entry has no screen yet
        screen = create();
        // Owned by the main window as a hidden child until ShowFormInTab gives it a page.
        screen->setParent(this, Qt::Widget);
        screen->hide();
        m_screens.insert(entry, screen);
    }
    ShowFormInTab(screen);
    return screen;
}

QWidget* TfrmMain::pageOf(const QString& caption) const
{
    for (int i = 0; i < m_pages->count(); ++i) {
        if (m_pages->widget(i)->windowTitle() == caption)
            return m_pages->widget(i);
    }
    return nullptr;
}

void TfrmMain::ShowFormInTab(QWidget* screen)
{
    const QString caption = screen->windowTitle();
    int tab = -1;
    // The first tab whose text equals the caption wins.
    for (int i = 0; i < m_tabs->count() && tab < 0; ++i) {
        if (m_tabs->tabText(i) == caption)
            tab = i;
    }
    if (tab < 0)
        tab = m_tabs->addTab(caption);
    // The resulting currentChanged switches pages when the page exists; a new screen has none yet,
    // so the page is built below.
    m_tabs->setCurrentIndex(tab);

    // The screen already sits in this page from an earlier opening.
    if (QWidget* page = pageOf(caption)) {
        m_pages->setCurrentWidget(page);
        focusFirstInput(screen);
        return;
    }
    auto* page = new QWidget(m_pages);
    page->setWindowTitle(caption);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    screen->setParent(page, Qt::Widget); // embedded: no border of its own
    layout->addWidget(screen);
    m_pages->addWidget(page);
    m_pages->setCurrentWidget(page);
    screen->show(); // its own show event loads its lists now
    focusFirstInput(screen);
}

void TfrmMain::focusFirstInput(QWidget* screen)
{
    // The cursor goes to where the operator types, not stays in the navigation tree. A screen
    // that names its first input makes it its focus proxy (the receipt window: line 1's product).
    if (screen->focusProxy()) {
        screen->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Walks the focus chain once around from the screen and focuses the first visible, enabled
    // descendant that takes tab focus; if none qualifies, focus stays where it is.
    for (QWidget* w = screen->nextInFocusChain(); w != screen; w = w->nextInFocusChain()) {
        if (screen->isAncestorOf(w) && w->isVisibleTo(screen) && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void TfrmMain::chrmtbsMainActiveTabChanging(int index)
{
    // -1 comes with removing the last tab.
    if (index < 0)
        return;
    if (QWidget* page = pageOf(m_tabs->tabText(index)))
        m_pages->setCurrentWidget(page);
}

// The page and the screen stay in m_pages and m_screens, so reopening the entry shows them again.
void TfrmMain::chrmtbsMainButtonCloseTabClick(int index)
{
    // The last tab is going: switch back to the default page before removing it; the removal's
    // currentChanged(-1) is ignored.
    if (m_tabs->count() == 1)
        m_pages->setCurrentIndex(0);
    m_tabs->removeTab(index);
}
