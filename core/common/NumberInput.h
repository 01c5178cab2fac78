#pragma once

#include <QString>

/// Numbers typed in a Chinese input method's full-width mode: full-width digits (０ to ９), the
/// full-width minus (－) and full stop (．) become their plain forms, so "１２．５" is 12.5.
/// Every other character is left as it is.
QString NormalizeNumberInput(const QString& text);
