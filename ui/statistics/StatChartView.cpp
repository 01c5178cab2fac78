/*
 * Draws a statistics result by hand as a bar, line, area, point or pie chart. showChart stores the
 * caption, kind and points, then measure() computes text widths (and, for a pie, the positive
 * points and their total) once per data set. layoutChart() then turns them into a Layout for the
 * current size, and the paint methods draw only from that Layout. measure() must run before
 * layoutChart(), which reads its widths, and every resize runs the layout again. When a result has
 * too many rows, a notice and a button that emits listWanted take the place of the chart.
 */
#include "ui/statistics/StatChartView.h"

#include "core/common/Decimal.h"
#include "core/common/Money.h"
#include "ui/common/GuardedHandler.h"

#include <QHash>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>

namespace {

/// The colours the bars and slices take in turn, so neighbouring points differ.
const QList<QColor>& pointColours()
{
    // Ten colours; callers take index modulo their count, so the eleventh point reuses the first
    // colour.
    static const QList<QColor> colours{QColor(0x4e, 0x79, 0xa7), QColor(0xf2, 0x8e, 0x2b),
                                       QColor(0xe1, 0x57, 0x59), QColor(0x76, 0xb7, 0xb2),
                                       QColor(0x59, 0xa1, 0x4f), QColor(0xed, 0xc9, 0x48),
                                       QColor(0xb0, 0x7a, 0xa1), QColor(0xff, 0x9d, 0xa7),
                                       QColor(0x9c, 0x75, 0x5f), QColor(0xba, 0xb0, 0xac)};
    return colours;
}

constexpr double kMargin = 10;
constexpr double kArrow = 5; ///< the pointer between a point and its mark
constexpr double kGap = 4;   ///< the least room between two marks or labels

/// A step of 1, 2 or 5 times a power of ten near `rough`.
double niceStep(double rough)
{
    // rough must be positive, since log10 of zero or less gives no usable power. Example: rough 23
    // gives power 10 and f 2.3, so the step is 5 × 10 = 50; rough 0.7 gives power 0.1 and f 7, so
    // the step is 10 × 0.1 = 1.
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    const double f = rough / power;
    return (f <= 1 ? 1 : f <= 2 ? 2 : f <= 5 ? 5 : 10) * power;
}

/// An axis number written plainly, never in exponent form.
QString tickText(double value, int decimals)
{
    // Values within 1e-12 of zero print as zero, so floating residue never shows as "-0.00".
    return QString::number(std::abs(value) < 1e-12 ? 0.0 : value, 'f', decimals);
}

/// The width of a text as the sum of its characters' widths, each measured once: thousands of
/// labels are measured in a moment, close enough to decide what fits (a little is added for the
/// shaping this leaves out).
class TextWidths
{
public:
    explicit TextWidths(const QFont& font) : m_metrics(font) {}

    // Starts at 2 for the shaping left out. Each UTF-16 unit's advance is looked up in m_widths
    // and measured only the first time, so a surrogate pair is measured as its two units.
    double of(const QString& text)
    {
        double width = 2;
        for (const QChar c : text) {
            auto at = m_widths.constFind(c.unicode());
            if (at == m_widths.constEnd())
                at = m_widths.insert(c.unicode(), m_metrics.horizontalAdvance(c));
            width += *at;
        }
        return width;
    }

private:
    QFontMetricsF m_metrics;
    QHash<char16_t, double> m_widths;
};

QFont titleFont(const QFont& base)
{
    QFont f = base;
    f.setBold(true);
    // The title is bold and 15% larger than the widget font.
    f.setPointSizeF(base.pointSizeF() * 1.15);
    return f;
}

} // namespace

// The button stays hidden until a result has too many rows. Laying out here gives paintEvent a
// Layout even before any data arrives.
StatChartView::StatChartView(QWidget* parent)
    : QWidget(parent), btnShowList(new QPushButton(QStringLiteral("改看列表"), this))
{
    setObjectName(QStringLiteral("dbcht1"));
    btnShowList->setObjectName(QStringLiteral("btnShowList"));
    btnShowList->hide();
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setMinimumSize(200, 150);
    connect(btnShowList, &QPushButton::clicked, this, &StatChartView::listWanted);
    layoutChart();
}

