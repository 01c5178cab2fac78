#pragma once

#include "core/statistics/StatResults.h"

#include <QWidget>
#include <optional>

class QPainter;
class QPushButton;

/// The chart of the statistics windows: one series of five kinds over the points of the last
/// chart run, drawn directly (no item per point), titled with the window's caption. Every point
/// has its value mark, the amount as the grid shows it, as long as the marks fit without
/// overlapping; otherwise the title line says they were left out. The axis labels thin out to
/// the width. A result beyond the chart's limit is not drawn: the chart says so and offers the
/// list. A pie draws the positive amounts only and says under it what it left out.
class StatChartView : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(StatChartView)

public:
    enum Kind
    {
        Bar,
        Pie,
        Line,
        Area,
        Point
    };

    /// A value mark or a pie label as drawn: its text and where it stands.
    struct Mark
    {
        QString text;
        QRectF rect;
    };

    explicit StatChartView(QWidget* parent = nullptr);

    /// The kind of a style text ("条型图表" ...); nothing for any other text.
    static std::optional<Kind> kindOf(const QString& styleText);
    Kind kind() const { return m_kind; }
    /// Shows a chart run titled `caption`; `kind` empty keeps the current kind.
    void showChart(const QString& caption, std::optional<Kind> kind, const StatChart& chart);
    /// Shows these points as a whole chart run.
    void showPoints(const QString& caption, std::optional<Kind> kind, const QList<StatPoint>& points);

    int pointCount() const { return int(m_points.size()); }
    /// The series' name: the window's caption.
    const QString& caption() const { return m_caption; }
    /// The title line as drawn at the present size.
    QString title() const { return m_layout.title; }
    /// Above the chart when the result is too large to draw; empty otherwise.
    const QString& notice() const { return m_notice; }
    /// Under a pie: the amounts it leaves out; empty otherwise.
    const QString& footnote() const { return m_footnote; }
    /// The value marks (or pie labels, or pie legend rows) drawn at the present size.
    const QList<Mark>& marks() const { return m_layout.marks; }
    /// The labels of the horizontal axis drawn at the present size.
    QStringList axisLabels() const;
    bool legendShown() const { return m_layout.legend; }
    /// Where the axes' plot stands, and the height of a value in it (bar, line, area, point).
    QRectF plotArea() const { return m_layout.plot; }
    double valueY(double value) const { return yOf(value); }
    QPushButton* listButton() const { return btnShowList; }

Q_SIGNALS:
    /// The operator asked for the list instead of a chart too large to draw.
    void listWanted();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Slice
    {
        int point = 0;
        double start = 0; ///< degrees, counter-clockwise from three o'clock
        double span = 0;  ///< degrees, negative: clockwise
        QPointF edge;     ///< where the leader line leaves the pie
        QPointF elbow;
        QPointF end;
    };
    struct Layout
    {
        QString title;
        QRectF plot;
        double low = 0;
        double high = 1;
        QList<double> ticks;
        int tickDecimals = 0;
        QList<int> labelPoints;
        double labelTop = 0; ///< where the labels of the horizontal axis stand
        bool verticalMarks = false;
        QList<Mark> marks;
        QList<int> markPoints; ///< the point (or slice) of each mark
        QList<Slice> slices;
        bool legend = false;
    };

    void measure();
    void layoutChart();
    void layoutAxes(Layout& layout) const;
    void layoutPie(Layout& layout) const;
    bool placeOutsideLabels(Layout& layout, const QRectF& area) const;
    bool placeLegend(Layout& layout, const QRectF& area) const;
    double yOf(double value) const;
    double xOf(int point) const;
    void paintAxes(QPainter& painter) const;
    void paintSeries(QPainter& painter) const;
    void paintArea(QPainter& painter, const QPolygonF& line, double zero) const;
    void paintPie(QPainter& painter) const;
    void paintMarks(QPainter& painter) const;
    QString pieText(int point) const;
    QRectF titleRect() const;

    Kind m_kind = Bar;
    QString m_caption;
    QList<StatPoint> m_points;
    QString m_notice;
    QString m_footnote;
    QList<int> m_positive; ///< the points a pie draws
    double m_positiveTotal = 0;
    double m_labelWidth = 0;
    double m_markWidth = 0;
    double m_pieTextWidth = 0;
    Layout m_layout;
    QPushButton* btnShowList;
};
