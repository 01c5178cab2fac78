/*
 * Draws the report layout to scale and turns mouse and keyboard input into selection changes and
 * object edits. bandTops stacks the bands below the top margin, each after a kBandGap caption
 * strip, and every mm-to-pixel mapping and hit test builds on it, so objects appear at their
 * band-relative places rather than where they print. The selection is m_band plus an ordered
 * ObjectRefs list whose first entry leads. A mouse gesture runs press, move, release through
 * m_gesture, m_gestureStarted, the press point and the drag-start rects. Owners must call
 * layoutChanged after outside edits so the size and selection follow.
 */
#include "ui/report/DesignerCanvas.h"

#include "core/report/LayoutEdits.h"
#include "core/report/ReportPainter.h"
#include "ui/report/FieldLabels.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace report {

namespace {

constexpr double kStep = 1.0;     // mm per arrow key with Ctrl or Shift
constexpr double kFineStep = 0.1; // mm per arrow key with Alt
constexpr double kSnap = 0.1;     // mm steps of mouse drags
constexpr double kLineHit = 1.0;  // mm around a line that still hits it
constexpr int kBorder = 10;       // pixels of grey around the page

// Rounds a drag distance to the nearest kSnap step, e.g. 2.37 mm is 23.7 steps, rounded to 24,
// giving 2.4 mm, and then passes it through LayoutEdits::tidy.
double snapped(double mm)
{
    return LayoutEdits::tidy(std::round(mm / kSnap) * kSnap);
}

} // namespace

