/*
 * Keeps the process-wide Dialogs behind a function-local pointer and sends every free helper
 * through Dialogs::current(). When nothing is installed, current() falls back to a silent
 * implementation that prints to stderr. install() only swaps the pointer; the caller keeps
 * ownership and must keep the object alive while it is installed.
 */
#include "core/common/Dialogs.h"

#include <cstdio>

namespace {

/// Used when no dialogs are installed (tools without a screen): writes messages to stderr,
/// answers No and cancels every choice.
class SilentDialogs final : public Dialogs
{
public:
    void message(Kind kind, const QString& text) override
    {
        std::fprintf(stderr, "[%s] %s\n", qPrintable(titleOf(kind)), qPrintable(text));
    }
    // Every question answers No and every file request comes back empty as if cancelled, so
    // callers take their cancel path.
    bool confirm(const QString&) override { return false; }
    QString openFile(const FileRequest&) override { return {}; }
    QString saveFile(const FileRequest&) override { return {}; }
    bool print(QPrinter*) override { return false; }
    void openFolder(const QString&) override {}
};

Dialogs*& installed()
{
    // Starts null; a function-local static is initialised on first use rather than depending on
    // static initialisation order across files.
    static Dialogs* dialogs = nullptr;
    return dialogs;
}

} // namespace

QString Dialogs::titleOf(Kind kind)
{
    switch (kind) {
    case Kind::Done:
        return QStringLiteral("完成");
    case Kind::Error:
        return QStringLiteral("错误");
    case Kind::Tip:
        return QStringLiteral("提示");
    case Kind::Plain:
        break;
    }
    return {};
}

Dialogs& Dialogs::current()
{
    // Created on first call and kept until exit, so the returned reference stays valid.
    static SilentDialogs silent;
    return installed() ? *installed() : silent;
}

void Dialogs::install(Dialogs* dialogs)
{
    installed() = dialogs;
}

void ShowDone(const QString& text)
{
    Dialogs::current().message(Dialogs::Kind::Done, text);
}

void ShowError(const QString& text)
{
    Dialogs::current().message(Dialogs::Kind::Error, text);
}

bool AskConfirm(const QString& text)
{
    return Dialogs::current().confirm(text);
}

bool AskConfirmDefaultNo(const QString& text)
{
    return Dialogs::current().confirmDefaultNo(text);
}

void ShowTip(const QString& text)
{
    Dialogs::current().message(Dialogs::Kind::Tip, text);
}

void ShowPlainMessage(const QString& text)
{
    Dialogs::current().message(Dialogs::Kind::Plain, text);
}

void ErrorReport(const QString& functionName, const QString& className, const QString& message)
{
    // A carriage return separates the function name, the class name and the message inside the one
    // box.
    const QChar cr(13);
    ShowPlainMessage(QStringLiteral("函数名：") + functionName + cr + QStringLiteral("异常类名：") +
                     className + cr + QStringLiteral("异常信息：") + message);
}
