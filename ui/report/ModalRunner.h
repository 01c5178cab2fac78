#pragma once

#include <QList>
#include <functional>

class QDialog;

namespace report {

/// Runs the report screens' modal windows: the preview and the designer. The program runs them with exec();
/// tests install a runner that acts on the open window and answers at once, so nothing blocks and no test
/// waits for a modal window.
class ModalRunner
{
public:
    virtual ~ModalRunner() = default;
    /// Shows the dialog until it is closed; the dialog's result code.
    virtual int run(QDialog& dialog) = 0;

    /// Runs the dialog through the runner in use.
    static int exec(QDialog& dialog);
    /// Installs the runner in use; the caller keeps ownership. nullptr restores exec().
    static void install(ModalRunner* runner);
};

/// A runner for tests: hands each dialog to the next handler of its queue (or answers Rejected).
class ScriptedModalRunner final : public ModalRunner
{
public:
    using Handler = std::function<int(QDialog&)>;

    ScriptedModalRunner() { install(this); }
    ~ScriptedModalRunner() override { install(nullptr); }
    ScriptedModalRunner(const ScriptedModalRunner&) = delete;
    ScriptedModalRunner& operator=(const ScriptedModalRunner&) = delete;

    int run(QDialog& dialog) override;

    QList<Handler> handlers;
    int shown = 0; ///< dialogs run so far
};

} // namespace report
