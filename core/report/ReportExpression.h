#pragma once

#include <QList>
#include <QString>

namespace report {

class ReportData;

/// One piece of a text object's text: plain text, or a field reference [Source."Field"].
struct ExpressionPart
{
    bool isField = false;
    QString text; ///< the plain text, or the reference as written
    QString source;
    QString field;
};

/// Splits a text into plain pieces and field references. Brackets that do not form a
/// reference ("[如地址]") stay plain text.
QList<ExpressionPart> parseExpressionText(const QString& text);

/// The text with every reference replaced by its value in the source's current row, written in
/// `format`. An unknown source or field gives an empty value.
QString evaluateText(const QString& text, const QString& format, const ReportData& data);

/// A value written in a display format:
/// "%<w>.<d>n" (also f): a number with d decimals (half away from zero); n adds thousands separators;
/// anything else is a date format (yyyy MM dd HH mm ss) applied to a date or date-time value.
/// A value that does not suit the format is written as it is; an empty format writes it as it is.
QString formatValue(const QString& valueText, const QString& format);

} // namespace report
