#pragma once

#include <QString>

/// The text without the blanks and control characters around it, the way the program reads typed
/// inputs and grid cells (the characters up to U+0020 count as blanks; inner ones stay).
QString TrimBlanks(const QString& text);

/// A stored date-time 'yyyy-MM-dd HH:mm:ss' as lists show it: at exactly midnight the time is left
/// off. Any other text comes back unchanged.
QStringView StoredDateShown(QStringView text);
