/*
 * Draws fixed text from a QTextLayout that is laid out once, with the resulting size cached.
 * sizeHint and paintEvent both call layOut, which does nothing while the cached size is valid. A
 * font change invalidates the cached size, so the next call lays the text out again with the new
 * font.
 */
#include "ui/common/TextBlock.h"

#include <QEvent>
#include <QPainter>
#include <cmath>

TextBlock::TextBlock(const QString& text, QWidget* parent) : QWidget(parent), m_text(text)
{
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // QChar::LineSeparator forces a line break inside the one layout paragraph, so the whole text
    // stays a single layout.
    lines.replace(QLatin1Char('\n'), QChar::LineSeparator);
    m_layout.setText(lines);
    setAccessibleName(text);
}

void TextBlock::layOut() const
{
    // An invalid m_size means the layout is still to be done; a default QSize is invalid, so the
    // first call lays the text out.
    if (m_size.isValid())
        return;
    m_layout.setFont(font());
    // A negative leading is clamped to zero so that lines never overlap.
    const qreal leading = qMax<qreal>(0, QFontMetricsF(font()).leading());
    qreal y = 0;
    qreal width = 0;
    m_layout.beginLayout();
    for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
        line.setLineWidth(QWIDGETSIZE_MAX); // lines break only where the text does
        line.setPosition(QPointF(0, y));
        y += line.height() + leading;
        width = qMax(width, line.naturalTextWidth());
    }
    m_layout.endLayout();
    // Leading is added after every line, including the last, so it is taken off once here. For
    // example, two lines of height 17 with leading 2 give y = 38 and a height of 36.
    m_size = QSize(int(std::ceil(width)), int(std::ceil(y - leading)));
}

QSize TextBlock::sizeHint() const
{
    layOut();
    return m_size;
}

void TextBlock::paintEvent(QPaintEvent* /*event*/)
{
    layOut();
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    m_layout.draw(&painter, QPointF(0, 0));
}

void TextBlock::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        // Clearing m_size makes the next layOut rebuild the layout with the new font, and
        // updateGeometry makes layouts ask sizeHint again.
        m_size = QSize();
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}
