#pragma once

#include <QList>

namespace report {

/// One object of a layout, by its band's index and its index within the band.
struct ObjectRef
{
    int band = -1;
    int object = -1;

    bool operator==(const ObjectRef&) const = default;
};

using ObjectRefs = QList<ObjectRef>;

} // namespace report
