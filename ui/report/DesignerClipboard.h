#pragma once

#include "core/report/ReportModel.h"

#include <QList>

namespace report {

/// Objects copied in the designer, kept on the system clipboard in the template file's own form, so
/// that they can be pasted into another template too (and as their texts into other programs).
class DesignerClipboard
{
public:
    static void put(const QList<ReportObject>& objects);
    /// The copied objects; none when the clipboard holds no designer objects.
    static QList<ReportObject> objects();
};

} // namespace report
