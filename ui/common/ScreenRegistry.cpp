#include "ui/common/ScreenRegistry.h"

#include <QHash>

namespace {
QHash<QString, ScreenRegistry::Factory>& factories()
{
    static QHash<QString, ScreenRegistry::Factory> map;
    return map;
}
} // namespace

void ScreenRegistry::add(const QString& entry, Factory create)
{
    factories().insert(entry, std::move(create));
}

ScreenRegistry::Factory ScreenRegistry::find(const QString& entry)
{
    return factories().value(entry);
}

QStringList ScreenRegistry::entries()
{
    return factories().keys();
}