// Text that matches no style gives nullopt, and showChart then keeps the kind it had.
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

void StatChartView::showPoints(const QString& caption, std::optional<Kind> kind,
                               const QList<StatPoint>& points)
{
    // Wraps the points as a chart whose row count equals the number of points.
    showChart(caption, kind, StatChart{points, points.size(), false});
}

void StatChartView::showChart(const QString& caption, std::optional<Kind> kind, const StatChart& chart)
{
    m_caption = caption;
    // Without a kind the previous one stays.
    if (kind)
        m_kind = *kind;
    m_points = chart.points;
    m_notice.clear();
    // The notice and the button come together: the button is shown exactly when the notice is set.
    if (chart.tooMany())
        m_notice = QStringLiteral("结果有 %1 行，超过图表能清楚显示的 %2 个点，未画出图表。请改看列表。")
                       .arg(chart.rows)
                       .arg(kChartPointLimit);
    btnShowList->setVisible(chart.tooMany());
    // measure before layoutChart, because the layout reads the widths and the pie data that
    // measure fills.
    measure();
    layoutChart();
    update();
}

QString StatChartView::pieText(int point) const
{
    return m_points.at(point).label + QStringLiteral(" ") + m_points.at(point).valueText;
}

void StatChartView::measure()
{
    // Text widths depend on the points only: measured once a run, not at every resize.
    TextWidths metrics(font());
    // Everything is reset first, so widths and slices from the previous data never survive a new
    // run.
    m_labelWidth = 0;
    m_markWidth = 0;
    m_pieTextWidth = 0;
    m_positive.clear();
    m_positiveTotal = 0;
    m_footnote.clear();
    // For axes only the widest label and the widest value text are needed.
    if (m_kind != Pie) {
        for (const StatPoint& p : m_points) {
            m_labelWidth = std::max(m_labelWidth, metrics.of(p.label));
            m_markWidth = std::max(m_markWidth, metrics.of(p.valueText));
        }
        return;
    }
    // A pie shares out the positive amounts; negative ones cannot be a slice and are named below it.
    int negatives = 0;
    int zeros = 0;
    Decimal negativeTotal;
    for (int i = 0; i < m_points.size(); ++i) {
        const StatPoint& p = m_points.at(i);
        if (p.value > 0) {
            m_positive.append(i);
            m_positiveTotal += p.value;
            m_pieTextWidth = std::max(m_pieTextWidth, metrics.of(pieText(i)));
        } else if (p.value < 0) {
            ++negatives;
            // The negative total is summed as a Decimal parsed from the value text, not from the
            // double, so the footnote amount is exact.
            negativeTotal = negativeTotal + Decimal::parse(p.valueText);
        } else {
            ++zeros;
        }
    }
    QStringList parts;
    if (negatives > 0)
        parts.append(
            QStringLiteral("%1 项金额为负数（合计 %2）").arg(negatives).arg(AmountText(negativeTotal)));
    if (zeros > 0)
        parts.append(QStringLiteral("%1 项金额为零").arg(zeros));
    // Example: two negative points and one zero point give both parts joined into a single
    // footnote under the pie.
    if (!parts.isEmpty())
        m_footnote = QStringLiteral("饼图只画正数金额：") + parts.join(QStringLiteral("，")) +
                     QStringLiteral("，未画入饼图。");
}

QRectF StatChartView::titleRect() const
{
    const QFontMetricsF metrics(titleFont(font()));
    // Spans the width inside the margins, clamped at zero on a very narrow widget, and is as tall
    // as the title font plus 4.
    return QRectF(kMargin, kMargin / 2, std::max(0.0, width() - 2 * kMargin), metrics.height() + 4);
}

