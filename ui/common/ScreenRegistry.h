#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

/// The screens the main window can show in its tabs, by navigation entry text ("产品管理").
/// Each subsystem registers its screens at start; the main window creates a screen the first
/// time its entry is opened. A screen's window title is the caption of its page and tab.
class ScreenRegistry
{
public:
    using Factory = std::function<QWidget*()>;
    using StartStep = std::function<void()>;

    /// `atStart` is what the screen takes in at program start, before it is first opened (the
    /// template window's list is the one of program start).
    static void add(const QString& entry, Factory create, StartStep atStart = {});
    /// Runs the start steps of the registered screens.
    static void runStartSteps();
    /// The factory of an entry, or an empty function when no screen is registered for it.
    static Factory find(const QString& entry);
    static QStringList entries();
};
