#pragma once

#include <QList>
#include <QString>
#include <QTest>
#include <QVariant>

/// One table of stored amounts and the two-decimal text each one is shown as. Every place that
/// shows a stored amount runs it: the rule itself (StoredAmountText), the receipt list, the
/// statistics cells and the SQL of a shown total on both database kinds.
struct StoredAmountCase
{
    const char* name;
    QVariant stored;
    QString shown;
};

inline QList<StoredAmountCase> StoredAmountCases()
{
    return {
        {"whole", QVariant(1025.0), QStringLiteral("1025.00")},
        {"one decimal", QVariant(12.5), QStringLiteral("12.50")},
        {"negative whole", QVariant(-3.0), QStringLiteral("-3.00")},
        {"just under a half cent", QVariant(1.004), QStringLiteral("1.00")},
        {"half cent rounds up as typed", QVariant(1.005), QStringLiteral("1.01")},
        {"half cent below the double", QVariant(2.675), QStringLiteral("2.68")},
        {"negative half cent", QVariant(-0.005), QStringLiteral("-0.01")},
        {"negative half away from zero", QVariant(-1.005), QStringLiteral("-1.01")},
        {"eighth", QVariant(0.125), QStringLiteral("0.13")},
        {"tiny negative", QVariant(-0.004), QStringLiteral("0.00")},
        {"binary tail", QVariant(0.1 + 0.2), QStringLiteral("0.30")},
        {"zero", QVariant(0.0), QStringLiteral("0.00")},
        {"negative zero", QVariant(-0.0), QStringLiteral("0.00")},
        {"large with cents", QVariant(123456789012.345), QStringLiteral("123456789012.35")},
        {"10^15", QVariant(1e15), QStringLiteral("1000000000000000.00")},
        {"stored as integer", QVariant(qlonglong(7)), QStringLiteral("7.00")},
        {"stored as text", QVariant(QStringLiteral("12.345")), QStringLiteral("12.35")},
        {"stored as text, one decimal", QVariant(QStringLiteral("2.5")), QStringLiteral("2.50")},
    };
}

/// Adds the columns "stored" (QVariant) and "shown" (QString) and a row for every case.
inline void AddStoredAmountRows()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shown");
    for (const StoredAmountCase& c : StoredAmountCases())
        QTest::newRow(c.name) << c.stored << c.shown;
}
