/*
 * Imports names into one name list in two steps. PreviewNameImport classifies every file row as
 * New, Same or Refused against the stored names. ApplyNameImport later rebuilds that preview
 * inside a transaction, stops if it differs from the preview that was shown, and inserts only the
 * New names. GuessNameColumn picks the column and decides whether row one is a heading;
 * ReadStoredNames supplies the list the preview compares against. Names compare as trimmed text
 * with only A–Z lower-cased.
 */
#include "core/masterdata/NameListImport.h"

#include "core/common/TextRules.h"
#include "core/masterdata/ImportError.h"
#include "core/masterdata/ImportRights.h"
#include "core/masterdata/ImportTexts.h"
#include "core/masterdata/ProductImport.h"
#include "core/storage/AdoHelper.h"
#include "core/storage/Database.h"
#include "core/storage/StatementRunner.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

namespace {

// Compares only outcomes and names, row by row. Detail texts do not count, so a changed refusal
// reason alone does not block an import.
bool samePlan(const NameImportPreview& a, const NameImportPreview& b)
{
    if (a.rows.size() != b.rows.size())
        return false;
    for (qsizetype i = 0; i < a.rows.size(); ++i)
        if (a.rows.at(i).outcome != b.rows.at(i).outcome || a.rows.at(i).name != b.rows.at(i).name)
            return false;
    return true;
}

} // namespace

NameColumn GuessNameColumn(const SheetRows& fileRows, const QString& caption)
{
    if (fileRows.isEmpty())
        return {};
    // The caption goes through the same normalising as the cells, so a heading "收款 方式:" still
    // matches the caption 收款方式.
    const QSet<QString> headings{ImportTexts::headingKey(caption), QStringLiteral("名称"),
                                 QStringLiteral("name")};
    const QStringList& first = fileRows.first().cells;
    for (int c = 0; c < first.size(); ++c)
        if (headings.contains(ImportTexts::headingKey(first.at(c))))
            return {c, true};
    // With no matching heading, the first column holds the names and row one is read as a name
    // too.
    return {0, false};
}

int NameImportPreview::count(ImportOutcome outcome) const
{
    return int(std::count_if(rows.cbegin(), rows.cend(),
                             [outcome](const NameImportRow& row) { return row.outcome == outcome; }));
}

ImportSummary NameImportPreview::summary() const
{
    ImportSummary s;
    s.added = count(ImportOutcome::New);
    s.skipped = count(ImportOutcome::Same);
    s.refused = count(ImportOutcome::Refused);
    return s;
}

QStringList ReadStoredNames(const QString& table)
{
    QStringList names;
    QSqlQuery query =
        RunQuery(Statement{QStringLiteral(" select Name from ") + table + QStringLiteral(" order by ID ")});
    while (query.next())
        names.append(query.value(0).toString());
    return names;
}

NameImportPreview PreviewNameImport(const SheetRows& fileRows, const NameColumn& column,
                                    const QStringList& storedNames)
{
    NameImportPreview preview;
    QSet<QString> stored;
    for (const QString& name : storedNames)
        stored.insert(AsciiLower(TrimBlanks(name)));
    QHash<QString, int> firstRowOfName;
    // Row 0 is skipped only when it is a heading. fileRow takes the sheet's own row number, not
    // the list index.
    for (qsizetype r = column.headingRow ? 1 : 0; r < fileRows.size(); ++r) {
        NameImportRow row;
        row.fileRow = fileRows.at(r).number;
        row.name = TrimBlanks(fileRows.at(r).cell(column.column));
        const QString key = AsciiLower(row.name);
        if (fileRows.at(r).errorColumns.contains(column.column)) {
            row.detail = ImportTexts::errorValue(fileRows.at(r), column.column, QStringLiteral("名称"));
        } else if (row.name.isEmpty()) {
            row.detail = QStringLiteral("名称为空");
        } else if (const auto first = firstRowOfName.constFind(key); first != firstRowOfName.cend()) {
            row.detail = QStringLiteral("与第 %1 行的名称重复").arg(*first);
        } else {
            // The name is recorded before the length check, so a repeat of an over-long name is
            // refused as a duplicate, not for its length.
            firstRowOfName.insert(key, row.fileRow);
            if (row.name.size() > kMaxImportedTextLength)
                row.detail = ImportTexts::tooLong(QStringLiteral("名称"), row.name.size());
            else
                row.outcome = stored.contains(key) ? ImportOutcome::Same : ImportOutcome::New;
        }
        preview.rows.append(row);
    }
    return preview;
}

ImportSummary ApplyNameImport(const QString& table, const SheetRows& fileRows, const NameColumn& column,
                              bool skipRefused, const NameImportPreview& shown)
{
    if (!ImportRights::mayImport())
        throw ImportError(ImportRights::refusalText());
    Transaction transaction;
    // The stored names are re-read after the transaction opens and before any insert, so the plan
    // is rebuilt from the list as it is now.
    const NameImportPreview preview = PreviewNameImport(fileRows, column, ReadStoredNames(table));
    // Any difference from the shown plan aborts before anything is written, for example a name
    // added elsewhere that turns a New row into Same.
    if (!samePlan(preview, shown))
        throw ImportError(ImportTexts::changedSincePreview());
    // Refused rows are never written; skipRefused only decides whether their presence stops the
    // whole import.
    if (const int refused = preview.count(ImportOutcome::Refused); refused > 0 && !skipRefused)
        throw ImportError(ImportTexts::refusedRows(refused));
    // The insert statement is prepared only when there is at least one name to add.
    if (preview.count(ImportOutcome::New) > 0) {
        StatementRunner insert(QStringLiteral("insert into ") + table + QStringLiteral("(Name) values(?)"));
        for (const NameImportRow& row : preview.rows)
            if (row.outcome == ImportOutcome::New)
                insert.run({row.name});
        insert.keep();
    }
    // Any throw above leaves the function before this commit.
    transaction.commit();
    // The counts come from the rebuilt preview, so they describe what was inserted. updated always
    // stays 0 for a name list.
    return preview.summary();
}
