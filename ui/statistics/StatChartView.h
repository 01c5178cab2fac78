#pragma once

#include "core/statistics/StatResults.h"

#include <QChartView>

/// The chart of the statistics windows: one series of five kinds over the points of the last
/// chart run, titled with the window's caption, a value mark at each point. With many points the
/// labels thin out so that they never overlap.
class StatChartView : public QChartView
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

    explicit StatChartView(QWidget* parent = nullptr);

    /// The kind of a style text ("条型图表" ...); nothing for any other text.
    static std::optional<Kind> kindOf(const QString& styleText);
    Kind kind() const { return m_kind; }
    /// Draws the points as a series of the kind; `kind` empty keeps the current kind.
    void showPoints(const QString& title, std::optional<Kind> kind, const QList<StatPoint>& points);
    int pointCount() const { return int(m_points.size()); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void replaceChart(QChart* chart);
    /// Every how many points a label is written so that labels do not overlap.
    int labelStep(int labelWidth) const;

    Kind m_kind = Bar;
    QString m_title;
    QList<StatPoint> m_points;
    int m_labelWidth = 40;
    int m_labelStepUsed = 0;
};
