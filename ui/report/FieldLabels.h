#pragma once

#include "core/report/ReportModel.h"

#include <QString>

/// How the designer shows the data fields of a text: a field whose expression does not fit its box
/// (the one-character digit boxes, the narrow columns) shows as a short readable label instead,
/// shrunk into the box, and the whole text stays in the object's tooltip. Printing never uses these.
namespace report::FieldLabels {

/// The short label of a field of the receipt data ("Money9" is "百" as the heading over its box reads,
/// "Num" is "数量"); the field's own name for a field without one.
QString caption(const QString& field);

/// The object as the designer draws it: unchanged when its text fits at its own size, else with
/// every field expression replaced by its short label and shrunk to fit.
ReportObject designView(const ReportObject& object);

/// The object's name and whole text, with the label of each of its fields (a digit box's full place).
QString toolTip(const ReportObject& object);

} // namespace report::FieldLabels
