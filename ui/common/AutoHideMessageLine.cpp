/*
 * Drives the label from a one-second timer that never stops. tick() counts down and puts back the
 * idle text at zero. show() changes only the text and does not touch the count.
 */
#include "ui/common/AutoHideMessageLine.h"

#include "ui/common/GuardedHandler.h"

#include <QLabel>
#include <QTimer>

QString AutoHideMessageLine::idleText()
{
    return QStringLiteral("提示:");
}

AutoHideMessageLine::AutoHideMessageLine(QLabel* label, QObject* window)
    : QObject(window), m_label(label), m_timer(new QTimer(window))
{
    setObjectName(QStringLiteral("AutoHideMessageLine"));
    m_label->setText(idleText());
    m_timer->setObjectName(QStringLiteral("tmrAutoHideMsg"));
    m_timer->setInterval(1000);
    connectGuarded(m_timer, &QTimer::timeout, this, [this] { tick(); });
    m_timer->start();
}

void AutoHideMessageLine::show(const QString& text)
{
    m_label->setText(text);
}

void AutoHideMessageLine::restartCountdown()
{
    m_countdown = kCountFrom;
}

QString AutoHideMessageLine::text() const
{
    return m_label->text();
}

void AutoHideMessageLine::tick()
{
    // Counting from 5, ticks leave 4, 3, 2 and 1; the fifth reaches 0, clears the label and loads
    // 5 again.
    if (--m_countdown > 0)
        return;
    m_label->setText(idleText());
    m_countdown = kCountFrom;
}
