#include "core/report/ReportPainter.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace report {

namespace {

constexpr double kPaddingX = 0.5; // mm between a text and its frame
constexpr double kPaddingY = 0.2;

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

/// The font at its point size on this device: the scale may differ from the device's own resolution
/// (a zoomed designer, a preview image).
QFont deviceFont(const QPainter& painter, const ReportObject& o, double scale)
{
    QFont font(o.fontFamily);
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    font.setPointSizeF(qMax(1.0, o.fontSize * scale * 25.4 / dpi));
    font.setBold(o.bold);
    font.setUnderline(o.underline);
    return font;
}

int alignmentFlags(const ReportObject& o)
{
    int flags = o.wordWrap ? Qt::TextWordWrap : 0;
    flags |= o.hAlign == HAlign::Center  ? Qt::AlignHCenter
             : o.hAlign == HAlign::Right ? Qt::AlignRight
                                         : Qt::AlignLeft;
    flags |= o.vAlign == VAlign::Top      ? Qt::AlignTop
             : o.vAlign == VAlign::Bottom ? Qt::AlignBottom
                                          : Qt::AlignVCenter;
    return flags;
}

void paintText(QPainter& painter, const ReportObject& o, const QRectF& box, double scale)
{
    QString text = o.text;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (!text.isEmpty()) {
        painter.save();
        painter.setFont(deviceFont(painter, o, scale));
        painter.setPen(o.color);
        painter.setClipRect(box.adjusted(-1, -1, 1, 1));
        QRectF inner = box;
        painter.translate(box.center());
        if (o.rotation == 270 || o.rotation == 90) {
            // 270 reads downwards (turned clockwise), 90 reads upwards.
            painter.rotate(o.rotation == 270 ? 90 : -90);
            inner = QRectF(0, 0, box.height(), box.width());
        } else {
            inner = QRectF(0, 0, box.width(), box.height());
        }
        inner.moveCenter(QPointF(0, 0));
        inner.adjust(kPaddingX * scale, kPaddingY * scale, -kPaddingX * scale, -kPaddingY * scale);
        painter.drawText(inner, alignmentFlags(o), text);
        painter.restore();
    }
    if (o.frame != FrameNone) {
        painter.save();
        painter.setPen(linePen(o, scale));
        if (o.frame & FrameLeft)
            painter.drawLine(box.topLeft(), box.bottomLeft());
        if (o.frame & FrameTop)
            painter.drawLine(box.topLeft(), box.topRight());
        if (o.frame & FrameRight)
            painter.drawLine(box.topRight(), box.bottomRight());
        if (o.frame & FrameBottom)
            painter.drawLine(box.bottomLeft(), box.bottomRight());
        painter.restore();
    }
}

} // namespace

void ReportPainter::paintObject(QPainter& painter, const ReportObject& o, double scale)
{
    const QRectF box = toPixels(o.rect, scale);
    switch (o.kind) {
    case ObjectKind::Text:
        paintText(painter, o, box, scale);
        break;
    case ObjectKind::Picture:
        if (!o.image.isNull())
            painter.drawImage(box, o.image);
        break;
    case ObjectKind::Line:
        painter.save();
        painter.setPen(linePen(o, scale));
        painter.drawLine(box.topLeft(), box.bottomRight());
        painter.restore();
        break;
    case ObjectKind::Rectangle:
        painter.save();
        painter.setPen(linePen(o, scale));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box);
        painter.restore();
        break;
    }
}

void ReportPainter::paintPage(QPainter& painter, const PreparedPage& page, double scale)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const PlacedObject& item : page.objects)
        paintObject(painter, item.object, scale);
    painter.restore();
}

void ReportPainter::paintReport(const PreparedReport& report, QPagedPaintDevice* device)
{
    QPainter painter(device);
    const double scale = device->logicalDpiX() / 25.4;
    for (qsizetype i = 0; i < report.pages.size(); ++i) {
        if (i > 0)
            device->newPage();
        paintPage(painter, report.pages.at(i), scale);
    }
}

bool ReportPainter::writePdf(const PreparedReport& report, const QString& path, QString* error)
{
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
        for (qsizetype i = 0; i < report.pages.size(); ++i) {
            if (i > 0)
                pdf.newPage();
            paintPage(painter, report.pages.at(i), scale);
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
