#pragma once

#include "core/report/ObjectRef.h"
#include "core/report/ReportModel.h"

#include <QPointF>
#include <QRectF>
#include <QWidget>

namespace report {

/// The designer's drawing of a layout: the page to scale with its bands stacked one under the other,
/// each under a caption strip, over the faded scan of the form when the page has one. Click selects
/// an object (or a band); Ctrl + click adds or removes one, Shift + click adds one, and dragging over
/// an empty spot of a band selects the objects the frame touches. The mouse drags the selection once
/// it has moved the drag distance, Ctrl + arrows move it and Shift + arrows resize it by one
/// millimetre, with Alt by 0.1 mm. From the keyboard alone, Tab and Shift + Tab select the next and
/// previous object and Enter asks to edit a selected text.
/// A selection of several objects stays within one band, the first-selected leading.
class DesignerCanvas : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(DesignerCanvas)

public:
    static constexpr double kBandGap = 6; ///< mm of caption strip above each band

    explicit DesignerCanvas(Report* report, QWidget* parent = nullptr);

    double pixelsPerMm() const { return m_scale; }
    /// Zoom: how many screen pixels make one millimetre.
    void setPixelsPerMm(double scale);
    /// The band of the selection, or -1.
    int selectedBand() const { return m_band; }
    /// The first-selected object, or -1 when a band alone or nothing is selected.
    int selectedObject() const { return m_objects.isEmpty() ? -1 : m_objects.first().object; }
    /// The selected objects, the first-selected first.
    const ObjectRefs& selection() const { return m_objects; }
    void select(int band, int object);
    /// Selects the objects (all of one band), the first of them leading.
    void setSelection(const ObjectRefs& objects);
    /// The widget point at the centre of an object (for tests and for showing it).
    QPoint objectCenter(int band, int object) const;
    /// The widget point of a place on a band, `mm` from the band's top left corner.
    QPoint bandPoint(int band, QPointF mm) const;
    /// Call after the layout changed from outside (objects added, deleted, edited).
    void layoutChanged();

Q_SIGNALS:
    void selectionChanged();
    void modified();
    void editRequested(int band, int object);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    /// Where each band starts (mm from the page top) in the designer's stacked view.
    QList<double> bandTops() const;
    QRectF objectRectMm(int band, int object) const; ///< mm on the design page
    QRectF toPixels(const QRectF& mm) const;
    bool hitTest(const QPointF& mm, int* band, int* object) const;
    QPointF toMm(const QPointF& widgetPoint) const;
    void clickObject(int band, int object, Qt::KeyboardModifiers modifiers);
    void finishRubberBand(Qt::KeyboardModifiers modifiers);
    void showVisible();

    Report* m_report;
    double m_scale = 3.2; // pixels per mm
    int m_band = -1;
    ObjectRefs m_objects;

    enum class Gesture
    {
        None,
        Drag,      ///< moving the selection
        RubberBand ///< framing objects on a band
    };
    Gesture m_gesture = Gesture::None;
    bool m_gestureStarted = false; ///< the mouse went the drag distance
    int m_pressedObject = -1;      ///< the object the press hit, for a click that narrows the selection
    QPointF m_pressPixel;
    QPointF m_pressMm;
    QPointF m_currentMm;
    QList<QRectF> m_dragStartRects;
};

} // namespace report