DesignerCanvas::DesignerCanvas(Report* report, QWidget* parent) : QWidget(parent), m_report(report)
{
    setObjectName(QStringLiteral("designerCanvas"));
    setAccessibleName(QStringLiteral("模板页面"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    // Sizing here gives the widget its page size before the first paint.
    layoutChanged();
}

void DesignerCanvas::layoutChanged()
{
    // The canvas is as tall as the page, or taller when the stacked bands plus the bottom margin
    // run past it; e.g. at scale 3.2 a 210 mm wide page gives int(672) + 2 * 10 = 692 pixels.
    const QList<double> tops = bandTops();
    double bottom = m_report->page.height;
    if (!m_report->bands.isEmpty())
        bottom = qMax(bottom, tops.last() + m_report->bands.last().height + m_report->page.bottomMargin);
    setFixedSize(int(m_report->page.width * m_scale) + 2 * kBorder, int(bottom * m_scale) + 2 * kBorder);
    // Objects removed from outside leave the selection; a band that is gone leaves it whole.
    if (m_band >= m_report->bands.size()) {
        setSelection({});
    } else if (m_band >= 0) {
        // Keeps the refs whose object index still exists in the band, in their order, so a
        // surviving first-selected object stays first; selectionChanged fires only when something
        // was dropped.
        ObjectRefs kept;
        for (const ObjectRef& ref : m_objects)
            if (ref.object < m_report->bands.at(m_band).objects.size())
                kept.append(ref);
        if (kept != m_objects) {
            m_objects = kept;
            Q_EMIT selectionChanged();
        }
    }
    update();
}

// Each band is preceded by its caption strip: with a 10 mm top margin and bands 20 and 15 mm high,
// the tops are 16 (10 + 6) and 42 (16 + 20 + 6).
QList<double> DesignerCanvas::bandTops() const
{
    QList<double> tops;
    double y = m_report->page.topMargin;
    for (const ReportBand& band : m_report->bands) {
        y += kBandGap;
        tops.append(y);
        y += band.height;
    }
    return tops;
}

// Object rects are stored relative to their band's top left; this shifts them by the left margin
// and the band's stacked top.
QRectF DesignerCanvas::objectRectMm(int band, int object) const
{
    const QList<double> tops = bandTops();
    return m_report->bands.at(band).objects.at(object).rect.translated(m_report->page.leftMargin,
                                                                       tops.at(band));
}

// Pure scaling with no kBorder offset, matching the painter after paintEvent has translated it by
// the border.
QRectF DesignerCanvas::toPixels(const QRectF& mm) const
{
    return QRectF(mm.x() * m_scale, mm.y() * m_scale, mm.width() * m_scale, mm.height() * m_scale);
}

// Inverse of the painter mapping: removes the grey border, then divides by the scale; e.g. pixel x
// 42 at scale 3.2 gives (42 - 10) / 3.2 = 10 mm.
QPointF DesignerCanvas::toMm(const QPointF& p) const
{
    return QPointF((p.x() - kBorder) / m_scale, (p.y() - kBorder) / m_scale);
}

// Adds kBorder because widget coordinates include the grey surround, then truncates to whole
// pixels.
QPoint DesignerCanvas::objectCenter(int band, int object) const
{
    const QRectF r = objectRectMm(band, object);
    return QPoint(int(kBorder + r.center().x() * m_scale), int(kBorder + r.center().y() * m_scale));
}

// Rounds rather than truncates, so a place given in mm maps to the nearest pixel.
QPoint DesignerCanvas::bandPoint(int band, QPointF mm) const
{
    const QPointF page(m_report->page.leftMargin + mm.x(), bandTops().at(band) + mm.y());
    return QPoint(qRound(kBorder + page.x() * m_scale), qRound(kBorder + page.y() * m_scale));
}

// With an object this hands a one-element list to setSelection; with object -1 it selects the band
// alone (nothing for band -1), signalling only when band or object list actually changes.
void DesignerCanvas::select(int band, int object)
{
    if (object >= 0)
        setSelection({{band, object}});
    else if (band != m_band || !m_objects.isEmpty()) {
        m_band = band;
        m_objects.clear();
        update();
        Q_EMIT selectionChanged();
    }
}

// The band is taken from the first ref and the refs are stored as given, so callers keep them
// within one band; identical calls neither repaint nor signal.
void DesignerCanvas::setSelection(const ObjectRefs& objects)
{
    const int band = objects.isEmpty() ? -1 : objects.first().band;
    if (band == m_band && objects == m_objects)
        return;
    m_band = band;
    m_objects = objects;
    update();
    Q_EMIT selectionChanged();
}

// Objects are tested before band areas, so an object reaching outside its band is still found.
// Band hits check only y, so the side margins still select a band; object is -1 there, and false
// comes back above the first strip or below the last band.
bool DesignerCanvas::hitTest(const QPointF& mm, int* band, int* object) const
{
    const QList<double> tops = bandTops();
    // Topmost first: the objects painted last lie on top.
    for (int b = int(m_report->bands.size()) - 1; b >= 0; --b) {
        const QList<ReportObject>& objects = m_report->bands.at(b).objects;
        for (int o = int(objects.size()) - 1; o >= 0; --o) {
            QRectF r = objectRectMm(b, o).normalized();
            // Lines get a kLineHit margin on every side, so a thin line can be hit within 1 mm of
            // it.
            if (objects.at(o).kind == ObjectKind::Line)
                r.adjust(-kLineHit, -kLineHit, kLineHit, kLineHit);
            if (r.contains(mm)) {
                *band = b;
                *object = o;
                return true;
            }
        }
    }
    for (int b = 0; b < m_report->bands.size(); ++b) {
        // A band's caption strip above it belongs to the band.
        if (mm.y() >= tops.at(b) - kBandGap && mm.y() < tops.at(b) + m_report->bands.at(b).height) {
            *band = b;
            *object = -1;
            return true;
        }
    }
    return false;
}

// Accepting the tool-tip event in every case keeps QWidget from showing a tip of its own.
bool DesignerCanvas::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        // The whole text of an object, since a narrow box shows only a short label of its field.
        const auto* help = static_cast<QHelpEvent*>(event);
        int band = -1;
        int object = -1;
        if (hitTest(toMm(help->pos()), &band, &object) && object >= 0)
            QToolTip::showText(help->globalPos(),
                               FieldLabels::toolTip(m_report->bands.at(band).objects.at(object)), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

// Paints in layers: grey surround, white page, faded scan, band captions and outlines, objects,
// selection handles, then the rubber-band frame; later layers cover earlier ones, which is why
// hitTest walks objects in reverse.
void DesignerCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0x80, 0x80, 0x80));
    p.translate(kBorder, kBorder);
    // The white page covers the whole widget minus the border, so it also stretches under bands
    // that run past the page height.
    const QRectF page(0, 0, width() - 2 * kBorder, height() - 2 * kBorder);
    p.fillRect(page, Qt::white);

    const ReportPage& pg = m_report->page;
    if (!pg.background.isNull()) {
        // The scanned form, faded, behind the objects: a guide for placing them, never printed.
        p.save();
        p.setOpacity(0.35);
        p.drawImage(QRectF(0, 0, pg.width * m_scale, pg.height * m_scale), pg.background);
        p.restore();
    }
    const QList<double> tops = bandTops();
    for (int b = 0; b < m_report->bands.size(); ++b) {
        const ReportBand& band = m_report->bands.at(b);
        // The strip sits kBandGap above the band's top and spans the printable width.
        const QRectF caption(pg.leftMargin * m_scale, (tops.at(b) - kBandGap) * m_scale,
                             pg.printableWidth() * m_scale, kBandGap * m_scale);
        // Highlighted only when the band itself is selected with no objects.
        p.fillRect(caption,
                   b == m_band && m_objects.isEmpty() ? QColor(0xb0, 0xd0, 0xff) : QColor(0xe8, 0xe8, 0xe8));
        p.setPen(QColor(0x40, 0x40, 0x40));
        QString text = bandCaption(band.kind) + QStringLiteral("：") + band.name;
        if (band.kind == BandKind::MasterData) {
            text += QStringLiteral("（数据源 %1").arg(band.dataSource);
            if (band.rowsPerPage > 0)
                text += QStringLiteral("，每页 %1 行").arg(band.rowsPerPage);
            if (band.fillEmptyRows)
                text += QStringLiteral("，补空行");
            text += QStringLiteral("）");
        }
        if (band.keepTogether)
            text += QStringLiteral("（与上方行不分页）");
        if (band.repeatOnEveryPage)
            text += QStringLiteral("（每页重复）");
        QFont font = p.font();
        // The pixel size follows the zoom at 55% of the strip height, e.g. 6 mm × 3.2 × 0.55 =
        // 10.56, so 10 px; qMax keeps it at least 1.
        font.setPixelSize(qMax(1, int(kBandGap * m_scale * 0.55)));
        p.setFont(font);
        p.drawText(caption.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
        const QRectF area(pg.leftMargin * m_scale, tops.at(b) * m_scale, pg.printableWidth() * m_scale,
                          band.height * m_scale);
        p.setPen(QPen(QColor(0xa0, 0xa0, 0xa0), 1, Qt::DotLine));
        p.drawRect(area);
    }
    // Objects over every band, so that those reaching below their band stay visible.
    for (int b = 0; b < m_report->bands.size(); ++b) {
        for (int o = 0; o < m_report->bands.at(b).objects.size(); ++o) {
            // designView may swap field placeholders for their short labels; the rect is then
            // moved from band-relative to page coordinates for ReportPainter.
            ReportObject shown = FieldLabels::designView(m_report->bands.at(b).objects.at(o));
            shown.rect = objectRectMm(b, o);
            ReportPainter::paintObject(p, shown, m_scale);
            // Text without a full frame gets a dotted outline so its box stays visible while
            // designing.
            if (shown.kind == ObjectKind::Text && shown.frame != FrameAll) {
                p.setPen(QPen(QColor(0xc0, 0xc0, 0xff), 1, Qt::DotLine));
                p.setBrush(Qt::NoBrush);
                p.drawRect(toPixels(shown.rect));
            }
        }
    }
    // The first-selected object with filled handles, the others of the selection with hollow ones.
    for (qsizetype i = 0; i < m_objects.size(); ++i) {
        const QRectF px = toPixels(objectRectMm(m_objects.at(i).band, m_objects.at(i).object).normalized());
        p.setPen(QPen(QColor(0x00, 0x60, 0xff), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(px.adjusted(-1, -1, 1, 1));
        p.setBrush(i == 0 ? QBrush(QColor(0x00, 0x60, 0xff)) : QBrush(Qt::white));
        for (const QPointF& corner : {px.topLeft(), px.topRight(), px.bottomLeft(), px.bottomRight()})
            p.drawRect(QRectF(corner - QPointF(3, 3), QSizeF(6, 6)));
    }
    if (m_gesture == Gesture::RubberBand && m_gestureStarted) {
        p.setPen(QPen(QColor(0x00, 0x60, 0xff), 1, Qt::DashLine));
        p.setBrush(QColor(0x00, 0x60, 0xff, 0x20));
        p.drawRect(toPixels(QRectF(m_pressMm, m_currentMm).normalized()));
    }
}

// Ctrl toggles and Shift adds, both only within the band already selected, so an object of another
// band starts a fresh selection there. A plain click on an object already selected keeps the whole
// selection for dragging; mouseReleaseEvent narrows it if no drag follows.
void DesignerCanvas::clickObject(int band, int object, Qt::KeyboardModifiers modifiers)
{
    const ObjectRef ref{band, object};
    const bool sameBand = band == m_band && !m_objects.isEmpty();
    if (modifiers & Qt::ControlModifier) {
        ObjectRefs objects = sameBand ? m_objects : ObjectRefs();
        if (objects.contains(ref))
            objects.removeAll(ref);
        else
            objects.append(ref);
        setSelection(objects);
    } else if (modifiers & Qt::ShiftModifier) {
        ObjectRefs objects = sameBand ? m_objects : ObjectRefs();
        if (!objects.contains(ref))
            objects.append(ref);
        setSelection(objects);
    } else if (!m_objects.contains(ref)) {
        select(band, object);
    }
}

void DesignerCanvas::mousePressEvent(QMouseEvent* event)
{
    // Focus comes first, so arrows and Tab act on the canvas after any click, even a right click.
    setFocus();
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF mm = toMm(event->position());
    m_pressPixel = event->position();
    m_pressMm = mm;
    m_currentMm = mm;
    m_gestureStarted = false;
    m_pressedObject = -1;
    int band = -1;
    int object = -1;
    const bool hit = hitTest(mm, &band, &object);
    const bool adding = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    if (hit && object >= 0) {
        clickObject(band, object, event->modifiers());
        // Ctrl + click may just have removed the object, leaving nothing to drag, so the gesture
        // stays None.
        m_pressedObject = m_objects.contains(ObjectRef{band, object}) ? object : -1;
        m_gesture = m_pressedObject >= 0 ? Gesture::Drag : Gesture::None;
        // The rects at press time, index-aligned with m_objects, are the base every move is
        // measured from, so snapping never accumulates error.
        m_dragStartRects.clear();
        for (const ObjectRef& ref : m_objects)
            m_dragStartRects.append(m_report->bands.at(ref.band).objects.at(ref.object).rect);
        return;
    }
    // An empty spot: selects its band (or nothing) and may start framing objects.
    if (!adding)
        select(hit ? band : -1, -1);
    // The frame starts even with Ctrl or Shift; finishRubberBand then decides whether to add to
    // the current selection.
    m_gesture = Gesture::RubberBand;
}

void DesignerCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (m_gesture == Gesture::None)
        return;
    // A shaky click is no drag: nothing happens until the mouse has gone the drag distance.
    if (!m_gestureStarted &&
        (event->position() - m_pressPixel).manhattanLength() < QApplication::startDragDistance())
        return;
    m_gestureStarted = true;
    // Each move is measured from the press point, not from the previous event.
    m_currentMm = toMm(event->position());
    if (m_gesture == Gesture::RubberBand) {
        update();
        return;
    }
    const QPointF delta = m_currentMm - m_pressMm;
    bool moved = false;
    // The objects move by whole steps from where they were, keeping their own fractions.
    for (qsizetype i = 0; i < m_objects.size() && i < m_dragStartRects.size(); ++i) {
        // Writes straight into the report so the move paints live; modified is held back until
        // release.
        QRectF& r = m_report->bands[m_objects.at(i).band].objects[m_objects.at(i).object].rect;
        const QPointF to(LayoutEdits::tidy(m_dragStartRects.at(i).x() + snapped(delta.x())),
                         LayoutEdits::tidy(m_dragStartRects.at(i).y() + snapped(delta.y())));
        // Comparing avoids a repaint and signal while the pointer stays within one snap step.
        if (to != r.topLeft()) {
            r.moveTopLeft(to);
            moved = true;
        }
    }
    if (moved) {
        update();
        Q_EMIT selectionChanged();
    }
}

void DesignerCanvas::finishRubberBand(Qt::KeyboardModifiers modifiers)
{
    const QRectF frame = QRectF(m_pressMm, m_currentMm).normalized();
    int band = -1;
    int object = -1;
    // The band the frame was started on; outside of every band, the band of the first object it touches.
    const bool onBand = hitTest(m_pressMm, &band, &object);
    ObjectRefs found;
    // When the press hit no band, the loop stops at the first band with any touched objects, so a
    // frame across bands still yields objects of one band.
    for (int b = 0; b < m_report->bands.size(); ++b) {
        if (onBand && b != band)
            continue;
        for (int o = 0; o < m_report->bands.at(b).objects.size(); ++o)
            if (frame.intersects(objectRectMm(b, o).normalized().adjusted(-0.01, -0.01, 0.01, 0.01)))
                found.append({b, o});
        if (!found.isEmpty())
            break;
    }
    // Left to right, then top to bottom: the leftmost object leads the framed ones.
    std::stable_sort(found.begin(), found.end(), [this](const ObjectRef& a, const ObjectRef& b) {
        const QRectF ra = objectRectMm(a.band, a.object).normalized();
        const QRectF rb = objectRectMm(b.band, b.object).normalized();
        // E.g. objects at x 30, y 5 and at x 10, y 40 order with the second first; equal x falls
        // back to y.
        return ra.x() != rb.x() ? ra.x() < rb.x() : ra.y() < rb.y();
    });
    ObjectRefs objects;
    // Adding keeps the existing selection only when the framed objects are on its band; otherwise
    // they replace it.
    if ((modifiers & (Qt::ControlModifier | Qt::ShiftModifier)) && !found.isEmpty() &&
        found.first().band == m_band)
        objects = m_objects;
    for (const ObjectRef& ref : found)
        if (!objects.contains(ref))
            objects.append(ref);
    // A frame that touched nothing leaves the selection as it was.
    if (!objects.isEmpty())
        setSelection(objects);
}

void DesignerCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    // A gesture that never passed the drag distance counts as a click.
    if (m_gesture == Gesture::RubberBand && m_gestureStarted) {
        m_currentMm = toMm(event->position());
        finishRubberBand(event->modifiers());
    } else if (m_gesture == Gesture::Drag && m_gestureStarted) {
        // One change per drag, reported when the objects are put down.
        bool moved = false;
        // Compares against the start rects, so dragging away and back reports no change.
        for (qsizetype i = 0; i < m_objects.size() && i < m_dragStartRects.size(); ++i)
            moved =
                moved || m_report->bands.at(m_objects.at(i).band).objects.at(m_objects.at(i).object).rect !=
                             m_dragStartRects.at(i);
        if (moved)
            Q_EMIT modified();
    } else if (m_gesture == Gesture::Drag && m_pressedObject >= 0 && m_objects.size() > 1 &&
               !(event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))) {
        // A plain click on one of several selected objects, without dragging, selects that one alone.
        select(m_band, m_pressedObject);
    }
    // Reset here ends every gesture, including one whose movement was too short to start.
    m_gesture = Gesture::None;
    m_gestureStarted = false;
    m_pressedObject = -1;
    update();
}

