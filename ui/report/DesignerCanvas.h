#pragma once

#include "core/report/ReportModel.h"

#include <QPointF>
#include <QWidget>

namespace report {

/// The designer's drawing of a layout: the page to scale with its bands stacked one under the other,
/// each under a caption strip, over the faded scan of the form when the page has one. Click selects
/// an object (or a band), the mouse drags it once it has moved the drag distance, Ctrl + arrows
/// move it and Shift + arrows resize it by one millimetre, with Alt by 0.1 mm. From the keyboard alone,
/// Tab and Shift + Tab select the next and previous object and Enter edits a selected text.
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
    int selectedBand() const { return m_band; }
    int selectedObject() const { return m_object; }
    void select(int band, int object);
    /// The widget point at the centre of an object (for tests and for showing it).
    QPoint objectCenter(int band, int object) const;
    /// Call after the layout changed from outside (objects added, deleted, edited).
    void layoutChanged();

Q_SIGNALS:
    void selectionChanged();
    void modified();
    void editRequested(int band, int object);

protected:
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
    bool hitTest(const QPointF& mm, int* band, int* object) const;
    QPointF toMm(const QPointF& widgetPoint) const;

    Report* m_report;
    double m_scale = 3.2; // pixels per mm
    int m_band = -1;
    int m_object = -1;
    bool m_dragging = false;
    bool m_dragMoved = false;
    QPointF m_dragStartPixel;
    QPointF m_dragStartMm;
    QRectF m_dragStartRect;
};

} // namespace report
