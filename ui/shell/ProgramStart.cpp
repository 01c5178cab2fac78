/*
 * Runs the start sequence: begins the startup check, registers every screen group and the
 * import-rights hooks, and builds the main window. It then waits for the check and gives up with
 * nullptr if the check failed.
 */
#include "ui/shell/ProgramStart.h"

#include "core/masterdata/ImportRights.h"
#include "core/shell/StartupCheck.h"
#include "core/users/DirectLogin.h"
#include "core/users/Session.h"
#include "ui/common/ScreenRegistry.h"
#include "ui/masterdata/MasterDataScreens.h"
#include "ui/receipts/PrintingScreens.h"
#include "ui/receipts/ReceiptScreens.h"
#include "ui/shell/TfrmMain.h"
#include "ui/statistics/StatisticsScreens.h"
#include "ui/users/TfrmLogin.h"
#include "ui/users/UserScreens.h"

#include <QGuiApplication>
#include <QScreen>

std::unique_ptr<TfrmMain> StartMainWindow()
{
    StartupCheck::begin();
    RegisterReceiptScreens();
    RegisterPrintingScreens();
    RegisterMasterDataScreens();
    // The refusal tip shows the text that ImportRights itself supplies.
    ImportRights::install(&CurrentUserIsAdministrator, [] { ShowRightsTip(ImportRights::refusalText()); });
    RegisterUserScreens();
    RegisterStatisticsScreens();
    auto window = std::make_unique<TfrmMain>();
    // On failure the unique_ptr destroys the window before it was ever shown.
    if (!StartupCheck::finish())
        return nullptr;
    if (!ReadDirectLogin())
        window->setLoginWindow(new TfrmLogin(window.get())); // its creation fills its user list
    // The start steps run after any login window exists and before the main window appears.
    ScreenRegistry::runStartSteps();
    // Sized to the screen first, for desktops without a window manager to maximise it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->setGeometry(screen->availableGeometry());
    window->showMaximized();
    return window;
}
