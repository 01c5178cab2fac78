#pragma once

#include <QDateTime>

/// The current date and time as the rules see it. Tests fix it to a moment of their choice.
class Clock
{
public:
    static QDateTime now();
    static QDate today() { return now().date(); }

    static void setFixed(const QDateTime& moment); ///< for tests: now() answers this moment
    static void reset();                           ///< back to the system clock
};
