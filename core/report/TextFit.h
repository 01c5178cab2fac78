#pragma once

#include "core/report/ReportModel.h"

#include <QSizeF>
#include <QString>
#include <QStringList>

namespace report {

/// A text as it prints in its box: the font size it got and its lines, after the fit rule.
struct FittedText
{
    double fontSize = 0; ///< points; below the object's own size when it was shrunk
    QStringList lines;   ///< the lines in print order; their concatenation is the whole text
    bool fits = true;    ///< false when the text still does not fit its box (it would be cut)
    double height = 0;   ///< mm the lines need across the reading direction
    bool isNumber = false;

    bool wrapped(int paragraphs) const { return lines.size() > paragraphs; }
};

/// The resolution texts are measured, broken into lines and written to PDF files at: the one printers
/// are driven at, so that what is judged to fit is what prints.
inline constexpr double kLayoutDpi = 1200;

/// mm between a text and its frame, on each side.
inline constexpr double kTextPaddingX = 0.5;
inline constexpr double kTextPaddingY = 0.2;

/// Whether a text prints as an amount or number: the object has a numeric format ("%2.2n") or the
/// text reads as one ("-2,469,135,680.24", "￥12.50").
bool isNumberText(const QString& text, const QString& format);

/// Fits the object's text (already evaluated) into a box of `box` mm (the object's own size when
/// empty) by its fit rule. Measured at kLayoutDpi, so the result is the same on every device; a
/// line's width is what its characters take (the spaces it ends with print nothing), and the lines
/// measured are the lines that print.
FittedText fitText(const ReportObject& object, QSizeF box = QSizeF());

/// The font of a text object at `pointSize`, as the measuring and painting use it.
QFont reportFont(const ReportObject& object, double pointSize);

} // namespace report
