#include "core/report/TextFit.h"

#include "core/report/ReportFontCache.h"

#include <QFontMetricsF>
#include <QImage>
#include <QRegularExpression>
#include <QTextLayout>
#include <map>
#include <tuple>

namespace report {

namespace {

constexpr double kMeasureDpi = kLayoutDpi;
constexpr double kPixelsPerMm = kMeasureDpi / 25.4;
constexpr int kShrinkSteps = 8; // 100 %, 95 % … 60 %

/// A fixed-resolution device, so that measuring never depends on the screen.
QPaintDevice* measuringDevice()
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        image.setDotsPerMeterX(qRound(kMeasureDpi / 0.0254));
        image.setDotsPerMeterY(qRound(kMeasureDpi / 0.0254));
        return image;
    }();
    return &device;
}

QStringList paragraphsOf(const QString& text)
{
    QString plain = text;
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return plain.split(QLatin1Char('\n'));
}

/// The font of a text at a size and its metrics on the measuring device; a fit tries several
/// sizes of the same few fonts (one cache per thread: fonts belong to the thread that made them).
const ReportFontCache::Entry& measuringFont(const ReportObject& o, double size)
{
    thread_local ReportFontCache fonts(512); // sizes found by shrinking are many: start over rather than grow
    return fonts.font(o, size, size, measuringDevice());
}

struct Measured
{
    QStringList lines;
    double width = 0;  // mm of the widest line
    double height = 0; // mm of all lines
};

/// How a paragraph may be broken into lines.
enum class Breaking
{
    None,         ///< one line per paragraph
    Words,        ///< between words; a word longer than a whole line breaks anywhere
    AnyCharacter, ///< between any two characters, for a run of letters or digits that must break
};

/// The width a line takes on paper: the spaces a line ends with print nothing.
double inkWidth(const QFontMetricsF& metrics, const QString& line)
{
    qsizetype end = line.size();
    while (end > 0 && line.at(end - 1).isSpace())
        --end;
    return metrics.horizontalAdvance(line.left(end));
}

/// Lays the paragraphs out at `size`, breaking them as `breaking` says at `wrapWidth` mm. The lines
/// found here are the lines that print, and their widths and height decide whether the text fits:
/// the warning and the layout are one measurement.
Measured measure(const ReportObject& o, const QStringList& paragraphs, double size, double wrapWidth,
                 Breaking breaking)
{
    const ReportFontCache::Entry& measuring = measuringFont(o, size);
    const QFont& font = measuring.font;
    const QFontMetricsF& metrics = measuring.metrics;
    Measured m;
    for (const QString& paragraph : paragraphs) {
        if (breaking == Breaking::None || wrapWidth <= 0 || paragraph.isEmpty()) {
            m.lines.append(paragraph);
            continue;
        }
        QTextLayout layout(paragraph, font, measuringDevice());
        QTextOption option;
        option.setWrapMode(breaking == Breaking::Words ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                                       : QTextOption::WrapAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(wrapWidth * kPixelsPerMm);
            m.lines.append(paragraph.mid(line.textStart(), line.textLength()));
        }
        layout.endLayout();
    }
    for (const QString& line : m.lines)
        m.width = qMax(m.width, inkWidth(metrics, line) / kPixelsPerMm);
    m.height = (metrics.height() + (m.lines.size() - 1) * metrics.lineSpacing()) / kPixelsPerMm;
    return m;
}

bool within(const Measured& m, const QSizeF& inner)
{
    return m.width <= inner.width() + 1e-6 && m.height <= inner.height() + 1e-6;
}

FittedText result(const Measured& m, double size, bool fits, bool isNumber)
{
    FittedText f;
    f.fontSize = size;
    f.lines = m.lines;
    f.fits = fits;
    f.height = m.height;
    f.isNumber = isNumber;
    return f;
}

