#include "core/report/ReportPainter.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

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

/// The font at its point size on this device: the scale may differ from the device's own resolution
/// (a zoomed designer, a preview image).
QFont deviceFont(const QPainter& painter, const ReportObject& o, double pointSize, double scale)
{
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    return reportFont(o, qMax(0.1, pointSize * scale * 25.4 / dpi));
}

int horizontalFlag(const ReportObject& o)
{
    return o.hAlign == HAlign::Center  ? Qt::AlignHCenter
           : o.hAlign == HAlign::Right ? Qt::AlignRight
                                       : Qt::AlignLeft;
}

/// Draws the fitted lines one under the other: the lines were broken when the report was prepared,
/// so every device prints the same lines.
void paintLines(QPainter& painter, const ReportObject& o, const FittedText& fitted, const QRectF& box,
                double scale)
{
    painter.save();
    const QFont font = deviceFont(painter, o, fitted.fontSize, scale);
    painter.setFont(font);
    painter.setPen(o.color);
    painter.setClipRect(box.adjusted(-1, -1, 1, 1));
    QRectF inner;
    painter.translate(box.center());
    if (o.rotation == 270 || o.rotation == 90) {
        // 270 reads downwards (turned clockwise), 90 reads upwards.
        painter.rotate(o.rotation == 270 ? 90 : -90);
        inner = QRectF(0, 0, box.height(), box.width());
    } else {
        inner = QRectF(0, 0, box.width(), box.height());
    }
    inner.moveCenter(QPointF(0, 0));
    inner.adjust(kTextPaddingX * scale, kTextPaddingY * scale, -kTextPaddingX * scale,
                 -kTextPaddingY * scale);
    const QFontMetricsF metrics(font, painter.device());
    const double block = metrics.height() + (fitted.lines.size() - 1) * metrics.lineSpacing();
    double top = inner.top();
    if (o.vAlign == VAlign::Center)
        top = inner.center().y() - block / 2;
    else if (o.vAlign == VAlign::Bottom)
        top = inner.bottom() - block;
    for (const QString& line : fitted.lines) {
        painter.drawText(QRectF(inner.left(), top, inner.width(), metrics.height()),
                         horizontalFlag(o) | Qt::AlignTop | Qt::TextDontClip, line);
        top += metrics.lineSpacing();
    }
    painter.restore();
}

void paintText(QPainter& painter, const ReportObject& o, const FittedText* fitted, const QRectF& box,
               double scale)
{
    if (!o.text.isEmpty()) {
        if (fitted)
            paintLines(painter, o, *fitted, box, scale);
        else
            paintLines(painter, o, fitText(o), box, scale);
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

void ReportPainter::paintObject(QPainter& painter, const ReportObject& o, double scale,
                                const FittedText* fitted)
{
    const QRectF box = toPixels(o.rect, scale);
    switch (o.kind) {
    case ObjectKind::Text:
        paintText(painter, o, fitted, box, scale);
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

void ReportPainter::paintPage(QPainter& painter, const PreparedPage& page, double scale, bool markOverflow)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const PlacedObject& item : page.objects)
        paintObject(painter, item.object, scale,
                    item.object.kind == ObjectKind::Text ? &item.fitted : nullptr);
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

void ReportPainter::paintReport(const PreparedReport& report, QPagedPaintDevice* device, bool markOverflow)
{
    QPainter painter(device);
    const double scale = device->logicalDpiX() / 25.4;
    for (qsizetype i = 0; i < report.pages.size(); ++i) {
        if (i > 0)
            device->newPage();
        paintPage(painter, report.pages.at(i), scale, markOverflow);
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
