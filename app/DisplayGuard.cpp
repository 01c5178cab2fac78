/*
 * Turns the toolkit's fatal message into a short Chinese explanation on standard error and exit
 * with EXIT_FAILURE, but only while a DisplayGuard lives. The constructor installs the handler and
 * keeps the previous one in a file-level pointer. The destructor restores that handler. Non-fatal
 * messages go on to the previous handler. UseOffscreenPlatform sets QT_QPA_PLATFORM only when it
 * is unset.
 */
#include "app/DisplayGuard.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

namespace {

QtMessageHandler previousHandler = nullptr;

void fatalMeansNoDisplay(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtFatalMsg) {
        if (previousHandler)
            previousHandler(type, context, text);
        return;
    }
    const QByteArray display = qgetenv("DISPLAY");
    std::fprintf(
        stderr,
        "无法打开图形显示（DISPLAY=%s），程序不能显示窗口，已退出。请在桌面环境中运行，或使用 xvfb-run；"
        "命令行功能（如 --pdf）不需要图形显示。\n详细信息：%s\n",
        display.isEmpty() ? "未设置" : display.constData(), text.toLocal8Bit().constData());
    std::fflush(stderr);
    std::_Exit(EXIT_FAILURE);
}

} // namespace

void UseOffscreenPlatform()
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

DisplayGuard::DisplayGuard()
{
    previousHandler = qInstallMessageHandler(fatalMeansNoDisplay);
}

DisplayGuard::~DisplayGuard()
{
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
}
