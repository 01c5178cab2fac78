#pragma once

#include <QString>
#include <QStringList>

/// Cell texts in the order a heading sort puts them, no two alike: numbers as numbers, then
/// dates (by their shape) as dates, then texts without and then with letter case. The grids'
/// proxy and the database's order of the paged statistics grid both must give this order.
inline QStringList GridOrderCases()
{
    return {
        QStringLiteral("-3.5"),
        QStringLiteral("-0.5"),
        QStringLiteral("0"),
        QStringLiteral(".5"),
        QStringLiteral("5."),
        QStringLiteral("+7"),
        QStringLiteral(" 9 "),
        QStringLiteral("10"),
        QStringLiteral("100.25"),
        QStringLiteral("2025-12-31"),
        QStringLiteral("2026-01-05"),
        QStringLiteral("2026-01-05 08:00:00"),
        QStringLiteral("2026-13-45"), // a date by its shape
        QString(),
        QStringLiteral("1.5.3"),
        QStringLiteral("1e5"), // not a plain decimal number
        QStringLiteral("abc"),
        QStringLiteral("ABD"),
        QStringLiteral("X"),
        QStringLiteral("x"),
        QStringLiteral("甲"),
    };
}

/// The same texts in a fixed mixed order, to be sorted.
inline QStringList GridOrderCasesShuffled()
{
    QStringList cases = GridOrderCases();
    QStringList shuffled;
    for (int step = 0; step < cases.size(); ++step)
        shuffled.append(cases.at((step * 8 + 5) % cases.size())); // 8 and 21 share no factor
    return shuffled;
}
