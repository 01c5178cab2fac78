/*
 * Refills a name box with the active accounts' user names and picks the first, if any.
 */
#include "ui/users/UserNameCombo.h"

#include "core/users/UserAccounts.h"

#include <QComboBox>

void FillUserNameCombo(QComboBox* box)
{
    const QStringList names = ActiveUserNames();
    box->clear();
    box->clearEditText();
    box->addItems(names);
    if (box->count() > 0)
        box->setCurrentIndex(0);
}
