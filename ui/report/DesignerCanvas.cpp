#include "ui/report/DesignerCanvas.h"

#include "core/report/ReportPainter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <cmath>

namespace report {

namespace {

constexpr double kStep = 1.0;     // mm per arrow key with Ctrl or Shift
constexpr double kFineStep = 0.1; // mm per arrow key with Alt
constexpr double kSnap = 0.1;     // mm steps of mouse drags
constexpr double kLineHit = 1.0;  // mm around a line that still hits it

/// Moves keep to a hundredth of a millimetre, so that steps of 0.1 mm add up exactly.
double tidy(double mm)
{
    return std::round(mm * 100) / 100;
}

double snapped(double mm)
{
    return tidy(std::round(mm / kSnap) * kSnap);
}

} // namespace

DesignerCanvas::DesignerCanvas(Report* report, QWidget* parent) : QWidget(parent), m_report(report)
{
    setObjectName(QStringLiteral("designerCanvas"));
    setAccessibleName(QStringLiteral("模板页面"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    layoutChanged();
}

void DesignerCanvas::layoutChanged()
{
    const QList<double> tops = bandTops();
    double bottom = m_report->page.height;
    if (!m_report->bands.isEmpty())
        bottom = qMax(bottom, tops.last() + m_report->bands.last().height + m_report->page.bottomMargin);
    setFixedSize(int(m_report->page.width * m_scale) + 20, int(bottom * m_scale) + 20);
    if (m_band >= m_report->bands.size() ||
        (m_band >= 0 && m_object >= m_report->bands.at(m_band).objects.size()))
        select(-1, -1);
    update();
}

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

QRectF DesignerCanvas::objectRectMm(int band, int object) const
{
    const QList<double> tops = bandTops();
    return m_report->bands.at(band).objects.at(object).rect.translated(m_report->page.leftMargin,
                                                                       tops.at(band));
}

QPointF DesignerCanvas::toMm(const QPointF& p) const
{
    return QPointF((p.x() - 10) / m_scale, (p.y() - 10) / m_scale);
}

QPoint DesignerCanvas::objectCenter(int band, int object) const
{
    const QRectF r = objectRectMm(band, object);
    return QPoint(int(10 + r.center().x() * m_scale), int(10 + r.center().y() * m_scale));
}

void DesignerCanvas::select(int band, int object)
{
    if (band == m_band && object == m_object)
        return;
    m_band = band;
    m_object = object;
    update();
    Q_EMIT selectionChanged();
}

bool DesignerCanvas::hitTest(const QPointF& mm, int* band, int* object) const
{
    const QList<double> tops = bandTops();
    // Topmost first: the objects painted last lie on top.
    for (int b = int(m_report->bands.size()) - 1; b >= 0; --b) {
        const QList<ReportObject>& objects = m_report->bands.at(b).objects;
        for (int o = int(objects.size()) - 1; o >= 0; --o) {
            QRectF r = objectRectMm(b, o).normalized();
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
        if (mm.y() >= tops.at(b) && mm.y() < tops.at(b) + m_report->bands.at(b).height) {
            *band = b;
            *object = -1;
            return true;
        }
    }
    return false;
}

void DesignerCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0x80, 0x80, 0x80));
    p.translate(10, 10);
    const QRectF page(0, 0, width() - 20, height() - 20);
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
        const QRectF caption(pg.leftMargin * m_scale, (tops.at(b) - kBandGap) * m_scale,
                             pg.printableWidth() * m_scale, kBandGap * m_scale);
        p.fillRect(caption,
                   b == m_band && m_object < 0 ? QColor(0xb0, 0xd0, 0xff) : QColor(0xe8, 0xe8, 0xe8));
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
        QFont font = p.font();
        font.setPixelSize(int(kBandGap * m_scale * 0.55));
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
            ReportObject shown = m_report->bands.at(b).objects.at(o);
            shown.rect = objectRectMm(b, o);
            ReportPainter::paintObject(p, shown, m_scale);
            if (shown.kind == ObjectKind::Text && shown.frame != FrameAll) {
                p.setPen(QPen(QColor(0xc0, 0xc0, 0xff), 1, Qt::DotLine));
                p.setBrush(Qt::NoBrush);
                p.drawRect(QRectF(shown.rect.x() * m_scale, shown.rect.y() * m_scale,
                                  shown.rect.width() * m_scale, shown.rect.height() * m_scale));
            }
        }
    }
    if (m_band >= 0 && m_object >= 0) {
        const QRectF r = objectRectMm(m_band, m_object).normalized();
        const QRectF px(r.x() * m_scale, r.y() * m_scale, r.width() * m_scale, r.height() * m_scale);
        p.setPen(QPen(QColor(0x00, 0x60, 0xff), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(px.adjusted(-1, -1, 1, 1));
        p.setBrush(QColor(0x00, 0x60, 0xff));
        for (const QPointF& corner : {px.topLeft(), px.topRight(), px.bottomLeft(), px.bottomRight()})
            p.drawRect(QRectF(corner - QPointF(3, 3), QSizeF(6, 6)));
    }
}

void DesignerCanvas::mousePressEvent(QMouseEvent* event)
{
    setFocus();
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF mm = toMm(event->position());
    int band = -1;
    int object = -1;
    if (!hitTest(mm, &band, &object)) {
        select(-1, -1);
        return;
    }
    select(band, object);
    if (object >= 0) {
        m_dragging = true;
        m_dragMoved = false;
        m_dragStartPixel = event->position();
        m_dragStartMm = mm;
        m_dragStartRect = m_report->bands.at(band).objects.at(object).rect;
    }
}

void DesignerCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging || m_band < 0 || m_object < 0)
        return;
    // A shaky click is no drag: nothing moves until the mouse has gone the drag distance.
    if (!m_dragMoved &&
        (event->position() - m_dragStartPixel).manhattanLength() < QApplication::startDragDistance())
        return;
    m_dragMoved = true;
    const QPointF delta = toMm(event->position()) - m_dragStartMm;
    QRectF& r = m_report->bands[m_band].objects[m_object].rect;
    // The object moves by whole steps from where it was, keeping its own fractions.
    const QPointF moved(tidy(m_dragStartRect.x() + snapped(delta.x())),
                        tidy(m_dragStartRect.y() + snapped(delta.y())));
    if (moved != r.topLeft()) {
        r.moveTopLeft(moved);
        update();
        Q_EMIT selectionChanged();
    }
}

