/*
 * Derives an input's accessible name from its label text and sets that name on the widget and,
 * when the widget is a combo box with a line edit, on that line edit too.
 */
#include "ui/common/InputNames.h"

#include <QComboBox>
#include <QLineEdit>

QString AccessibleNameOf(const QString& labelText)
{
    QString name = labelText;
    // Only one trailing colon is dropped: "名称::" gives "名称:". A label without a colon comes back
    // unchanged.
    if (name.endsWith(QLatin1Char(':')) || name.endsWith(QChar(0xFF1A))) // ASCII or full-width colon
        name.chop(1);
    return name;
}

void SetAccessibleName(QWidget* input, const QString& name)
{
    input->setAccessibleName(name);
    // A non-editable box has no line edit, so only the box itself is named.
    if (auto* box = qobject_cast<QComboBox*>(input); box && box->lineEdit())
        box->lineEdit()->setAccessibleName(name);
}
