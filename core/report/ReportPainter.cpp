#include "core/report/ReportPainter.h"

#include "core/report/QrSymbol.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <map>
#include <tuple>

namespace report {

namespace {

QRectF toPixels(const QRectF& mm, double scale)
{
    return QRectF(mm.x() * scale, mm.y() * scale, mm.width() * scale, mm.height() * scale);
}

QPen linePen(const ReportObject& o, double scale)
{
    QPen pen(Qt::black);
    pen.setWidthF(qMax(0.5, o.lineWidth * scale));
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}

int horizontalFlag(const ReportObject& o)
{
    return o.hAlign == HAlign::Center  ? Qt::AlignHCenter
           : o.hAlign == HAlign::Right ? Qt::AlignRight
                                       : Qt::AlignLeft;
}

/// Paints objects on one painter. The fonts of a report are few: each is made and measured on the
/// device once, and the painter keeps its state between objects except where a text turns or
/// would be cut at its box.
class ObjectPainter
{
public:
    ObjectPainter(QPainter& painter, double scale) : m_painter(painter), m_scale(scale) {}

    void paint(const ReportObject& o, const FittedText* fitted)
    {
        const QRectF box = toPixels(o.rect, m_scale);
        switch (o.kind) {
        case ObjectKind::Text:
            if (!o.text.isEmpty()) {
                if (fitted)
                    paintLines(o, *fitted, box);
                else
                    paintLines(o, fitText(o), box);
            }
            if (o.frame != FrameNone) {
                m_painter.setPen(linePen(o, m_scale));
                if (o.frame & FrameLeft)
                    m_painter.drawLine(box.topLeft(), box.bottomLeft());
                if (o.frame & FrameTop)
                    m_painter.drawLine(box.topLeft(), box.topRight());
                if (o.frame & FrameRight)
                    m_painter.drawLine(box.topRight(), box.bottomRight());
                if (o.frame & FrameBottom)
                    m_painter.drawLine(box.bottomLeft(), box.bottomRight());
            }
            break;
        case ObjectKind::Picture:
            if (!o.image.isNull())
                m_painter.drawImage(box, o.image);
            break;
        case ObjectKind::Line:
            m_painter.setPen(linePen(o, m_scale));
            m_painter.drawLine(box.topLeft(), box.bottomRight());
            break;
        case ObjectKind::Rectangle:
            m_painter.setPen(linePen(o, m_scale));
            m_painter.setBrush(Qt::NoBrush);
            m_painter.drawRect(box);
            break;
        case ObjectKind::QrCode:
            paintQrCode(o, box);
            break;
        }
    }

private:
    /// The symbol fills the largest square of the box, centred. A text that cannot be encoded
    /// leaves the box crossed out, so a missing code is seen on the page instead of a blank.
    void paintQrCode(const ReportObject& o, const QRectF& box)
    {
        const double side = qMin(box.width(), box.height());
        QRectF square(0, 0, side, side);
        square.moveCenter(box.center());
        const QrSymbol symbol = QrSymbol::encode(o.text);
        if (symbol.isValid()) {
            m_painter.fillPath(symbol.path(square), Qt::black);
            return;
        }
        m_painter.setPen(linePen(o, m_scale));
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawRect(square);
        m_painter.drawLine(square.topLeft(), square.bottomRight());
        m_painter.drawLine(square.topRight(), square.bottomLeft());
    }

    struct DeviceFont
    {
        QFont font;
        QFontMetricsF metrics;
    };

    /// The font at its point size on this device: the scale may differ from the device's own
    /// resolution (a zoomed designer, a preview image).
    const DeviceFont& deviceFont(const ReportObject& o, double pointSize)
    {
        using Key = std::tuple<QString, double, bool, bool>;
        Key key(o.fontFamily, pointSize, o.bold, o.underline);
        auto found = m_fonts.find(key);
        if (found == m_fonts.end()) {
            const int dpi = m_painter.device() ? m_painter.device()->logicalDpiY() : 96;
            const QFont font = reportFont(o, qMax(0.1, pointSize * m_scale * 25.4 / dpi));
            found = m_fonts.emplace(std::move(key), DeviceFont{font, QFontMetricsF(font, m_painter.device())})
                        .first;
        }
        return found->second;
    }

