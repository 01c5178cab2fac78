#pragma once

#include "core/masterdata/ImportOutcome.h"
#include "core/masterdata/ImportSummary.h"
#include "core/masterdata/SheetRow.h"

#include <QList>
#include <QString>
#include <QStringList>

/// Importing names into one of the six name lists from one column of a spreadsheet or CSV file.
/// A name already in the list (letter case of A–Z ignored, as 增加 checks) is skipped; a name
/// list has nothing to update.

/// Where the names are: the column (from 0), and whether the first row is a heading rather than a
/// name.
struct NameColumn
{
    int column = 0;
    bool headingRow = true;

    bool operator==(const NameColumn&) const = default;
};

/// A first row naming the list (its caption, 名称 or Name) is its heading and names the column;
/// otherwise the first column holds names from the first row on.
NameColumn GuessNameColumn(const SheetRows& fileRows, const QString& caption);

/// One row of the file as the preview shows it.
struct NameImportRow
{
    int fileRow = 0;
    ImportOutcome outcome = ImportOutcome::Refused;
    QString name;   ///< trimmed
    QString detail; ///< Refused: the reason
};

struct NameImportPreview
{
    QList<NameImportRow> rows;

    int count(ImportOutcome outcome) const;
    ImportSummary summary() const;
};

/// Every name of the list; throws DatabaseError. `table` is one of the six fixed table names.
QStringList ReadStoredNames(const QString& table);

/// Refused: a cell holding an error value, an empty name, a name longer than 255 characters, a
/// name met earlier in the file.
NameImportPreview PreviewNameImport(const SheetRows& fileRows, const NameColumn& column,
                                    const QStringList& storedNames);

/// Adds the new names in one transaction, all or nothing, after comparing the list again; as
/// ApplyProductImport.
ImportSummary ApplyNameImport(const QString& table, const SheetRows& fileRows, const NameColumn& column,
                              bool skipRefused, const NameImportPreview& shown);
