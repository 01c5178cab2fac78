#include "ui/statistics/StatChartView.h"

#include "ui/common/GuardedHandler.h"

#include <QAreaSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QHash>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QScatterSeries>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <cmath>

namespace {

/// The colours the bars and slices take in turn, so neighbouring points differ.
const QList<QColor>& pointColours()
{
    static const QList<QColor> colours{QColor(0x4e, 0x79, 0xa7), QColor(0xf2, 0x8e, 0x2b),
                                       QColor(0xe1, 0x57, 0x59), QColor(0x76, 0xb7, 0xb2),
                                       QColor(0x59, 0xa1, 0x4f), QColor(0xed, 0xc9, 0x48),
                                       QColor(0xb0, 0x7a, 0xa1), QColor(0xff, 0x9d, 0xa7),
                                       QColor(0x9c, 0x75, 0x5f), QColor(0xba, 0xb0, 0xac)};
    return colours;
}

QString valueText(double value)
{
    return QString::number(value, 'f', 2);
}

} // namespace

StatChartView::StatChartView(QWidget* parent) : QChartView(parent)
{
    setObjectName(QStringLiteral("dbcht1"));
    setRenderHint(QPainter::Antialiasing);
    rebuild();
}

std::optional<StatChartView::Kind> StatChartView::kindOf(const QString& styleText)
{
    if (styleText == QStringLiteral("条型图表"))
        return Bar;
    if (styleText == QStringLiteral("饼型图表"))
        return Pie;
    if (styleText == QStringLiteral("折线图表"))
        return Line;
    if (styleText == QStringLiteral("区域图表"))
        return Area;
    if (styleText == QStringLiteral("点型图表"))
        return Point;
    return std::nullopt;
}

void StatChartView::showPoints(const QString& title, std::optional<Kind> kind, const QList<StatPoint>& points)
{
    m_title = title;
    if (kind)
        m_kind = *kind;
    m_points = points;
    rebuild();
}

int StatChartView::labelStep(int labelWidth) const
{
    const int available = qMax(width() - 120, 200);
    const int fitting = qMax(1, available / qMax(labelWidth, 1));
    return qMax(1, int(std::ceil(double(m_points.size()) / fitting)));
}

void StatChartView::rebuild()
{
    auto* chart = new QChart;
    chart->setTitle(m_title);
    chart->setAnimationOptions(QChart::NoAnimation);
    const int n = int(m_points.size());
    const QFontMetrics metrics(chart->font());

    if (m_kind == Pie) {
        auto* series = new QPieSeries;
        series->setName(m_title);
        // Slices too thin for a label of their own stay unlabelled.
        const int step = qMax(1, n / 36 + (n % 36 != 0 && n > 36 ? 1 : 0));
        QList<QPieSlice*> slices;
        slices.reserve(n);
        for (int i = 0; i < n; ++i) {
            auto* slice =
                new QPieSlice(m_points.at(i).label + QStringLiteral(" ") + valueText(m_points.at(i).value),
                              qMax(m_points.at(i).value, 0.0));
            slice->setBrush(pointColours().at(i % pointColours().size()));
            slice->setLabelVisible(i % step == 0);
            slices.append(slice);
        }
        series->append(slices);
        chart->addSeries(series);
        chart->legend()->setVisible(n <= 12);
        replaceChart(chart);
        return;
    }

    int labelWidth = 40;
    for (int i = 0; i < qMin(n, 200); ++i)
        labelWidth = qMax(labelWidth, metrics.horizontalAdvance(m_points.at(i).label) + 12);
    m_labelWidth = labelWidth;
    const int step = labelStep(labelWidth);
    m_labelStepUsed = step;
    double low = 0.0;
    double high = 0.0;
    for (const StatPoint& p : m_points) {
        low = qMin(low, p.value);
        high = qMax(high, p.value);
    }
    if (high == low)
        high = low + 1.0;

    auto* axisX = new QCategoryAxis;
    axisX->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axisX->setRange(-0.5, qMax(n, 1) - 0.5);
    axisX->setGridLineVisible(false);
    QHash<QString, int> seen; // the axis needs distinct labels: repeats get invisible marks
    for (int i = 0; i < n; i += step) {
        const QString& label = m_points.at(i).label;
        axisX->append(label + QString(seen[label]++, QChar(0x200b)), i);
    }
    auto* axisY = new QValueAxis;
    axisY->setRange(low, high + (high - low) * 0.1);
    axisY->applyNiceNumbers();
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);

    QAbstractSeries* main = nullptr;
    if (m_kind == Bar) {
        // Each colour is a set of its own; a point has its value only in its colour's set.
        auto* series = new QStackedBarSeries;
        const int colours = qMin(int(pointColours().size()), qMax(n, 1));
        QList<QBarSet*> sets;
        for (int k = 0; k < colours; ++k) {
            auto* set = new QBarSet(k == 0 ? m_title : QString());
            set->setColor(pointColours().at(k));
            set->setBorderColor(pointColours().at(k));
            QList<qreal> values(n, 0.0);
            for (int i = k; i < n; i += colours)
                values[i] = m_points.at(i).value;
            set->append(values);
            sets.append(set);
        }
        series->append(sets);
        series->setBarWidth(0.7);
        series->setName(m_title);
        main = series;
    } else {
        QXYSeries* line = m_kind == Point ? static_cast<QXYSeries*>(new QScatterSeries) : new QLineSeries;
        QList<QPointF> xy;
        xy.reserve(n);
        for (int i = 0; i < n; ++i)
            xy.append(QPointF(i, m_points.at(i).value));
        line->replace(xy);
        line->setName(m_title);
        if (auto* scatter = qobject_cast<QScatterSeries*>(line))
            scatter->setMarkerSize(n > 500 ? 5 : 10);
        if (m_kind == Area) {
            auto* area = new QAreaSeries(static_cast<QLineSeries*>(line));
            area->setName(m_title);
            area->setColor(pointColours().at(0).lighter(130));
            area->setBorderColor(pointColours().at(0));
            main = area;
        } else {
            main = line;
        }
    }
    chart->addSeries(main);
    main->attachAxis(axisX);
    main->attachAxis(axisY);

    // The value marks: a label at every point that has room for one.
    auto* marks = new QScatterSeries;
    marks->setMarkerSize(1);
    marks->setColor(Qt::transparent);
    marks->setBorderColor(Qt::transparent);
    for (int i = 0; i < n; i += step)
        marks->append(i, std::round(m_points.at(i).value * 100.0) / 100.0); // shown to the cent
    marks->setPointLabelsFormat(QStringLiteral("@yPoint"));
    marks->setPointLabelsVisible(true);
    marks->setPointLabelsClipping(false);
    chart->addSeries(marks);
    marks->attachAxis(axisX);
    marks->attachAxis(axisY);

    for (QLegendMarker* marker : chart->legend()->markers())
        marker->setVisible(marker->series() == main && marker->label() == m_title);
    chart->legend()->setAlignment(Qt::AlignTop);
    replaceChart(chart);
}

void StatChartView::resizeEvent(QResizeEvent* event)
{
    QChartView::resizeEvent(event);
    // The labels are thinned for the width the chart has now.
    if (m_kind != Pie && !m_points.isEmpty() && labelStep(m_labelWidth) != m_labelStepUsed)
        RunGuarded([this] { rebuild(); });
}

void StatChartView::replaceChart(QChart* chart)
{
    QChart* old = this->chart();
    setChart(chart);
    delete old; // the view gives the old chart back to its caller
}