void StatChartView::layoutChart()
{
    Layout layout;
    layout.title = m_caption;
    // With a notice only the title is laid out. Points get a pie or axes by kind, and an empty run
    // gets empty axes whatever the kind.
    if (m_notice.isEmpty() && !m_points.isEmpty()) {
        if (m_kind == Pie)
            layoutPie(layout);
        else
            layoutAxes(layout);
    } else if (m_notice.isEmpty()) {
        layoutAxes(layout); // the empty axes of a run without rows
    }
    m_layout = std::move(layout);
    // The button is placed below the two-line notice box that paintEvent draws from the same top,
    // with one more margin between them.
    if (!m_notice.isEmpty()) {
        const QFontMetricsF metrics(font());
        const double top = titleRect().bottom() + kMargin + 2 * metrics.height() + kMargin;
        btnShowList->adjustSize();
        btnShowList->move((width() - btnShowList->width()) / 2, int(top));
    }
}

void StatChartView::layoutAxes(Layout& layout) const
{
    const QFontMetricsF metrics(font());
    const int n = int(m_points.size());
    // Both bounds start at zero, so the axis always includes zero and the zero line always lies
    // inside the plot.
    double low = 0;
    double high = 0;
    for (const StatPoint& p : m_points) {
        low = std::min(low, p.value);
        high = std::max(high, p.value);
    }
    // When every value is zero the range becomes 0 to 1, so niceStep gets a positive argument.
    if (high - low <= 0)
        high = low + 1;
    // Example: values 3 and 47 give rough 9.4, step 10, low 0 and high ceil(4.7) × 10 = 50.
    // log10(10) = 1 then gives 0 decimals, while a step of 0.2 gives 1. The 1e-9 keeps a step such
    // as 0.1 from rounding down to two decimals.
    const double step = niceStep((high - low) / 5);
    layout.low = std::floor(low / step) * step;
    layout.high = std::ceil(high / step) * step;
    layout.tickDecimals = std::max(0, int(-std::floor(std::log10(step) + 1e-9)));
    double tickWidth = 0;
    // The half-step slack keeps the last tick when repeated additions land a hair above high.
    for (double v = layout.low; v <= layout.high + step / 2; v += step) {
        layout.ticks.append(v);
        tickWidth = std::max(tickWidth, metrics.horizontalAdvance(tickText(v, layout.tickDecimals)));
    }

    const double left = kMargin + tickWidth + 8;
    const double right = width() - kMargin - 8;
    const double plotWidth = std::max(1.0, right - left);
    // Each point owns an equal slot of the plot width; xOf divides the same width the same way.
    const double slot = n > 0 ? plotWidth / n : plotWidth;
    // Marks stand upright when they do not fit side by side; none when not even so.
    bool marks = n > 0;
    // Example with a mark width of 40: a slot of 50 fits it side by side. A slot of 20 with a font
    // height of 14 fits it upright, since 14 + 2 ≤ 20. A slot of 10 gets no marks.
    if (marks && m_markWidth + kGap <= slot)
        layout.verticalMarks = false;
    else if (marks && metrics.height() + kGap / 2 <= slot)
        layout.verticalMarks = true;
    else
        marks = false;
    // Room kept above the plot for the marks: upright marks need their text width as height, and
    // flat ones need one line.
    const double markRoom = !marks                 ? metrics.height() / 2
                            : layout.verticalMarks ? m_markWidth + kArrow + 2
                                                   : metrics.height() + kArrow + 2;
    const double top = titleRect().bottom() + 4 + markRoom;
    layout.labelTop = height() - kMargin / 2 - metrics.height();
    double plotHeight = layout.labelTop - 4 - top;
    // When a negative value has a mark, the same room is kept below the plot for marks that hang
    // downward.
    if (layout.low < 0 && marks)
        plotHeight -= markRoom; // the marks of negative amounts hang below their points
    layout.plot = QRectF(left, top, plotWidth, std::max(1.0, plotHeight));

    if (n > 0) {
        // Labels are thinned to what fits at the widest label plus 10. Example: with 100 points
        // and 12 fitting, every is 9, so labels stand at points 0, 9, …, 99, twelve in all.
        const int fitting = std::max(1, int(plotWidth / (m_labelWidth + 10)));
        const int every = (n + fitting - 1) / fitting;
        for (int i = 0; i < n; i += every)
            layout.labelPoints.append(i);
    }
    // With no marks the title says how many points went unmarked, but only when there are points.
    if (!marks) {
        if (n > 0)
            layout.title = m_caption + QStringLiteral("（%1 个点，数值标记放不下，未标出）").arg(n);
        return;
    }
    const double scale = layout.plot.height() / (layout.high - layout.low);
    for (int i = 0; i < n; ++i) {
        const StatPoint& p = m_points.at(i);
        // The centre of slot i, the same x that xOf gives when painting.
        const double x = left + slot * (i + 0.5);
        const double y = layout.plot.bottom() - (p.value - layout.low) * scale;
        const double w = layout.verticalMarks ? metrics.height() : metrics.horizontalAdvance(p.valueText);
        const double h = layout.verticalMarks ? metrics.horizontalAdvance(p.valueText) : metrics.height();
        // A negative value's mark sits an arrow's length below its point, and a positive one an
        // arrow's length above.
        const double y0 = p.value < 0 ? y + kArrow : y - kArrow - h;
        layout.marks.append({p.valueText, QRectF(x - w / 2, y0, w, h)});
        layout.markPoints.append(i);
    }
}

