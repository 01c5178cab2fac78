#include "app/CommandLine.h"
#include "app/DisplayGuard.h"
#include "core/common/AppError.h"
#include "core/masterdata/ImportProductsCommand.h"
#include "core/settings/AppPaths.h"
#include "core/shell/ServerCopy.h"
#include "core/shell/StartupCheck.h"
#include "core/storage/AdoHelper.h"
#include "core/storage/DataFolder.h"
#include "core/storage/Database.h"
#include "core/storage/PasswordCipher.h"
#include "ui/common/QtDialogs.h"
#include "ui/common/ReceiptsApplication.h"
#include "ui/receipts/CommandLinePrinting.h"
#include "ui/receipts/CommandLineVerify.h"
#include "ui/shell/ProgramStart.h"
#include "ui/shell/TfrmMain.h"

#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

bool displayAvailable()
{
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
           qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
}

/// A large database's pages are checked in the background while the first window shows (writes
/// wait for it). When that check fails, the user is told once and the program ends.
void watchBackgroundCheck()
{
    std::shared_future<QString> check = StartupCheck::pending();
    if (!check.valid())
        return;
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(200);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, check] {
        if (check.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return;
        timer->stop();
        timer->deleteLater();
        const QString problem = check.get();
        if (problem.isEmpty())
            return;
        if (StartupCheck::offerRestore(problem))
            ShowDone(QStringLiteral("请重新运行程序！"));
        QCoreApplication::exit(EXIT_FAILURE);
    });
    timer->start();
}

/// The last word on an error no handler caught: never through terminate, always a message.
int reportFatal(int argc, char** argv, const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    if (!displayAvailable())
        return EXIT_FAILURE;
    if (!QCoreApplication::instance()) {
        std::optional<DisplayGuard> noDisplay(std::in_place);
        ReceiptsApplication app(argc, argv);
        noDisplay.reset();
        QtDialogs dialogs;
        Dialogs::install(&dialogs);
        ShowError(text + QStringLiteral("\r\r程序将退出。"));
        Dialogs::install(nullptr);
    }
    return EXIT_FAILURE;
}

int runProgram(int argc, char** argv);

/// Points the program at its data folder by the one rule every mode shares (DataFolder::use);
/// false, with the reason on standard error, when that folder cannot be used. Runs before a
/// mode makes its application object, so the program's folder is read from the system.
bool useDataFolder()
{
    try {
        DataFolder::use(DataFolder::programFolder());
        return true;
    } catch (const AppError& e) {
        std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        return false;
    }
}

bool writeOut(const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    return std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout) ==
               std::size_t(bytes.size()) &&
           std::fflush(stdout) == 0;
}

bool isPrintSchema(int argc, char** argv)
{
    return argc >= 2 && std::strcmp(argv[1], "--print-schema") == 0;
}

/// receipts --print-schema postgresql|sqlite: the shipped schema with its delivered rows, so an
/// administrator can load a server from the installed program alone.
int runPrintSchema(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString kind = argc == 3 ? QString::fromLocal8Bit(argv[2]) : QString();
    const QString script = DataFolder::schemaScript(kind);
    if (argc != 3 || script.isEmpty()) {
        std::fprintf(
            stderr,
            "请给出数据库类型：receipts --print-schema postgresql 或 receipts --print-schema sqlite\n");
        return 2;
    }
    if (!writeOut(script)) {
        std::fprintf(stderr, "表结构没有完整写出到标准输出。\n");
        return 1;
    }
    return 0;
}

bool isEncipherPassword(int argc, char** argv)
{
    return argc == 2 && std::strcmp(argv[1], "--encipher-password") == 0;
}

