#pragma once

#include <QString>
#include <array>

/// The remembered settings shared by both statistics windows, in section "Main" of
/// Data/Config.ini: the display style and whether each of the six conditions is ticked.
/// Nothing is cached: a window reads them when first shown and writes each change at once.
class StatSettings
{
public:
    enum Condition
    {
        Date,
        ReceiptNO,
        PayUnit,
        PayType,
        Accountant,
        Payee,
        ConditionCount
    };

    /// The display style index ("StatShowStyle", absent: 0), as stored; it may lie outside 0 to 5.
    static int showStyle();
    static void setShowStyle(int index);
    /// Whether the condition is ticked (absent: only the date condition is).
    static bool condition(Condition which);
    static void setCondition(Condition which, bool ticked);
    /// The key of a condition: StatReceiptDate, StatReceiptNO, StatPayUnit, StatPayType,
    /// StatAccount, StatPayee.
    static QString keyOf(Condition which);
};

/// The texts of the display-style box, index 0 to 5.
const std::array<QString, 6>& StatShowStyleTexts();