void StatChartView::layoutPie(Layout& layout) const
{
    const QFontMetricsF metrics(font());
    const double top = titleRect().bottom() + kMargin;
    // A footnote takes a line at the bottom, and the pie area shrinks by that line.
    const double bottom = height() - kMargin - (m_footnote.isEmpty() ? 0 : metrics.height() + 6);
    const QRectF area(kMargin, top, std::max(1.0, width() - 2 * kMargin), std::max(1.0, bottom - top));
    // Slices clockwise from twelve o'clock, in the order of the points.
    double angle = 90;
    for (int point : m_positive) {
        Slice s;
        s.point = point;
        s.start = angle;
        s.span = -360.0 * m_points.at(point).value / m_positiveTotal;
        angle += s.span;
        layout.slices.append(s);
    }
    // With no positive amount the plot is an empty rectangle at the centre and no slice is drawn.
    if (layout.slices.isEmpty()) {
        layout.plot = QRectF(area.center(), QSizeF(0, 0));
        return;
    }
    // Labels beside the pie are tried first, then a legend. If neither fits, a plain pie is drawn
    // and the title says how many slices were left unmarked.
    if (placeOutsideLabels(layout, area) || placeLegend(layout, area))
        return;
    const double radius = std::max(10.0, std::min(area.width(), area.height()) / 2 - kMargin);
    layout.plot = QRectF(area.center().x() - radius, area.center().y() - radius, 2 * radius, 2 * radius);
    layout.title = m_caption + QStringLiteral("（%1 块，标记放不下，未标出）").arg(layout.slices.size());
}

