#pragma once

#include <QString>

/// The text without the blanks and control characters around it, the way the program reads typed
/// inputs and grid cells (the characters up to U+0020 count as blanks; inner ones stay).
QString TrimBlanks(const QString& text);