/// receipts --encipher-password: reads a password from standard input (not shown while typed on
/// a terminal) and prints the text to put into Password of the [postgresql] section, so nobody
/// has to write it there in the clear.
int runEncipherPassword(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool terminal = ::isatty(STDIN_FILENO) != 0;
    termios saved{};
    if (terminal) {
        std::fprintf(stderr, "请输入数据库服务器的密码（输入时不显示）：");
        std::fflush(stderr);
        ::tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    const bool read = bool(std::getline(std::cin, line));
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::fprintf(stderr, "\n");
    }
    if (!read && line.empty()) {
        std::fprintf(stderr, "没有读到密码。\n");
        return 2;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    const QString password = QString::fromLocal8Bit(line.c_str());
    if (password.isEmpty()) {
        std::fprintf(stderr, "密码为空：[postgresql] 的 Password 留空即可。\n");
        return 2;
    }
    try {
        std::printf("%s\n", EncipherPassword(password).toLatin1().constData());
    } catch (const AppError& e) {
        std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        return 2;
    }
    return 0;
}

bool isCopyToServer(int argc, char** argv)
{
    return argc == 2 && std::strcmp(argv[1], "--copy-to-server") == 0;
}

/// receipts --copy-to-server: the administrator's one step of moving in. Copies the local
/// Data/Data.mdb into the empty server database Data/Config.ini names and prints the rows per
/// table; 0 when copied, 1 when nothing was copied (the reason on standard error).
int runCopyToServer(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    try {
        std::printf("%s\n", ServerCopy::copy().text().toLocal8Bit().constData());
    } catch (const AppError& e) {
        std::fprintf(stderr, "复制到服务器失败：\n%s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}

int runCommandLinePrinting(int argc, char** argv)
{
    UseOffscreenPlatform();
    return RunCommandLinePrinting(argc, argv);
}

/// A mode that works on the data folder: every one of them finds it by the same rule, before it
/// starts, and ends with `dataFolderFailure` when that folder cannot be used.
struct CommandLineMode
{
    bool (*matches)(int argc, char** argv);
    int (*run)(int argc, char** argv);
    int dataFolderFailure;
};

const CommandLineMode* findMode(int argc, char** argv)
{
    static const CommandLineMode modes[] = {
        {isEncipherPassword, runEncipherPassword, 2}, // a site's own key is read there
        {isCopyToServer, runCopyToServer, 1},
        {IsImportProducts, RunImportProducts, 1},
        {IsCommandLinePrinting, runCommandLinePrinting, 1},
        {IsCommandLineVerify, RunCommandLineVerify, 1},
    };
    for (const CommandLineMode& mode : modes) {
        if (mode.matches(argc, argv))
            return &mode;
    }
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return runProgram(argc, argv);
    } catch (const AppError& e) {
        Dialogs::install(nullptr); // the program's dialogs went with the unwound frame
        return reportFatal(argc, argv, e.message());
    } catch (const std::exception& e) {
        Dialogs::install(nullptr);
        return reportFatal(argc, argv, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        Dialogs::install(nullptr);
        return reportFatal(argc, argv, QStringLiteral("发生了未知错误。"));
    }
}

namespace {

int runProgram(int commandArgc, char** commandArgv)
{
    CommandLine line = CommandLine::read(commandArgc, commandArgv);
    if (!line.fault().isEmpty()) {
        std::fprintf(stderr, "%s\n", line.fault().toLocal8Bit().constData());
        return 2;
    }
    if (line.wantsHelp())
        return writeOut(CommandLine::helpText()) ? 0 : 1;
    if (line.wantsVersion())
        return writeOut(CommandLine::versionText()) ? 0 : 1;
    DataFolder::setRequested(line.dataFolder());
    int& argc = line.argc();
    char** argv = line.argv();

    if (isPrintSchema(argc, argv))
        return runPrintSchema(argc, argv);
    if (const CommandLineMode* mode = findMode(argc, argv)) {
        if (!useDataFolder())
            return mode->dataFolderFailure;
        return mode->run(argc, argv);
    }
    if (argc > 1) {
        std::fprintf(
            stderr, "%s",
            CommandLine::unknownArgumentText(QString::fromLocal8Bit(argv[1])).toLocal8Bit().constData());
        return 2;
    }
    if (!displayAvailable()) {
        std::fprintf(stderr,
                     "没有可用的图形显示（未设置 DISPLAY）。请在桌面环境中运行，或使用 xvfb-run。\n"
                     "No display is available (DISPLAY is not set): run on a desktop or under xvfb-run.\n");
        return EXIT_FAILURE;
    }
    std::optional<DisplayGuard> noDisplay(std::in_place);
    ReceiptsApplication app(argc, argv);
    noDisplay.reset();
    app.setUpWindows();
    DataFolder::use(DataFolder::programFolder()); // its reason is shown like any start failure

    QtDialogs dialogs;
    Dialogs::install(&dialogs);

    int result = EXIT_FAILURE;
    if (const std::unique_ptr<TfrmMain> window = StartMainWindow()) {
        watchBackgroundCheck();
        window->startAutoBackup();
        result = ReceiptsApplication::exec();
    }
    Dialogs::install(nullptr);
    return result;
}

} // namespace