bool StatChartView::placeOutsideLabels(Layout& layout, const QRectF& area) const
{
    // Each label stands beside the pie on the side of its slice, joined to it by a line; labels
    // of a side are stacked so that none covers another.
    const QFontMetricsF metrics(font());
    const double line = metrics.height() + 2;
    // The radius is bounded by the height less one line and by the width left after two label
    // columns, each as wide as the widest pie text plus 40.
    const double radius = std::min(area.height() / 2 - line, (area.width() - 2 * (m_pieTextWidth + 40)) / 2);
    if (radius < 40)
        return false;
    const QPointF centre = area.center();
    struct Side
    {
        QList<int> slices; // indexes into layout.slices
        QList<double> wanted;
    } sides[2];
    for (int k = 0; k < layout.slices.size(); ++k) {
        const Slice& s = layout.slices.at(k);
        const double mid = (s.start + s.span / 2) * M_PI / 180;
        // Slices whose middle lies to the right of the vertical go to side 1, the others to side
        // 0.
        const int side = std::cos(mid) >= 0 ? 1 : 0;
        sides[side].slices.append(k);
        // The label would like to sit level with the slice's middle, projected 14 past the rim,
        // and is raised half a line so its text centres there.
        sides[side].wanted.append(centre.y() - (radius + 14) * std::sin(mid) - line / 2);
    }
    QList<double> placed(layout.slices.size());
    for (Side& side : sides) {
        const qsizetype count = side.slices.size();
        // Nothing in layout has changed yet, so a false return leaves placeLegend the same layout
        // to work with.
        if (count * line > area.height())
            return false;
        QList<int> order(count);
        std::iota(order.begin(), order.end(), 0);
        // Within a side, labels are placed in order of their wanted heights.
        std::sort(order.begin(), order.end(),
                  [&](int a, int b) { return side.wanted.at(a) < side.wanted.at(b); });
        QList<double> y(count);
        // The downward pass pushes each label at least a line below the one before it. Example:
        // wanted 100, 105 and 108 with a line of 16 become 100, 116 and 132.
        for (qsizetype j = 0; j < count; ++j) {
            const double want = std::clamp(side.wanted.at(order.at(j)), area.top(), area.bottom() - line);
            y[j] = j == 0 ? want : std::max(want, y.at(j - 1) + line);
        }
        // The upward pass pulls labels back above the bottom. If area.bottom() - line is 120, the
        // example becomes 120, 104 and 88. The count check above guarantees that they fit.
        for (qsizetype j = count - 1; j >= 0; --j) {
            const double limit = j == count - 1 ? area.bottom() - line : y.at(j + 1) - line;
            y[j] = std::min(y.at(j), limit);
        }
        for (qsizetype j = 0; j < count; ++j)
            placed[side.slices.at(order.at(j))] = y.at(j);
    }
    layout.plot = QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    for (int k = 0; k < layout.slices.size(); ++k) {
        Slice& s = layout.slices[k];
        const double mid = (s.start + s.span / 2) * M_PI / 180;
        const bool right = std::cos(mid) >= 0;
        // Leader line: from the rim at the slice's middle, to an elbow 12 outside the radius at
        // the label's height, to an end 24 outside.
        s.edge = QPointF(centre.x() + radius * std::cos(mid), centre.y() - radius * std::sin(mid));
        const double textY = placed.at(k) + line / 2;
        s.elbow = QPointF(centre.x() + (right ? 1 : -1) * (radius + 12), textY);
        s.end = QPointF(centre.x() + (right ? 1 : -1) * (radius + 24), textY);
        const QString text = pieText(s.point);
        const double w = metrics.horizontalAdvance(text);
        // Text starts just after the end on the right side and ends just before it on the left.
        const double x = right ? s.end.x() + 3 : s.end.x() - 3 - w;
        layout.marks.append({text, QRectF(x, placed.at(k) + 1, w, metrics.height())});
        // For a pie, markPoints holds the slice index rather than the point index, which matches
        // the slice colours in paintPie.
        layout.markPoints.append(k);
    }
    return true;
}

bool StatChartView::placeLegend(Layout& layout, const QRectF& area) const
{
    // Too many labels for the sides: a legend beside the pie, a row a slice, when it fits.
    const QFontMetricsF metrics(font());
    const double line = metrics.height() + 2;
    const double legendWidth = m_pieTextWidth + 24;
    const double pieWidth = area.width() - legendWidth - 2 * kMargin;
    const double radius = std::min(area.height(), pieWidth) / 2 - kMargin;
    // The legend needs a row per slice to fit in the height and a radius of at least 40 beside it.
    if (layout.slices.size() * line > area.height() || radius < 40)
        return false;
    layout.legend = true;
    layout.plot =
        QRectF(area.left() + pieWidth / 2 - radius, area.center().y() - radius, 2 * radius, 2 * radius);
    const double x = area.right() - legendWidth + 18;
    // The legend rows are centred vertically on the area.
    double y = area.center().y() - layout.slices.size() * line / 2;
    for (int k = 0; k < layout.slices.size(); ++k, y += line) {
        const QString text = pieText(layout.slices.at(k).point);
        layout.marks.append({text, QRectF(x, y + 1, metrics.horizontalAdvance(text), metrics.height())});
        layout.markPoints.append(k);
    }
    return true;
}

// The labels of the thinned points, in order along the axis.
QStringList StatChartView::axisLabels() const
{
    QStringList labels;
    for (int i : m_layout.labelPoints)
        labels.append(m_points.at(i).label);
    return labels;
}

