/*
 * Combo-box helpers: one fills a box from one column of a query, the other selects an entry by
 * exact text.
 */
#include "ui/common/ComboHelpers.h"

#include "core/common/AppError.h"
#include "core/common/Dialogs.h"
#include "core/storage/AdoHelper.h"

#include <QComboBox>
#include <QLineEdit>

int BindComboBox1(QComboBox* box, const Statement& sql, const QString& field, const QString& kind)
{
    try {
        ResultSet rs;
        GetQuery(rs, sql, kind);
        const int column = rs.fieldIndex(field);
        // A missing field counts as an error only when the result is open.
        if (rs.isOpen() && column < 0)
            throw AppError(QStringLiteral("数据集中没有字段“%1”。").arg(field));
        QStringList names;
        names.reserve(rs.recordCount());
        for (const QVariantList& row : rs.rows())
            names.append(ResultSet::textOf(row.at(column), field));
        box->clear();
        box->addItems(names);
        // With no rows, no entry is selected, instead of index 0 pointing at nothing.
        box->setCurrentIndex(names.isEmpty() ? -1 : 0);
        return int(names.size());
    } catch (const AppError& e) {
        ErrorReport(QStringLiteral("BindComboBox1"), e.className(), e.message());
        return 0;
    }
}

void SetComboBoxItemIndex(QComboBox* box, const QString& text)
{
    // Cleared first so that, when no item matches, the earlier selection does not stay.
    box->setCurrentIndex(-1);
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i) == text) {
            box->setCurrentIndex(i);
            return;
        }
    }
    if (box->isEditable())
        box->setEditText(text);
}
