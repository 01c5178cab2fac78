/*
 * Binds the box to the table's name choices, with the Name column as its text.
 */
#include "ui/masterdata/NameCombo.h"

#include "core/masterdata/NameLists.h"
#include "ui/common/ComboHelpers.h"

void FillNameCombo(const QString& table, QComboBox* box)
{
    BindComboBox1(box, NameChoicesStatement(table), QStringLiteral("Name"));
}
