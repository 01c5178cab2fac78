#pragma once

#include <QString>
#include <optional>

/// Asks for one line of text (a void reason, a new receipt number) in the program's question
/// box, run through the ModalRunner like every modal window. Nothing when cancelled.
class LineQuestion
{
public:
    static std::optional<QString> ask(const QString& title, const QString& prompt);
};
