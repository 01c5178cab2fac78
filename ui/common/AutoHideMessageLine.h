#pragma once

#include <QObject>
#include <QString>

class QLabel;
class QTimer;

/// The message line of an editor window: the label shows "提示:" when idle and the results of
/// the window's buttons as texts beginning "提示: ". A one-second timer runs for as long as the
/// window exists and counts down from 5; at 0 the label returns to "提示:" and the count starts
/// again at 5. Windows that want a message to stay its full time call restartCountdown() when
/// a button is pressed; otherwise a message lasts until the next expiry.
class AutoHideMessageLine : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(AutoHideMessageLine)

public:
    static constexpr int kCountFrom = 5;
    static QString idleText();

    /// Takes over `label` (shown idle) and starts the timer `tmrAutoHideMsg`, a child of `window`.
    AutoHideMessageLine(QLabel* label, QObject* window);

    void show(const QString& text);
    void restartCountdown();
    int countdown() const { return m_countdown; }
    QString text() const;
    QTimer* timer() const { return m_timer; }

public Q_SLOTS:
    /// One second has passed.
    void tick();

private:
    QLabel* m_label;
    QTimer* m_timer;
    int m_countdown = kCountFrom;
};
