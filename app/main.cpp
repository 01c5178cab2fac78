#include "core/common/AppError.h"
#include "core/common/AppPaths.h"
#include "core/common/Database.h"
#include "ui/common/QtDialogs.h"
#include "ui/common/ReceiptsApplication.h"
#include "ui/masterdata/MasterDataScreens.h"
#include "ui/receipts/CommandLinePrinting.h"
#include "ui/receipts/PrintingScreens.h"
#include "ui/receipts/ReceiptScreens.h"
#include "ui/shell/TfrmMain.h"
#include "ui/users/TfrmLogin.h"
#include "ui/users/UserScreens.h"

#include <QLibraryInfo>
#include <QScreen>
#include <QStyleFactory>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>

namespace {

bool displayAvailable()
{
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
           qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
}

} // namespace

int main(int argc, char** argv)
{
    if (IsCommandLinePrinting(argc, argv))
        return RunCommandLinePrinting(argc, argv);
    if (!displayAvailable()) {
        std::fprintf(stderr,
                     "没有可用的图形显示（未设置 DISPLAY）。请在桌面环境中运行，或使用 xvfb-run。\n"
                     "No display is available (DISPLAY is not set): run on a desktop or under xvfb-run.\n");
        return EXIT_FAILURE;
    }
    ReceiptsApplication app(argc, argv);
    ReceiptsApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // The toolkit's own dialogs (print, preview, file choice) speak Chinese like the rest.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        ReceiptsApplication::installTranslator(&qtTexts);
    // The application's name, not a display name: Qt would append a display name to every
    // window caption ("澄川收据通 V2.7 — 澄川收据通", "错误 — 澄川收据通").
    ReceiptsApplication::setApplicationName(QStringLiteral("澄川收据通"));
    AppPaths::setProgramFolder(ReceiptsApplication::applicationDirPath());

    QtDialogs dialogs;
    Dialogs::install(&dialogs);

    try {
        Database::checkFile(AppPaths::databasePath());
    } catch (const AppError& e) {
        ShowError(e.message());
        return EXIT_FAILURE;
    }

    RegisterReceiptScreens();
    RegisterPrintingScreens();
    RegisterMasterDataScreens();
    RegisterUserScreens();

    int result = EXIT_SUCCESS;
    {
        // The start order: the main window, the sign-in window (it fills its user list), then the
        // template window. The sign-in window is shown when the main window is first shown.
        TfrmMain window;
        TfrmLogin login(&window);
        window.setLoginWindow(&login);
        window.createStartScreens();
        // Sized to the screen first, for desktops without a window manager to maximise it.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            window.setGeometry(screen->availableGeometry());
        window.showMaximized();
        result = ReceiptsApplication::exec();
    }
    Dialogs::install(nullptr);
    return result;
}