    /// Draws the fitted lines one under the other: the lines were broken when the report was
    /// prepared, so every device prints the same lines. A text that does not fit is cut at its box.
    void paintLines(const ReportObject& o, const FittedText& fitted, const QRectF& box)
    {
        const DeviceFont& font = deviceFont(o, fitted.fontSize);
        const bool turned = o.rotation == 270 || o.rotation == 90;
        const bool cut = !fitted.fits;
        if (turned || cut)
            m_painter.save();
        m_painter.setFont(font.font);
        m_painter.setPen(o.color);
        if (cut)
            m_painter.setClipRect(box.adjusted(-1, -1, 1, 1));
        QRectF inner;
        if (turned) {
            // 270 reads downwards (turned clockwise), 90 reads upwards.
            m_painter.translate(box.center());
            m_painter.rotate(o.rotation == 270 ? 90 : -90);
            inner = QRectF(0, 0, box.height(), box.width());
            inner.moveCenter(QPointF(0, 0));
        } else {
            inner = box;
        }
        inner.adjust(kTextPaddingX * m_scale, kTextPaddingY * m_scale, -kTextPaddingX * m_scale,
                     -kTextPaddingY * m_scale);
        const QFontMetricsF& metrics = font.metrics;
        const double block = metrics.height() + (fitted.lines.size() - 1) * metrics.lineSpacing();
        double top = inner.top();
        if (o.vAlign == VAlign::Center)
            top = inner.center().y() - block / 2;
        else if (o.vAlign == VAlign::Bottom)
            top = inner.bottom() - block;
        for (const QString& line : fitted.lines) {
            m_painter.drawText(QRectF(inner.left(), top, inner.width(), metrics.height()),
                               horizontalFlag(o) | Qt::AlignTop | Qt::TextDontClip, line);
            top += metrics.lineSpacing();
        }
        if (turned || cut)
            m_painter.restore();
    }

    QPainter& m_painter;
    double m_scale;
    std::map<std::tuple<QString, double, bool, bool>, DeviceFont> m_fonts;
};

void paintPageWith(QPainter& painter, ObjectPainter& objects, const PreparedPage& page, double scale,
                   bool markOverflow)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const PlacedObject& item : page.objects)
        objects.paint(item.object, item.object.kind == ObjectKind::Text ? &item.fitted : nullptr);
    if (markOverflow) {
        QPen red(Qt::red);
        red.setWidthF(qMax(1.0, 0.4 * scale));
        painter.setPen(red);
        painter.setBrush(Qt::NoBrush);
        for (const PlacedObject& item : page.objects)
            if (item.object.kind == ObjectKind::Text && !item.fitted.fits)
                painter.drawRect(toPixels(item.object.rect, scale));
    }
    painter.restore();
}

} // namespace

void ReportPainter::paintObject(QPainter& painter, const ReportObject& o, double scale,
                                const FittedText* fitted)
{
    painter.save();
    ObjectPainter(painter, scale).paint(o, fitted);
    painter.restore();
}

void ReportPainter::paintPage(QPainter& painter, const PreparedPage& page, double scale, bool markOverflow)
{
    ObjectPainter objects(painter, scale);
    paintPageWith(painter, objects, page, scale, markOverflow);
}

void ReportPainter::paintReport(const PreparedReport& report, QPagedPaintDevice* device, bool markOverflow)
{
    QPainter painter(device);
    const double scale = device->logicalDpiX() / 25.4;
    ObjectPainter objects(painter, scale);
    for (qsizetype i = 0; i < report.pages.size(); ++i) {
        if (i > 0)
            device->newPage();
        paintPageWith(painter, objects, report.pages.at(i), scale, markOverflow);
    }
}

bool ReportPainter::writePdf(const PreparedReport& report, const QString& path, QString* error)
{
    if (report.pages.isEmpty()) {
        *error = QStringLiteral("没有可保存的收据页面：所选模板不存在或是空的，未写入文件“%1”。").arg(path);
        return false;
    }
    {
        QPdfWriter pdf(path);
        pdf.setResolution(300);
        pdf.setCreator(QStringLiteral("澄川收据通"));
        pdf.setPageLayout(
            QPageLayout(QPageSize(QSizeF(report.pageWidth, report.pageHeight), QPageSize::Millimeter),
                        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QPainter painter;
        if (!painter.begin(&pdf)) {
            *error = QStringLiteral("无法写入文件“%1”。").arg(path);
            return false;
        }
        const double scale = pdf.resolution() / 25.4;
        ObjectPainter objects(painter, scale);
        for (qsizetype i = 0; i < report.pages.size(); ++i) {
            if (i > 0)
                pdf.newPage();
            paintPageWith(painter, objects, report.pages.at(i), scale, false);
        }
        painter.end();
    }
    if (!QFile::exists(path)) {
        *error = QStringLiteral("无法写入文件“%1”。").arg(path);
        return false;
    }
    return true;
}

} // namespace report
