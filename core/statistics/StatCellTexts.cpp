/*
 * Turns the values of a LiteQuery's current row into the cell texts of the statistics grids.
 * cellText chooses by the engine's storage type and the column's CellForm. addCellText yields the
 * same text but writes numeric amounts and stored texts straight into the grid from the engine's
 * bytes, falling back to cellText in every other case. fieldText and dateText are shared by both.
 */
#include "core/statistics/StatCellTexts.h"

#include "core/common/Decimal.h"
#include "core/common/Money.h"
#include "core/common/TextGrid.h"
#include "core/common/TextRules.h"
#include "core/statistics/StatResults.h"
#include "core/storage/LiteQuery.h"
#include "core/storage/ResultSet.h"

#include <QLocale>
#include <charconv>
#include <cmath>
#include <sqlite3.h>

namespace StatCells {

QString fieldText(const QVariant& value, const QString& field)
{
    // A double is written with the fewest digits that read back to it, then normalised by Decimal;
    // when Decimal cannot parse that text, ResultSet::textOf writes the value.
    if (value.typeId() == QMetaType::Double) {
        const QString shortest = QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest);
        if (const std::optional<Decimal> number = Decimal::tryParse(shortest))
            return number->toString();
    }
    return ResultSet::textOf(value, field);
}

QString dateText(QString text)
{
    // The shown date is the stored text or its start: cut in place, no second text made.
    text.truncate(StoredDateShown(text).size());
    return text;
}

QString cellText(const LiteQuery& query, int column, CellForm form, const QString& field)
{
    // A negative column is a field the result lacks and counts as null: "0.00" for an amount, an
    // empty text otherwise.
    const int type = column < 0 ? SQLITE_NULL : query.type(column);
    if (form == CellForm::TwoDecimals) {
        if (type == SQLITE_NULL)
            return QStringLiteral("0.00");
        if (type == SQLITE_FLOAT || type == SQLITE_INTEGER)
            return StoredAmountText(query.real(column));
        return Statistics::TwoDecimals(query.value(column));
    }
    if (type == SQLITE_NULL)
        return QString();
    if (type == SQLITE_TEXT)
        return form == CellForm::Date ? dateText(query.text(column)) : query.text(column);
    // Integers, floats and blobs in a Text or Date column go through fieldText; Date form only
    // trims stored texts.
    return fieldText(query.value(column), field);
}

void addCellText(TextGrid& grid, const LiteQuery& query, int column, CellForm form, const QString& field)
{
    const int type = column < 0 ? SQLITE_NULL : query.type(column);
    // This path is taken only when StoredAmountCents yields cents; otherwise cellText writes the
    // amount at the end.
    if (form == CellForm::TwoDecimals && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
        if (const std::optional<qint64> cents = StoredAmountCents(query.real(column))) {
            char buffer[48];
            char* const end = buffer + sizeof buffer;
            // WriteCents fills the buffer backwards from end and returns where the text starts.
            const char* start = WriteCents(*cents, end);
            grid.addLatin1(start, end - start);
            return;
        }
    } else if (form != CellForm::TwoDecimals && type == SQLITE_TEXT) {
        qsizetype size = 0;
        // When utf8 gives no bytes the cell falls through to cellText.
        if (const char* bytes = query.utf8(column, &size)) {
            grid.addUtf8(bytes, size);
            if (form == CellForm::Date)
                grid.truncateLast(StoredDateShown(grid.last()).size());
            return;
        }
    }
    grid.add(cellText(query, column, form, field));
}

} // namespace StatCells
