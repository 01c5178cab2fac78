#pragma once

#include <QString>
#include <optional>

/// Asks for one line of text (a void reason, a new receipt number) in the program's question
/// box, run through the ModalRunner like every modal window. Nothing when cancelled.
class LineQuestion
{
public:
    static std::optional<QString> ask(const QString& title, const QString& prompt);
    /// The same for a password: what is typed is not shown.
    static std::optional<QString> askSecret(const QString& title, const QString& prompt);

private:
    static std::optional<QString> askWith(const QString& title, const QString& prompt, bool secret);
};
