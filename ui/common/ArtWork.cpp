/*
 * Paints every picture with QPainter at call time, so nothing is loaded from files or cached.
 * Fixed-size icons start from a transparent square made by canvas(). The three quick icons share
 * the 56-pixel size and one palette. The sign-in background and panel are painted at whatever size
 * the caller asks for.
 */
#include "ui/common/ArtWork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

constexpr int kQuickIconSize = 56;

// A new QPixmap has undefined contents, so it is filled transparent and only the painted shapes
// show.
QPixmap canvas(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    return pm;
}

/// A receipt sheet with a few written lines and a stamp.
QPixmap receiptPicture()
{
    QPixmap pm = canvas(kQuickIconSize);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 90, 160), 2));
    p.setBrush(QColor(250, 250, 245));
    p.drawRoundedRect(QRectF(10, 4, 36, 48), 3, 3);
    p.setPen(QPen(QColor(120, 140, 170), 2));
    // Draws three lines, at y 14, 21 and 28; the next step, 35, is past 34.
    for (int y = 14; y <= 34; y += 7)
        p.drawLine(16, y, 40, y);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 40, 40, 200));
    p.drawEllipse(QPointF(36, 43), 7, 7);
    return pm;
}

/// A bar chart on a base line.
QPixmap barsPicture()
{
    QPixmap pm = canvas(kQuickIconSize);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 2));
    p.drawLine(6, 50, 50, 50);
    const QColor colours[] = {QColor(70, 130, 200), QColor(230, 150, 40), QColor(80, 170, 90)};
    const int heights[] = {22, 38, 30};
    for (int i = 0; i < 3; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(colours[i]);
        // Bars stand on y 48, two pixels above the base line. For the middle bar, x = 10 + 14 = 24
        // and its top is 48 − 38 = 10.
        p.drawRect(QRectF(10 + i * 14, 48 - heights[i], 10, heights[i]));
    }
    return pm;
}

/// A pie with one slice drawn out.
QPixmap piePicture()
{
    QPixmap pm = canvas(kQuickIconSize);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(6, 6, 42, 42);
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(QColor(70, 130, 200));
    // Angles are in sixteenths of a degree. Blue runs from 90° for 230° and green from 320° for
    // 70°. That leaves the 60° from 30° to 90° for the orange slice, which is pushed 4 right and 3
    // up.
    p.drawPie(box, 90 * 16, 230 * 16);
    p.setBrush(QColor(80, 170, 90));
    p.drawPie(box, 320 * 16, 70 * 16);
    p.setBrush(QColor(230, 150, 40));
    p.drawPie(box.translated(4, -3), 30 * 16, 60 * 16);
    return pm;
}

} // namespace

namespace ArtWork {

QIcon quickPrintIcon()
{
    return QIcon(receiptPicture());
}

QIcon quickStatReceiptIcon()
{
    return QIcon(piePicture());
}

QIcon quickStatSaleIcon()
{
    return QIcon(barsPicture());
}

QIcon entryIcon()
{
    QPixmap pm = canvas(16);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 90, 160), 1.2));
    p.setBrush(QColor(225, 235, 250));
    p.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 90, 160));
    p.drawEllipse(QPointF(8, 8), 2.5, 2.5);
    return QIcon(pm);
}

QPixmap loginBackground(const QSize& size)
{
    // expandedTo keeps each side at least 1, so an empty size still gives a pixmap that can be
    // painted.
    QPixmap pm(size.expandedTo(QSize(1, 1)));
    QPainter p(&pm);
    QLinearGradient sky(0, 0, 0, pm.height());
    sky.setColorAt(0, QColor(28, 64, 112));
    sky.setColorAt(1, QColor(120, 170, 210));
    // The gradient covers the whole pixmap, so no transparent fill is needed first.
    p.fillRect(pm.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing);
    // Gentle hills along the bottom.
    QPainterPath hills;
    const qreal w = pm.width();
    const qreal h = pm.height();
    // The hill outline is given as fractions of the size, so it scales: it starts at 80% of the
    // height on the left, ends at 72% on the right, then closes along the bottom.
    hills.moveTo(0, h * 0.8);
    hills.cubicTo(w * 0.25, h * 0.68, w * 0.45, h * 0.9, w * 0.7, h * 0.76);
    hills.cubicTo(w * 0.85, h * 0.7, w * 0.95, h * 0.74, w, h * 0.72);
    hills.lineTo(w, h);
    hills.lineTo(0, h);
    p.fillPath(hills, QColor(255, 255, 255, 40));
    return pm;
}

QPixmap loginPanel(const QSize& size)
{
    QPixmap pm(size.expandedTo(QSize(1, 1)));
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by 1 so the 2-pixel border pen is not clipped at the pixmap's edges.
    const QRectF r = QRectF(pm.rect()).adjusted(1, 1, -1, -1);
    QLinearGradient body(0, 0, 0, r.height());
    body.setColorAt(0, QColor(250, 252, 255));
    body.setColorAt(1, QColor(222, 233, 246));
    p.setPen(QPen(QColor(60, 100, 160), 2));
    p.setBrush(body);
    p.drawRoundedRect(r, 10, 10);
    // Title band with a small seal.
    QPainterPath band;
    band.addRoundedRect(QRectF(r.left(), r.top(), r.width(), 78), 10, 10);
    p.fillPath(band, QColor(40, 90, 160));
    // Only the band's top corners should be round: this square strip repaints its lower 18 pixels,
    // from 60 to 78, and hides the bottom corners.
    p.fillRect(QRectF(r.left(), r.top() + 60, r.width(), 18), QColor(40, 90, 160));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(210, 50, 50));
    p.drawEllipse(QPointF(r.left() + 46, r.top() + 39), 20, 20);
    p.setPen(QPen(Qt::white, 2));
    // The 40-wide text box from left+26 to left+66 is centred on the seal at left+46, top+39.
    p.drawText(QRectF(r.left() + 26, r.top() + 19, 40, 40), Qt::AlignCenter, QStringLiteral("收"));
    QFont title = p.font();
    title.setPointSize(17);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRectF(r.left() + 80, r.top(), r.width() - 90, 78), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("澄川收据通"));
    return pm;
}

QIcon loginButtonIcon()
{
    QPixmap pm = canvas(48);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(50, 150, 80));
    p.drawEllipse(QRectF(2, 2, 44, 44));
    p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(14, 24), QPointF(34, 24));
    p.drawLine(QPointF(26, 15), QPointF(35, 24));
    p.drawLine(QPointF(26, 33), QPointF(35, 24));
    return QIcon(pm);
}

QIcon exitButtonIcon()
{
    QPixmap pm = canvas(48);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 60, 50));
    p.drawEllipse(QRectF(2, 2, 44, 44));
    p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(16, 16), QPointF(32, 32));
    p.drawLine(QPointF(32, 16), QPointF(16, 32));
    return QIcon(pm);
}

} // namespace ArtWork
