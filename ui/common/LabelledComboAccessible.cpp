/*
 * Supplies the accessibility interface for combo boxes. The factory wraps any QComboBox object and
 * returns nullptr for every other object. The interface answers the current entry as the Value
 * text and leaves every other text, Name included, to QAccessibleWidget. It lists a show-menu
 * action ahead of the inherited actions, and that action opens the box's popup.
 */
#include "ui/common/LabelledComboAccessible.h"

#include <QComboBox>

LabelledComboAccessible::LabelledComboAccessible(QComboBox* box)
    : QAccessibleWidget(box, QAccessible::ComboBox)
{
}

QAccessibleInterface* LabelledComboAccessible::factory(const QString&, QObject* object)
{
    if (auto* box = qobject_cast<QComboBox*>(object))
        return new LabelledComboAccessible(box);
    return nullptr;
}

QComboBox* LabelledComboAccessible::box() const
{
    // The static_cast holds because the constructor only ever receives a QComboBox.
    return static_cast<QComboBox*>(widget());
}

QString LabelledComboAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value)
        return box()->currentText();
    return QAccessibleWidget::text(t); // Name: the accessible name, else the buddy label's text
}

QStringList LabelledComboAccessible::actionNames() const
{
    return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
}

void LabelledComboAccessible::doAction(const QString& actionName)
{
    // Only the show-menu action is handled here; every other action name goes to the base class.
    if (actionName == showMenuAction())
        box()->showPopup();
    else
        QAccessibleWidget::doAction(actionName);
}