double StatChartView::yOf(double value) const
{
    const Layout& l = m_layout;
    // Maps a value linearly into the plot: low falls on the bottom edge and high on the top.
    return l.plot.bottom() - (value - l.low) * l.plot.height() / (l.high - l.low);
}

double StatChartView::xOf(int point) const
{
    // Uses the same equal slots as layoutAxes, with at least one slot so an empty chart does not
    // divide by zero.
    const double slot = m_layout.plot.width() / std::max<qsizetype>(1, m_points.size());
    return m_layout.plot.left() + slot * (point + 0.5);
}

void StatChartView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The layout depends on the size, so it is recomputed before the next paint.
    RunGuarded([this] { layoutChart(); });
}

void StatChartView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(titleFont(font()));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(titleRect(), Qt::AlignCenter, m_layout.title);
    painter.setFont(font());
    // In the notice state only the title and the notice are painted; the button is a child widget
    // and draws itself.
    if (!m_notice.isEmpty()) {
        const QFontMetricsF metrics(font());
        const QRectF box(kMargin, titleRect().bottom() + kMargin, width() - 2 * kMargin,
                         2 * metrics.height());
        painter.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, m_notice);
        return;
    }
    if (m_kind == Pie) {
        paintPie(painter);
    } else {
        paintAxes(painter);
        paintSeries(painter);
    }
    // Marks are drawn last, over the series or the slices.
    paintMarks(painter);
}

void StatChartView::paintAxes(QPainter& painter) const
{
    const Layout& l = m_layout;
    const QFontMetricsF metrics(font());
    // Grid and axis lines are drawn without smoothing so they stay one pixel sharp.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QColor grid(0xe0, 0xe0, 0xe0);
    const QColor text = palette().color(QPalette::WindowText);
    for (double v : l.ticks) {
        const double y = yOf(v);
        painter.setPen(grid);
        painter.drawLine(QPointF(l.plot.left(), y), QPointF(l.plot.right(), y));
        painter.setPen(text);
        const QString t = tickText(v, l.tickDecimals);
        painter.drawText(
            QRectF(kMargin, y - metrics.height() / 2, l.plot.left() - kMargin - 6, metrics.height()),
            Qt::AlignRight | Qt::AlignVCenter, t);
    }
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawLine(QPointF(l.plot.left(), l.plot.top()), QPointF(l.plot.left(), l.plot.bottom()));
    const double zero = yOf(0);
    painter.drawLine(QPointF(l.plot.left(), zero), QPointF(l.plot.right(), zero));
    painter.setPen(text);
    for (int i : l.labelPoints) {
        const QString& label = m_points.at(i).label;
        const double w = metrics.horizontalAdvance(label);
        // A label is centred under its point but clamped to stay inside the widget at either end.
        const double x = std::clamp(xOf(i) - w / 2, 0.0, std::max(0.0, width() - w));
        painter.drawText(QPointF(x, l.labelTop + metrics.ascent()), label);
    }
}

