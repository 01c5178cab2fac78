#pragma once

#include <QString>

/// What a button of a list editor or the product window came to: whether the list changed, the
/// message for the window's message line ("提示: ...") and, when an input is missing, which one
/// the operator has to fill in.
struct EntryOutcome
{
    enum class Input
    {
        None,
        Name,
        Price
    };

    bool done = false;
    QString message;
    Input missing = Input::None;
};
