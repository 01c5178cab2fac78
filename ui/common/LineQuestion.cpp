/*
 * Asks for one line of text through a QInputDialog on the stack. The dialog is parented to the
 * active window and run by ModalRunner::exec. ask and askSecret differ only in the echo mode that
 * askWith sets. Any result other than Accepted gives std::nullopt, while an accepted empty entry
 * gives an empty string.
 */
#include "ui/common/LineQuestion.h"

#include "ui/common/ModalRunner.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>

std::optional<QString> LineQuestion::ask(const QString& title, const QString& prompt)
{
    return askWith(title, prompt, false);
}

std::optional<QString> LineQuestion::askSecret(const QString& title, const QString& prompt)
{
    return askWith(title, prompt, true);
}

std::optional<QString> LineQuestion::askWith(const QString& title, const QString& prompt, bool secret)
{
    // activeWindow may be null, and then the dialog has no parent.
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextEchoMode(secret ? QLineEdit::Password : QLineEdit::Normal);
    if (ModalRunner::exec(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}
