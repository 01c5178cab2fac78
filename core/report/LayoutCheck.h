#pragma once

#include "core/report/ReportModel.h"

#include <QString>

namespace report {

/// Why a layout cannot lay a receipt out on its paper, naming the margin or the band; empty when it
/// can. Refused are: negative margins or margins that leave no printable width or height; a band of
/// negative height; a band that, with the page header and footer (and the title where it repeats),
/// is taller than the printable height, so it could never be placed; and rows per page that do not
/// fit below the title. Checked before a template prints and on every page or band edit of the designer.
QString layoutFault(const Report& report);

} // namespace report
