/*
 * Keeps the four header choices under the Main section of the settings file, gated by the
 * RememberHeaderChoices flag, which reads as false when absent. Both public functions re-read the
 * flag on every call, so a change to it takes effect at the next opening or store.
 */
#include "core/receipts/HeaderChoices.h"

#include "core/settings/IniHelper.h"

namespace {

const QString kSection = QStringLiteral("Main");
const QString kKeyRemember = QStringLiteral("RememberHeaderChoices");
const QString kKeyPayUnit = QStringLiteral("LastPayUnit");
const QString kKeyPayType = QStringLiteral("LastPayType");
const QString kKeyAccountant = QStringLiteral("LastAccountant");
const QString kKeyPayee = QStringLiteral("LastPayee");

bool remembering()
{
    return ReadIniBool(kSection, kKeyRemember, false);
}

HeaderChoices storedChoices()
{
    return {ReadIniString(kSection, kKeyPayUnit, QString()), ReadIniString(kSection, kKeyPayType, QString()),
            ReadIniString(kSection, kKeyAccountant, QString()),
            ReadIniString(kSection, kKeyPayee, QString())};
}

} // namespace

HeaderChoices OpeningHeaderChoices()
{
    return remembering() ? storedChoices() : HeaderChoices{};
}

bool KeepHeaderChoices(const HeaderChoices& choices)
{
    // Comparing with the stored values skips writing when nothing changed. The && chain stops at
    // the first failed write, so later keys keep their old values.
    if (!remembering() || storedChoices() == choices)
        return true;
    return WriteIniString(kSection, kKeyPayUnit, choices.payUnit) &&
           WriteIniString(kSection, kKeyPayType, choices.payType) &&
           WriteIniString(kSection, kKeyAccountant, choices.accountant) &&
           WriteIniString(kSection, kKeyPayee, choices.payee);
}
