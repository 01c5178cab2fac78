#pragma once

#include "core/report/PreparedReport.h"
#include "core/report/ReportData.h"
#include "core/report/ReportModel.h"

namespace report {

/// Lays a report out on pages:
/// - the report title opens the first page (every page when it repeats); the page header opens every
///   page and the page footer closes it at the bottom of the printable area;
/// - the master band prints once per row of its data source, kept together: a row that does not
///   fit starts a new page, and with rowsPerPage N a new page starts after every N rows;
/// - with fillEmptyRows the child band is printed after the last row until the last page's table
///   holds N rows (N rows for a source without rows);
/// - the footer follows the last row, on a new page when it does not fit; a footer kept together
///   takes the last row over to that page with it;
/// - every text is fitted into its box by its fit rule; rows of a growing band grow in height
///   until their texts fit, and what reached the row's bottom grows with them.
/// An empty report gives no page.
PreparedReport prepareReport(const Report& report, ReportData data);

} // namespace report
