#pragma once

#include <QString>
#include <QVariant>
#include <optional>

class LiteQuery;
class TextGrid;

/// How the statistics grids write the engine's values, shared by the whole-list runs and the
/// grid that reads its rows page by page, so both show the same texts.
namespace StatCells {

/// How a list column is written from the engine's value.
enum class CellForm
{
    Text,
    Date,
    TwoDecimals
};

/// A field as text; a summed quantity is written as people add it (0.1 + 0.2 gives 0.3, not the
/// binary sum's 0.30000000000000004).
QString fieldText(const QVariant& value, const QString& field);
/// Date-times are stored as 'yyyy-MM-dd HH:mm:ss'; at exactly midnight the time is left off.
QString dateText(QString text);
/// The cell text of `column` of the query's current row written in `form`; `field` names it
/// for the slow road.
QString cellText(const LiteQuery& query, int column, CellForm form, const QString& field);
/// The same text added as the next cell of `grid`, formed in place where the value allows.
void addCellText(TextGrid& grid, const LiteQuery& query, int column, CellForm form, const QString& field);

} // namespace StatCells
