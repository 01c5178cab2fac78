#pragma once

#include "core/common/DatabaseKind.h"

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

    /// Whether a failed statement ends the whole transaction (the server does): statements that may
    /// fail on purpose inside one run under a savepoint.
    static bool failureAbortsTransaction(DatabaseKind kind) { return kind == DatabaseKind::Server; }
};
