#include "common/AppError.h"
#include "common/AppPaths.h"
#include "common/Database.h"
#include "common/QtDialogs.h"
#include "common/ReceiptsApplication.h"
#include "masterdata/MasterDataScreens.h"
#include "receipts/PrintingScreens.h"
#include "receipts/ReceiptScreens.h"

#include <QMainWindow>
#include <QStyleFactory>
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
    if (!displayAvailable()) {
        std::fprintf(stderr, "没有可用的图形显示（未设置 DISPLAY）。请在桌面环境中运行，或使用 xvfb-run。\n"
                             "No display is available (DISPLAY is not set): run on a desktop or under xvfb-run.\n");
        return EXIT_FAILURE;
    }
    ReceiptsApplication app(argc, argv);
    ReceiptsApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    ReceiptsApplication::setApplicationDisplayName(QStringLiteral("澄川收据通"));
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

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("澄川收据通 V2.7"));
    window.showMaximized();
    const int result = ReceiptsApplication::exec();
    Dialogs::install(nullptr);
    return result;
}
