#include "core/report/PreparedReport.h"

namespace report {

QList<PlacedBand> PreparedPage::bandsOf(BandKind kind) const
{
    QList<PlacedBand> list;
    for (const PlacedBand& b : bands)
        if (b.kind == kind)
            list.append(b);
    return list;
}

const PlacedObject* PreparedPage::object(int bandIndex, const QString& name) const
{
    for (const PlacedObject& o : objects)
        if (o.bandIndex == bandIndex && o.object.name == name)
            return &o;
    return nullptr;
}

} // namespace report
