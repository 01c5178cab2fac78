#pragma once

#include "core/statistics/StatSheet.h"
#include "core/storage/ChangeLogEntry.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

/// The conditions of the change log window; an empty text or an unchecked date is no condition.
struct ChangeLogFilter
{
    bool useDate = false;
    QDate begin;
    QDate end;
    QString userName;
    QString operation;
    QString receiptNO;
};

/// What the change log window shows: the rows of a filter, a one-line summary of each, and the
/// grid as a sheet for the spreadsheet export.
class ChangeLogView
{
public:
    enum Column
    {
        TimeColumn,
        UserColumn,
        ComputerColumn,
        OperationColumn,
        NumberColumn,
        SummaryColumn
    };
    static QStringList headings();
    static QList<int> widths();

    /// The rows the filter selects, oldest first. Throws DatabaseError.
    static QList<ChangeLogEntry> rows(const ChangeLogFilter& filter);
    /// The cells of a row as the grid shows them.
    static QStringList cells(const ChangeLogEntry& entry);
    /// What changed, in a few words: the total, a renumbering, the void reason, the user.
    static QString summary(const ChangeLogEntry& entry);
    static StatSheet sheet(const QString& title, const QList<ChangeLogEntry>& rows);
};
