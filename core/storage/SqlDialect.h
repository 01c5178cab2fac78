#pragma once

#include "core/storage/DatabaseKind.h"

#include <QString>

/// The few places where the SQL of the local file (SQLite) and of the server (PostgreSQL) differ.
/// Every statement is written once; what the two engines spell differently is asked for here.
/// Much needs nothing: text columns compare without letter case on both (NOCASE there, citext
/// here), "limit ? offset ?", "||", lower(), sum() and savepoints read alike, date-times are
/// 'yyyy-MM-dd HH:mm:ss' texts on both and amounts floating-point numbers.
class SqlDialect
{
public:
    /// The line-number column of tb_ReceiptDetail: its name is a reserved word, and double quotes
    /// quote it on both engines (the brackets of the original statements serve SQLite only).
    static QString indexColumn() { return QStringLiteral("\"index\""); }

    /// `field` ordered by its exact characters, as the sort indexes of the receipt list are built:
    /// "field collate binary" on the file, "(field::text collate \"C\")" on the server.
    static QString binaryOrder(const QString& field, DatabaseKind kind);
    static QString binaryOrder(const QString& field);
    /// The sort keys of a heading of the receipt list, each followed by `direction` (" asc",
    /// " desc"). On the server a sort index holds the first kBoundedPrefix characters only (an
    /// index entry has a size limit a long text would pass), so the full text follows as the
    /// second key; the order is the same as on the file.
    static QString binaryOrderKeys(const QString& field, const QString& direction);
    static constexpr int kBoundedPrefix = 200;

    /// `expr` ordered without letter case: "collate nocase" on the file, lower() on the server.
    static QString caseFoldedOrder(const QString& expr);

    /// An amount as the whole cents of the two-decimal text it shows (NULL as 0): rounded half
    /// away from zero on both engines.
    static QString shownCents(const QString& field);

    /// `field`'s text without blanks, tabs and line ends at either end.
    static QString trimmedText(const QString& field);
    /// Whether `field` holds a number: a stored number, or a plain decimal text (`trimmed` is its
    /// trimmedText: one sign at most, digits, one point at most, at least one digit).
    static QString isPlainNumber(const QString& field, const QString& trimmed);
    /// Whether the text reads 'yyyy-MM-dd' or 'yyyy-MM-dd HH:mm:ss' (digits only at the digits).
    static QString isDateTimeText(const QString& trimmed);
    /// A decimal text as a floating-point number.
    static QString toReal(const QString& text);

    /// Whether a failed statement ends the whole transaction (the server does): statements that may
    /// fail on purpose inside one run under a savepoint.
    static bool failureAbortsTransaction(DatabaseKind kind) { return kind == DatabaseKind::Server; }
};
