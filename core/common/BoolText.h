#pragma once

#include <QString>

/// A boolean written as text, as the settings and the database keep them: a number means true
/// unless it is zero, and the words True and False are understood in any letter case.
/// Anything else, the empty text included, throws ConvertError naming the text.
bool ParseBoolText(const QString& text);
