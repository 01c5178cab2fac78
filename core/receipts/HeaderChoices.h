#pragma once

#include <QString>

/// The paying unit, payment method, accountant and payee of the last stored receipt.
///
/// With the setting RememberHeaderChoices on, the receipt window opens with them, so an office
/// that writes most receipts for one payer picks it once. Off (the default), the boxes open
/// empty: a name nobody picked is never stored on a receipt. The remark is never carried over,
/// as it is not between two receipts of one sitting either.
struct HeaderChoices
{
    QString payUnit;
    QString payType;
    QString accountant;
    QString payee;

    bool operator==(const HeaderChoices&) const = default;
};

/// What the header boxes open with: empty unless the setting is on.
HeaderChoices OpeningHeaderChoices();

/// Keeps the choices of a receipt just stored when the setting is on; writes nothing when it is
/// off or nothing changed. False when the settings file could not be written (the reason is in
/// LastIniWriteError()).
bool KeepHeaderChoices(const HeaderChoices& choices);
