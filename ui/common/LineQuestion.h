#pragma once

#include <QString>
#include <functional>
#include <optional>

/// Asks for one line of text (a void reason, a new receipt number): the program's question box,
/// which tests replace by a scripted answer so that nothing ever blocks. Nothing when cancelled.
class LineQuestion
{
public:
    using Asker = std::function<std::optional<QString>(const QString& title, const QString& prompt)>;

    static std::optional<QString> ask(const QString& title, const QString& prompt);
    /// Replaces the question box; an empty asker brings the box back.
    static void install(Asker asker);
};