void DesignerCanvas::mouseReleaseEvent(QMouseEvent*)
{
    // One change per drag, reported when the object is put down.
    if (m_dragging && m_dragMoved && m_band >= 0 && m_object >= 0 &&
        m_report->bands.at(m_band).objects.at(m_object).rect != m_dragStartRect)
        Q_EMIT modified();
    m_dragging = false;
    m_dragMoved = false;
}

void DesignerCanvas::setPixelsPerMm(double scale)
{
    m_scale = qBound(1.0, scale, 16.0);
    layoutChanged();
}

void DesignerCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    int band = -1;
    int object = -1;
    if (hitTest(toMm(event->position()), &band, &object) && object >= 0) {
        select(band, object);
        m_dragging = false;
        if (m_report->bands.at(band).objects.at(object).kind == ObjectKind::Text)
            Q_EMIT editRequested(band, object);
    }
}

bool DesignerCanvas::focusNextPrevChild(bool next)
{
    // Tab walks the objects, band by band, instead of leaving the canvas.
    QList<QPair<int, int>> order;
    for (int b = 0; b < m_report->bands.size(); ++b)
        for (int o = 0; o < m_report->bands.at(b).objects.size(); ++o)
            order.append({b, o});
    if (order.isEmpty())
        return QWidget::focusNextPrevChild(next);
    const qsizetype at = order.indexOf(QPair<int, int>(m_band, m_object));
    const qsizetype count = order.size();
    const qsizetype target = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    select(order.at(target).first, order.at(target).second);
    if (QWidget* viewport = parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(viewport->parentWidget()))
            scroll->ensureVisible(objectCenter(m_band, m_object).x(), objectCenter(m_band, m_object).y());
    return true;
}

void DesignerCanvas::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_band >= 0 && m_object >= 0 &&
        m_report->bands.at(m_band).objects.at(m_object).kind == ObjectKind::Text) {
        Q_EMIT editRequested(m_band, m_object);
        return;
    }
    if (m_band < 0 || m_object < 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    double dx = 0;
    double dy = 0;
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
    QRectF& r = m_report->bands[m_band].objects[m_object].rect;
    if (event->modifiers() & Qt::AltModifier) {
        // Alt: fine steps of 0.1 mm.
        dx *= kFineStep / kStep;
        dy *= kFineStep / kStep;
    }
    if (event->modifiers() & Qt::ShiftModifier) {
        const bool isLine = m_report->bands.at(m_band).objects.at(m_object).kind == ObjectKind::Line;
        // Frames keep a size of at least one fine step; a line may shrink to zero in either direction.
        r.setWidth(tidy(isLine ? r.width() + dx : qMax(kFineStep, r.width() + dx)));
        r.setHeight(tidy(isLine ? r.height() + dy : qMax(kFineStep, r.height() + dy)));
    } else if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        r.moveTopLeft(QPointF(tidy(r.x() + dx), tidy(r.y() + dy)));
    } else {
        QWidget::keyPressEvent(event);
        return;
    }
    update();
    Q_EMIT modified();
    Q_EMIT selectionChanged();
}

} // namespace report
