#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

/// One statement prepared once and run for many rows of values, inside the caller's transaction:
/// the text is parsed once, not once per row. Every failure throws DatabaseError.
class BatchStatement
{
public:
    explicit BatchStatement(const QString& sql);
    BatchStatement(const BatchStatement&) = delete;
    BatchStatement& operator=(const BatchStatement&) = delete;

    /// Runs the statement with these values bound to its markers in order.
    void run(const QVariantList& values);

private:
    [[noreturn]] void fail();

    QSqlQuery m_query;
};
