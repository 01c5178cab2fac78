#pragma once

#include <QChar>
#include <QString>

/// The characters the price box takes: Backspace, the digits, one "." and a "-" only as the
/// first character typed into an empty box. The whole text counts, wherever the caret is.
bool AcceptPriceKey(const QString& boxText, QChar typed);

/// The characters the running-number box takes: the digits and Backspace.
bool AcceptRunningNumberKey(QChar typed);