void StatChartView::paintSeries(QPainter& painter) const
{
    const int n = int(m_points.size());
    if (n == 0)
        return;
    const double slot = m_layout.plot.width() / n;
    const double zero = yOf(0);
    // Line, area and point charts all use the first colour.
    const QColor main = pointColours().at(0);
    switch (m_kind) {
    case Bar: {
        // Whole pixels, one call per colour: the painter fills them without tracing outlines.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(Qt::NoPen);
        // Bars are 70% of a slot and at least one pixel wide. They are grouped by i modulo the
        // colour count, so at most ten fill calls are made.
        const int barWidth = std::max(1, int(std::lround(slot * 0.7)));
        const int colours = int(pointColours().size());
        const int zeroY = int(std::lround(zero));
        QList<QList<QRect>> bars(colours);
        for (int i = 0; i < n; ++i) {
            const int y = int(std::lround(yOf(m_points.at(i).value)));
            const int left = int(std::lround(xOf(i) - barWidth / 2.0));
            bars[i % colours].append(
                QRect(left, std::min(y, zeroY), barWidth, std::max(std::abs(zeroY - y), 1)));
        }
        for (int k = 0; k < colours; ++k) {
            if (bars.at(k).isEmpty())
                continue;
            painter.setBrush(pointColours().at(k));
            painter.drawRects(bars.at(k).constData(), int(bars.at(k).size()));
        }
        break;
    }
    case Line:
    case Area: {
        QPolygonF line;
        line.reserve(n);
        for (int i = 0; i < n; ++i)
            line.append(QPointF(xOf(i), yOf(m_points.at(i).value)));
        // Smoothing is turned off above 500 points.
        painter.setRenderHint(QPainter::Antialiasing, n <= 500);
        if (m_kind == Area)
            paintArea(painter, line, zero);
        // Drawn as separate segments: a smoothed wide outline of a thousand corners is traced as
        // one shape, far more slowly.
        painter.setPen(QPen(main, n > 2000 ? 1 : 2, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        QList<QLineF> segments;
        segments.reserve(n);
        for (int i = 0; i + 1 < n; ++i)
            segments.append(QLineF(line.at(i), line.at(i + 1)));
        // A single point has no segment, so it is drawn as a dot.
        if (n == 1)
            painter.drawPoint(line.at(0));
        painter.drawLines(segments.constData(), int(segments.size()));
        break;
    }
    case Point: {
        painter.setRenderHint(QPainter::Antialiasing, n <= 2000);
        // The dot radius is half a slot, clamped between 1.5 and 5. Below 2 the dots become 3×3
        // squares.
        const double r = std::clamp(slot / 2, 1.5, 5.0);
        painter.setPen(QPen(main.darker(120), 1));
        painter.setBrush(main);
        if (r < 2) {
            // Points of a few pixels: small squares, filled at once.
            QList<QRect> dots;
            dots.reserve(n);
            for (int i = 0; i < n; ++i)
                dots.append(QRect(int(std::lround(xOf(i))) - 1,
                                  int(std::lround(yOf(m_points.at(i).value))) - 1, 3, 3));
            painter.setPen(Qt::NoPen);
            painter.drawRects(dots.constData(), int(dots.size()));
            break;
        }
        for (int i = 0; i < n; ++i)
            painter.drawEllipse(QPointF(xOf(i), yOf(m_points.at(i).value)), r, r);
        break;
    }
    case Pie:
        break;
    }
}

void StatChartView::paintArea(QPainter& painter, const QPolygonF& line, double zero) const
{
    // The area lies between the line and zero. One outline of thousands of corners fills very
    // slowly: a band is filled for each step from a point to the next, and where points are
    // denser than pixels, each pixel column from zero to the farthest point in it.
    painter.setPen(Qt::NoPen);
    painter.setBrush(pointColours().at(0).lighter(130));
    const qsizetype n = line.size();
    // More points than plot pixels. The points arrive in increasing x, so all the points of one
    // pixel column are consecutive and extend the same rectangle, which starts on the zero line.
    if (n > m_layout.plot.width()) {
        const int zeroY = int(std::lround(zero));
        QList<QRect> columns;
        int column = INT_MIN;
        for (const QPointF& p : line) {
            const int x = int(p.x());
            const int y = int(std::lround(p.y()));
            if (x != column) {
                column = x;
                columns.append(QRect(QPoint(x, zeroY), QPoint(x, zeroY)));
            }
            QRect& r = columns.last();
            r.setTop(std::min(r.top(), y));
            r.setBottom(std::max(r.bottom(), y));
        }
        painter.drawRects(columns.constData(), int(columns.size()));
        return;
    }
    // Without smoothing the bands meet without seams; the line drawn over them smooths the top.
    const bool smooth = painter.testRenderHint(QPainter::Antialiasing);
    // The previous smoothing setting is restored after the bands, so the line drawn next keeps it.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const QPointF band[4] = {QPointF(line.at(i).x(), zero), line.at(i), line.at(i + 1),
                                 QPointF(line.at(i + 1).x(), zero)};
        painter.drawPolygon(band, 4);
    }
    painter.setRenderHint(QPainter::Antialiasing, smooth);
}

