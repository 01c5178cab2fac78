#pragma once

#include <QString>

/// The order of every grid's heading sort, one cell's text at a time: a plain decimal number
/// (sign, digits, at most one point, blanks around) as a number, a date 'yyyy-MM-dd' with or
/// without its time 'HH:mm:ss' as that moment, anything else as a text ignoring letter case
/// first, then with it. In a mixed column numbers come first, then dates, then texts. The
/// database's order of the paged statistics grid follows the same rule (SqlDialect); both pass
/// the table of tests/support/GridOrderCases.h.
namespace GridOrder {

/// Whether `a` sorts before `b` in ascending order.
bool less(const QString& a, const QString& b);

} // namespace GridOrder
