#pragma once

#include <QList>
#include <QString>
#include <optional>

/// The texts of one entry line that the totals read.
struct LineNumberTexts
{
    QString quantity;
    QString price;
    QString amount;
};

/// What the totals give back: the new amount of the line being edited, when it was recomputed,
/// and the receipt total as an amount text.
struct TotalMoney
{
    std::optional<QString> lineAmount;
    QString total;
};

/// Recomputes the amount of the line being edited and the receipt total from the texts of
/// lines 1 to 40 (`lines[0]` is line 1). When the current column is 3 (数量) or 4 (单价) and
/// both texts are filled, the line's amount becomes quantity × price; then every filled amount
/// is added up, the current line's new one in place of its old. Nothing while the price is a
/// lone "-" (a negative price being typed). A text that is not a number throws ConvertError.
std::optional<TotalMoney> CalcTotalMoney(const QList<LineNumberTexts>& lines, int currentLine,
                                         int currentColumn);