void StatChartView::paintPie(QPainter& painter) const
{
    const Layout& l = m_layout;
    const QFontMetricsF metrics(font());
    // Smoothing up to 100 slices, and white separators up to 200.
    painter.setRenderHint(QPainter::Antialiasing, l.slices.size() <= 100);
    painter.setPen(l.slices.size() <= 200 ? QPen(Qt::white, 1) : QPen(Qt::NoPen));
    const int colours = int(pointColours().size());
    for (int k = 0; k < l.slices.size(); ++k) {
        const Slice& s = l.slices.at(k);
        painter.setBrush(pointColours().at(k % colours));
        // Spans are negative, so above −2 means thinner than two degrees. The y terms are negated
        // because screen y grows downward.
        if (s.span > -2) {
            // A slice thinner than two degrees is a triangle to the eye, and far quicker to fill.
            const QPointF centre = l.plot.center();
            const double radius = l.plot.width() / 2;
            const double a = s.start * M_PI / 180;
            const double b = (s.start + s.span) * M_PI / 180;
            const QPointF corners[3] = {centre, centre + radius * QPointF(std::cos(a), -std::sin(a)),
                                        centre + radius * QPointF(std::cos(b), -std::sin(b))};
            painter.drawConvexPolygon(corners, 3);
            continue;
        }
        // drawPie takes angles in sixteenths of a degree.
        painter.drawPie(l.plot, int(std::lround(s.start * 16)), int(std::lround(s.span * 16)));
    }
    // Leader lines belong only to labels beside the pie; a legend has none.
    if (!l.legend && !l.marks.isEmpty()) {
        painter.setPen(QColor(0x70, 0x70, 0x70));
        for (const Slice& s : l.slices)
            painter.drawPolyline(QPolygonF{s.edge, s.elbow, s.end});
    }
    if (l.legend) {
        painter.setPen(Qt::NoPen);
        for (int m = 0; m < l.marks.size(); ++m) {
            const QRectF& r = l.marks.at(m).rect;
            painter.setBrush(pointColours().at(l.markPoints.at(m) % colours));
            // A 10×10 swatch in the slice's colour stands 16 pixels left of its text and is
            // centred on the line.
            painter.drawRect(QRectF(r.left() - 16, r.center().y() - 5, 10, 10));
        }
    }
    if (!m_footnote.isEmpty()) {
        painter.setPen(palette().color(QPalette::WindowText));
        // The footnote is drawn in the line that layoutPie kept free at the bottom.
        painter.drawText(QRectF(kMargin, height() - kMargin - metrics.height() - 2, width() - 2 * kMargin,
                                metrics.height() + 2),
                         Qt::AlignCenter, m_footnote);
    }
}

void StatChartView::paintMarks(QPainter& painter) const
{
    const Layout& l = m_layout;
    if (l.marks.isEmpty())
        return;
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const QColor text = palette().color(QPalette::WindowText);
    // Only axis charts have a point for each mark to point from.
    const bool xy = m_kind != Pie;
    for (int m = 0; m < l.marks.size(); ++m) {
        const Mark& mark = l.marks.at(m);
        if (xy) {
            // The pointer from the point to its mark.
            const StatPoint& p = m_points.at(l.markPoints.at(m));
            const double x = mark.rect.center().x();
            const double y = yOf(p.value);
            painter.setPen(QColor(0x90, 0x90, 0x90));
            // The pointer is kArrow long, upward for positive values and downward for negative
            // ones, matching the gap layoutAxes left between a point and its mark.
            painter.drawLine(QPointF(x, y), QPointF(x, p.value < 0 ? y + kArrow : y - kArrow));
        }
        painter.setPen(text);
        if (xy && l.verticalMarks) {
            painter.save();
            // Rotating −90 degrees about the bottom-left corner makes the text read upward. The
            // box therefore swaps its width and height.
            painter.translate(mark.rect.bottomLeft());
            painter.rotate(-90);
            painter.drawText(QRectF(0, 0, mark.rect.height(), mark.rect.width()), Qt::AlignCenter, mark.text);
            painter.restore();
        } else {
            painter.drawText(mark.rect, Qt::AlignCenter, mark.text);
        }
    }
}
