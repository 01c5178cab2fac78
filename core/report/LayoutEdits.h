#pragma once

#include "core/report/ObjectRef.h"
#include "core/report/ReportModel.h"

#include <QPointF>

/// The designer's edits of several objects at once, kept apart from any window so that they can be
/// tested alone. Positions keep to a hundredth of a millimetre, so that steps of 0.1 mm add up exactly.
namespace report::LayoutEdits {

/// A length rounded to a hundredth of a millimetre.
double tidy(double mm);

/// Moves every object by `delta` mm; false when nothing moved.
bool moveObjects(Report& report, const ObjectRefs& objects, QPointF delta);

/// Changes the size of every object by `delta` mm. Frames keep a size of at least 0.1 mm; a line may
/// shrink to zero (or below: it then runs the other way).
bool resizeObjects(Report& report, const ObjectRefs& objects, QPointF delta);

/// Puts the left edge of every object where the first one's is; false when all were already there.
bool alignLeft(Report& report, const ObjectRefs& objects);
/// Puts the top edge of every object where the first one's is; false when all were already there.
bool alignTop(Report& report, const ObjectRefs& objects);

/// Deletes the objects (in any order of the list).
void removeObjects(Report& report, const ObjectRefs& objects);

/// A name no object of the layout has yet: `base` (without its trailing digits) and the first free number.
QString uniqueObjectName(const Report& report, const QString& base);

/// Adds copies of `objects` to band `band`, moved by `offset` mm and renamed where their names are
/// taken; the new objects in the order given.
ObjectRefs pasteObjects(Report& report, int band, const QList<ReportObject>& objects, QPointF offset);

} // namespace report::LayoutEdits
