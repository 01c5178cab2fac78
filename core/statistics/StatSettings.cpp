/*
 * Reads and writes the statistics windows' remembered display style and condition ticks through
 * the ini helpers. Each call goes straight to section Main with no cached copy in between, so a
 * write is seen by the next read at once.
 */
#include "core/statistics/StatSettings.h"

#include "core/settings/IniHelper.h"

namespace {
const QString kSection = QStringLiteral("Main");
const QString kShowStyle = QStringLiteral("StatShowStyle");
} // namespace

// An absent key gives 0, and the stored number is returned unchecked, so it can lie outside the
// six style texts.
int StatSettings::showStyle()
{
    return ReadIniInteger(kSection, kShowStyle, 0);
}

void StatSettings::setShowStyle(int index)
{
    WriteIniInteger(kSection, kShowStyle, index);
}

bool StatSettings::condition(Condition which)
{
    // A first start opens as the window was designed: only the date condition ticked.
    return ReadIniBool(kSection, keyOf(which), which == Date);
}

void StatSettings::setCondition(Condition which, bool ticked)
{
    WriteIniBool(kSection, keyOf(which), ticked);
}

// Payee and the ConditionCount sentinel fall out of the switch to the last return, as does any
// value outside the five named cases, so each of these maps to StatPayee.
QString StatSettings::keyOf(Condition which)
{
    switch (which) {
    case Date:
        return QStringLiteral("StatReceiptDate");
    case ReceiptNO:
        return QStringLiteral("StatReceiptNO");
    case PayUnit:
        return QStringLiteral("StatPayUnit");
    case PayType:
        return QStringLiteral("StatPayType");
    case Accountant:
        return QStringLiteral("StatAccount");
    case Payee:
    case ConditionCount:
        break;
    }
    return QStringLiteral("StatPayee");
}

// The six texts are built once, on the first call, as a function-local static; the returned
// reference stays valid for the rest of the program.
const std::array<QString, 6>& StatShowStyleTexts()
{
    static const std::array<QString, 6> texts{QStringLiteral("数值显示"), QStringLiteral("条型图表"),
                                              QStringLiteral("饼型图表"), QStringLiteral("折线图表"),
                                              QStringLiteral("区域图表"), QStringLiteral("点型图表")};
    return texts;
}
