/*
 * Edits a Report's objects in place, addressing each one by an ObjectRef (band index, object
 * index). Moves, resizes and pasted offsets are rounded by `tidy`, and the move, resize and align
 * functions return whether any coordinate actually changed. Removal sorts its references first,
 * because deleting shifts the indexes that come after it. Paste names each copy with
 * uniqueObjectName against the layout as it grows, so copies never clash with existing objects or
 * with each other.
 */
#include "core/report/LayoutEdits.h"

#include <algorithm>
#include <cmath>

namespace report::LayoutEdits {

namespace {

constexpr double kMinimumSize = 0.1; // mm a frame keeps at least

QRectF& rectOf(Report& report, const ObjectRef& ref)
{
    // Indexes with [] and without a bounds check, so every reference passed in must point to an
    // existing band and object.
    return report.bands[ref.band].objects[ref.object].rect;
}

bool hasObjectNamed(const Report& report, const QString& name)
{
    for (const ReportBand& band : report.bands)
        for (const ReportObject& object : band.objects)
            if (object.name == name)
                return true;
    return false;
}

} // namespace

double tidy(double mm)
{
    // Example: 0.1 + 0.2 is 0.30000000000000004. Multiplied by 100 it rounds to 30, which gives
    // back 0.3.
    return std::round(mm * 100) / 100;
}

bool moveObjects(Report& report, const ObjectRefs& objects, QPointF delta)
{
    bool moved = false;
    for (const ObjectRef& ref : objects) {
        QRectF& r = rectOf(report, ref);
        const QPointF to(tidy(r.x() + delta.x()), tidy(r.y() + delta.y()));
        // Once any object has moved, the result stays true. A delta that rounds back to the same
        // position counts as no move.
        moved = moved || to != r.topLeft();
        r.moveTopLeft(to);
    }
    return moved;
}

bool resizeObjects(Report& report, const ObjectRefs& objects, QPointF delta)
{
    bool changed = false;
    for (const ObjectRef& ref : objects) {
        const bool isLine = report.bands.at(ref.band).objects.at(ref.object).kind == ObjectKind::Line;
        QRectF& r = rectOf(report, ref);
        const QSizeF before = r.size();
        // Lines are not clamped. Frames keep at least kMinimumSize: a width of 2.0 with a delta of
        // −5 becomes 0.1.
        r.setWidth(tidy(isLine ? r.width() + delta.x() : qMax(kMinimumSize, r.width() + delta.x())));
        r.setHeight(tidy(isLine ? r.height() + delta.y() : qMax(kMinimumSize, r.height() + delta.y())));
        changed = changed || r.size() != before;
    }
    return changed;
}

bool alignLeft(Report& report, const ObjectRefs& objects)
{
    // With fewer than two objects there is nothing to align to.
    if (objects.size() < 2)
        return false;
    // The first reference is the anchor, and the anchor itself never changes.
    const double left = rectOf(report, objects.first()).x();
    bool changed = false;
    for (const ObjectRef& ref : objects) {
        QRectF& r = rectOf(report, ref);
        changed = changed || r.x() != left;
        r.moveLeft(left);
    }
    return changed;
}

bool alignTop(Report& report, const ObjectRefs& objects)
{
    if (objects.size() < 2)
        return false;
    const double top = rectOf(report, objects.first()).y();
    bool changed = false;
    for (const ObjectRef& ref : objects) {
        QRectF& r = rectOf(report, ref);
        changed = changed || r.y() != top;
        r.moveTop(top);
    }
    return changed;
}

void removeObjects(Report& report, const ObjectRefs& objects)
{
    ObjectRefs sorted = objects;
    // From the back, so that the indexes still to remove stay valid.
    std::sort(sorted.begin(), sorted.end(), [](const ObjectRef& a, const ObjectRef& b) {
        // Sorted by band, then object, both descending. Removing the higher indexes first leaves
        // the lower ones pointing at the same objects.
        return a.band != b.band ? a.band > b.band : a.object > b.object;
    });
    // Duplicates are next to each other after sorting. Without this step a repeated reference
    // would remove whatever object moved into that slot.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (const ObjectRef& ref : sorted)
        report.bands[ref.band].objects.removeAt(ref.object);
}

QString uniqueObjectName(const Report& report, const QString& base)
{
    QString stem = base;
    // Example: "Text12" gives the stem "Text" and then the first free of Text1, Text2, and so on.
    // "123" leaves an empty stem, so the name becomes Object1, Object2, and so on.
    while (!stem.isEmpty() && stem.back().isDigit())
        stem.chop(1);
    if (stem.isEmpty())
        stem = QStringLiteral("Object");
    for (int i = 1;; ++i) {
        const QString name = stem + QString::number(i);
        if (!hasObjectNamed(report, name))
            return name;
    }
}

ObjectRefs pasteObjects(Report& report, int band, const QList<ReportObject>& objects, QPointF offset)
{
    ObjectRefs pasted;
    // Each object is taken by value so the copy can be renamed and moved. Names are checked
    // against the report including copies appended earlier in this call, so two copies with the
    // same name end up with different names.
    for (ReportObject object : objects) {
        if (object.name.isEmpty() || hasObjectNamed(report, object.name))
            object.name = uniqueObjectName(report, object.name);
        object.rect.moveTopLeft(
            QPointF(tidy(object.rect.x() + offset.x()), tidy(object.rect.y() + offset.y())));
        report.bands[band].objects.append(object);
        // The new reference is the index of the object just appended to the band.
        pasted.append({band, int(report.bands.at(band).objects.size() - 1)});
    }
    return pasted;
}

} // namespace report::LayoutEdits
