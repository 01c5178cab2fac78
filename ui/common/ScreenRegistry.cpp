/*
 * Keeps screen factories and optional start steps in two function-local static hashes, both keyed
 * by navigation entry text. add replaces any earlier registration of the same entry, including its
 * start step. runStartSteps calls each stored step once, in QHash order rather than registration
 * order.
 */
#include "ui/common/ScreenRegistry.h"

#include <QHash>

namespace {
QHash<QString, ScreenRegistry::Factory>& factories()
{
    static QHash<QString, ScreenRegistry::Factory> map;
    return map;
}

QHash<QString, ScreenRegistry::StartStep>& startSteps()
{
    static QHash<QString, ScreenRegistry::StartStep> map;
    return map;
}
} // namespace

void ScreenRegistry::add(const QString& entry, Factory create, StartStep atStart)
{
    factories().insert(entry, std::move(create));
    if (atStart)
        startSteps().insert(entry, std::move(atStart));
    else
        startSteps().remove(entry);
}

void ScreenRegistry::runStartSteps()
{
    for (const StartStep& step : std::as_const(startSteps()))
        step();
}

ScreenRegistry::Factory ScreenRegistry::find(const QString& entry)
{
    // value() gives an empty, default-constructed Factory for an entry that was never registered.
    return factories().value(entry);
}

QStringList ScreenRegistry::entries()
{
    // The keys come in QHash order, not in registration order.
    return factories().keys();
}
