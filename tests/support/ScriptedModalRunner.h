#pragma once

#include "ui/common/ModalRunner.h"

#include <QDialog>
#include <QInputDialog>
#include <QList>
#include <functional>
#include <optional>

/// The modal runner of the screen tests: hands each dialog to the next handler of its queue
/// (or answers Rejected), installed while it lives.
class ScriptedModalRunner final : public ModalRunner
{
public:
    using Handler = std::function<int(QDialog&)>;

    ScriptedModalRunner() { install(this); }
    ~ScriptedModalRunner() override { install(nullptr); }
    ScriptedModalRunner(const ScriptedModalRunner&) = delete;
    ScriptedModalRunner& operator=(const ScriptedModalRunner&) = delete;

    int run(QDialog& dialog) override
    {
        ++shown;
        if (handlers.isEmpty())
            return QDialog::Rejected;
        const Handler handler = handlers.takeFirst();
        return handler(dialog);
    }

    QList<Handler> handlers;
    int shown = 0; ///< dialogs run so far
};

/// A handler that answers a one-line question (LineQuestion): `answer` is given its title and
/// prompt; nothing cancels it.
inline ScriptedModalRunner::Handler
AnswerLine(std::function<std::optional<QString>(const QString& title, const QString& prompt)> answer)
{
    return [answer](QDialog& dialog) {
        auto& question = dynamic_cast<QInputDialog&>(dialog);
        const std::optional<QString> text = answer(question.windowTitle(), question.labelText());
        if (!text)
            return int(QDialog::Rejected);
        question.setTextValue(*text);
        return int(QDialog::Accepted);
    };
}
