#pragma once

/// Command-line modes draw (PDF pages, printer jobs) but show no window: they use the offscreen
/// platform unless QT_QPA_PLATFORM names one, so they run without a display.
void UseOffscreenPlatform();

/// While it lives, the toolkit failing to reach a display (its fatal message while the
/// application object is made, e.g. DISPLAY naming a display that does not answer) ends the
/// program with a Chinese message on standard error and exit code 1 instead of an abort.
class DisplayGuard
{
public:
    DisplayGuard();
    ~DisplayGuard();
    DisplayGuard(const DisplayGuard&) = delete;
    DisplayGuard& operator=(const DisplayGuard&) = delete;
};