/// Shrinks one line per paragraph until it fits, as far as it takes.
FittedText shrinkOnly(const ReportObject& o, const QStringList& paragraphs, const QSizeF& inner,
                      bool isNumber)
{
    double size = o.fontSize;
    Measured m = measure(o, paragraphs, size, 0, Breaking::None);
    if (!within(m, inner) && m.width > 0 && m.height > 0) {
        // Widths scale with the size; a few steps more cover what rounding leaves over.
        size *= qMin(inner.width() / m.width, inner.height() / m.height);
        for (int i = 0; i < 20; ++i) {
            m = measure(o, paragraphs, size, 0, Breaking::None);
            if (within(m, inner))
                break;
            size *= 0.97;
        }
    }
    return result(m, size, within(m, inner), isNumber);
}

} // namespace

QFont reportFont(const ReportObject& o, double pointSize)
{
    QFont font(o.fontFamily);
    font.setPointSizeF(qMax(0.1, pointSize));
    font.setBold(o.bold);
    font.setUnderline(o.underline);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

bool isNumberText(const QString& text, const QString& format)
{
    static const QRegularExpression numeric(QStringLiteral("^%\\d*(\\.\\d+)?[nf]$"));
    static const QRegularExpression number(
        QStringLiteral("^[￥¥$]?\\s*[-+]?[￥¥$]?\\d[\\d,]*(\\.\\d+)?$|^[-+]?\\.\\d+$"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    return numeric.match(format).hasMatch() || number.match(trimmed).hasMatch();
}

FittedText fitText(const ReportObject& o, QSizeF box)
{
    if (box.isEmpty())
        box = o.rect.size();
    box = QSizeF(qAbs(box.width()), qAbs(box.height()));
    if (o.rotation == 90 || o.rotation == 270)
        box.transpose();
    const QSizeF inner(qMax(0.0, box.width() - 2 * kTextPaddingX),
                       qMax(0.0, box.height() - 2 * kTextPaddingY));
    const QStringList paragraphs = paragraphsOf(o.text);
    const bool number = isNumberText(o.text, o.format);

    if (o.text.isEmpty()) {
        FittedText empty;
        empty.fontSize = o.fontSize;
        return empty;
    }
    if (number || o.fit == FitRule::ShrinkOnly)
        return shrinkOnly(o, paragraphs, inner, number);
    if (o.fit == FitRule::None) {
        Measured m =
            measure(o, paragraphs, o.fontSize, inner.width(), o.wordWrap ? Breaking::Words : Breaking::None);
        if (o.wordWrap && !within(m, inner))
            m = measure(o, paragraphs, o.fontSize, inner.width(), Breaking::AnyCharacter);
        return result(m, o.fontSize, within(m, inner), false);
    }

    // Shrink step by step, one line per paragraph.
    const double step = (1.0 - kMinFitScale) / kShrinkSteps;
    for (int i = 0; i <= kShrinkSteps; ++i) {
        const double size = o.fontSize * (1.0 - step * i);
        const Measured m = measure(o, paragraphs, size, 0, Breaking::None);
        if (within(m, inner))
            return result(m, size, true, false);
    }
    if (!o.wordWrap) {
        const double smallest = o.fontSize * kMinFitScale;
        return result(measure(o, paragraphs, smallest, 0, Breaking::None), smallest, false, false);
    }
    // Then wrap, at the largest of those sizes whose lines fit the box: between words where that
    // fits, else between characters, so that a long run of letters or digits breaks where it must
    // instead of moving whole to a line of its own.
    for (int i = 0; i <= kShrinkSteps; ++i) {
        const double size = o.fontSize * (1.0 - step * i);
        for (const Breaking breaking : {Breaking::Words, Breaking::AnyCharacter}) {
            const Measured m = measure(o, paragraphs, size, inner.width(), breaking);
            if (within(m, inner))
                return result(m, size, true, false);
        }
    }
    const double smallest = o.fontSize * kMinFitScale;
    return result(measure(o, paragraphs, smallest, inner.width(), Breaking::AnyCharacter), smallest, false,
                  false);
}

} // namespace report
