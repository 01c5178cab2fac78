#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPointer>

class NavigationBar;
class QDialog;
class QGroupBox;
class QLabel;
class QStackedWidget;
class QStatusBar;
class QTabBar;
class QTimer;
class QToolButton;
class TextBlock;

/// The main window: the navigation bar on the left, the tab strip and the pages on the right
/// (page 0 is the default page with the quick buttons and the rights text), and the status bar
/// with the clock and the signed-in user. Every screen is shown embedded in a page and a tab of
/// its own; a screen is created the first time it is opened and lives until the program ends.
class TfrmMain : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY(TfrmMain)

public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    /// The sign-in window shown modally when the main window is first shown, unless direct
    /// login is on. Without one (tests) nobody signs in.
    void setLoginWindow(QDialog* login);

    /// Opens the screen of a navigation entry in its tab, creating it on first opening.
    /// Returns the screen, or nullptr when no screen is registered for the entry.
    QWidget* ShowFormInTab(const QString& entry);
    /// Shows `screen` in its page and its tab, found by the screen's caption (window title).
    void ShowFormInTab(QWidget* screen);
    /// The screen of an entry if it was created, else nullptr.
    QWidget* screenOf(const QString& entry) const;

    NavigationBar* navigationBar() const { return m_navigation; }
    QTabBar* tabStrip() const { return m_tabs; }
    QStackedWidget* pages() const { return m_pages; }
    QWidget* defaultPage() const { return m_defaultPage; }

    /// True when no screen holds typed, unstored work, or the operator agreed to drop it.
    bool mayDropUnsavedWork();

    /// Starts the automatic backup (the day's copy in the background, the exit copy at the end)
    /// and shows "上次备份：…" in the status bar. Called by the program once it started.
    void startAutoBackup();

    /// Runs the start steps of the first show (sign-in unless direct login is on). Called by
    /// the first showEvent through the event loop; public for tests.
    void FormShow();

Q_SIGNALS:
    /// The sign-in window's exit picture was clicked: the program ends.
    void exitRequested();

protected:
    void showEvent(QShowEvent* event) override;
    /// Closing the window ends the program: typed, unstored work is asked about first.
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildNavigation();
    void buildDefaultPage();
    void buildStatusBar();
    void sTabSheet1Resize();
    void tmrTimeTimer();
    void chrmtbsMainActiveTabChanging(int index);
    void chrmtbsMainButtonCloseTabClick(int index);
    QWidget* pageOf(const QString& caption) const;
    void focusFirstInput(QWidget* screen);

    NavigationBar* m_navigation = nullptr;
    QTabBar* m_tabs = nullptr;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_defaultPage = nullptr;
    QGroupBox* m_oftenUsed = nullptr;
    TextBlock* m_tips = nullptr;
    QStatusBar* m_statusBar = nullptr;
    QLabel* m_panels[3] = {};
    QTimer* m_clock = nullptr;
    QPointer<QDialog> m_login;
    QHash<QString, QPointer<QWidget>> m_screens;
    bool m_shownOnce = false;
    bool m_workDropped = false; // asked already (before a restore): closing asks no more
};