void DesignerCanvas::setPixelsPerMm(double scale)
{
    // Clamped to 1 to 16 pixels per mm; size and selection are then recomputed.
    m_scale = qBound(1.0, scale, 16.0);
    layoutChanged();
}

void DesignerCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    int band = -1;
    int object = -1;
    // Selects the object alone and clears the gesture so the following release does nothing; only
    // text objects ask for editing.
    if (hitTest(toMm(event->position()), &band, &object) && object >= 0) {
        select(band, object);
        m_gesture = Gesture::None;
        if (m_report->bands.at(band).objects.at(object).kind == ObjectKind::Text)
            Q_EMIT editRequested(band, object);
    }
}

void DesignerCanvas::showVisible()
{
    if (m_objects.isEmpty())
        return;
    // Acts only when the canvas sits in a viewport inside a QScrollArea, scrolling to the centre
    // of the leading object.
    if (QWidget* viewport = parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(viewport->parentWidget())) {
            const QPoint at = objectCenter(m_objects.first().band, m_objects.first().object);
            scroll->ensureVisible(at.x(), at.y());
        }
}

bool DesignerCanvas::focusNextPrevChild(bool next)
{
    // Tab walks the objects, band by band, instead of leaving the canvas.
    ObjectRefs order;
    for (int b = 0; b < m_report->bands.size(); ++b)
        for (int o = 0; o < m_report->bands.at(b).objects.size(); ++o)
            order.append({b, o});
    // With no objects at all, Tab leaves the canvas as usual.
    if (order.isEmpty())
        return QWidget::focusNextPrevChild(next);
    const qsizetype at = m_objects.isEmpty() ? -1 : order.indexOf(m_objects.first());
    const qsizetype count = order.size();
    // Wraps both ways: with 5 objects and the leading at index 4, next gives (4 + 1) % 5 = 0 and
    // previous gives (4 + 4) % 5 = 3; with nothing selected, next starts at 0 and previous at the
    // last.
    const qsizetype target = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    select(order.at(target).band, order.at(target).object);
    showVisible();
    return true;
}

