#include "ui/common/LineQuestion.h"

#include "ui/common/ModalRunner.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>

std::optional<QString> LineQuestion::ask(const QString& title, const QString& prompt)
{
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextEchoMode(QLineEdit::Normal);
    if (ModalRunner::exec(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}
