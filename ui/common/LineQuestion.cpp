#include "ui/common/LineQuestion.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>

namespace {

LineQuestion::Asker& installed()
{
    static LineQuestion::Asker asker;
    return asker;
}

} // namespace

std::optional<QString> LineQuestion::ask(const QString& title, const QString& prompt)
{
    if (installed())
        return installed()(title, prompt);
    bool ok = false;
    const QString text =
        QInputDialog::getText(QApplication::activeWindow(), title, prompt, QLineEdit::Normal, {}, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

void LineQuestion::install(Asker asker)
{
    installed() = std::move(asker);
}
