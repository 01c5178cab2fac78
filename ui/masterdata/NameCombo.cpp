#include "ui/masterdata/NameCombo.h"

#include "ui/common/ComboHelpers.h"

void FillNameCombo(const QString& table, QComboBox* box)
{
    BindComboBox1(box, Statement{QStringLiteral(" select * "), QStringLiteral(" from ") + table},
                  QStringLiteral("Name"));
}
