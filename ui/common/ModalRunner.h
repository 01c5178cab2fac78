#pragma once

class QDialog;

/// The one seam of every modal window of the screens: the message boxes and file dialogs behind
/// Dialogs, the sign-in window, the report preview and the designer. The program runs them with
/// exec(); tests install a runner (tests/support/ScriptedModalRunner.h) that acts on the open
/// window and answers at once, so nothing blocks and no test waits for a modal window.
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
