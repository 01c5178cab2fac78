#pragma once

#include <QString>
#include <optional>

class ReceiptLinesModel;

/// Recomputes the amount of the line being edited and the receipt total.
/// When the current column is 3 (数量) or 4 (单价) and both texts are filled, the line's amount
/// becomes quantity × price; then every filled amount of lines 1 to 40 is added up.
/// Returns the new total as an amount text, or nothing while the price is a lone "-" (a negative
/// price being typed). A text that is not a number throws ConvertError and changes nothing.
std::optional<QString> CalcTotalMoney(ReceiptLinesModel& grid, int currentLine, int currentColumn);