void DesignerCanvas::keyPressEvent(QKeyEvent* event)
{
    // Enter edits only a single selected text; m_band is that object's band since every ref shares
    // it.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_objects.size() == 1 &&
        m_report->bands.at(m_band).objects.at(m_objects.first().object).kind == ObjectKind::Text) {
        Q_EMIT editRequested(m_band, m_objects.first().object);
        return;
    }
    if (m_objects.isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    double dx = 0;
    double dy = 0;
    // Only arrow keys act on the selection; other keys go on to QWidget.
    switch (event->key()) {
    case Qt::Key_Left:
        dx = -kStep;
        break;
    case Qt::Key_Right:
        dx = kStep;
        break;
    case Qt::Key_Up:
        dy = -kStep;
        break;
    case Qt::Key_Down:
        dy = kStep;
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    if (event->modifiers() & Qt::AltModifier) {
        // Alt: fine steps of 0.1 mm.
        dx *= kFineStep / kStep;
        dy *= kFineStep / kStep;
    }
    bool changed = false;
    // Shift is checked first, so Shift + Alt resizes by 0.1 mm and Shift + Ctrl by 1 mm; arrows
    // without a modifier go on unhandled.
    if (event->modifiers() & Qt::ShiftModifier) {
        changed = LayoutEdits::resizeObjects(*m_report, m_objects, QPointF(dx, dy));
    } else if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        changed = LayoutEdits::moveObjects(*m_report, m_objects, QPointF(dx, dy));
    } else {
        QWidget::keyPressEvent(event);
        return;
    }
    if (!changed)
        return;
    update();
    Q_EMIT modified();
    Q_EMIT selectionChanged();
}

} // namespace report
