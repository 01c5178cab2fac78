/*
 * Helpers that build the small widgets of the receipt forms: labels tied to their input, name
 * combo boxes, icon tool buttons, and a styled group box with a plain inner widget. Each helper
 * returns a widget without a parent, which the caller places in its own layout.
 */
#include "ui/receipts/ReceiptFormParts.h"

#include "ui/common/InputNames.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace ReceiptFormParts {

QLabel* label(const QString& text, QWidget* buddy)
{
    auto* l = new QLabel(text);
    l->setBuddy(buddy);
    // The accessible name goes on the input, not the label, and is derived from the label text.
    SetAccessibleName(buddy, AccessibleNameOf(text));
    return l;
}

QComboBox* nameBox(const QString& objectName, bool editable)
{
    auto* box = new QComboBox;
    box->setObjectName(objectName);
    box->setEditable(editable);
    // With NoInsert, text typed into the box is not added to its item list on Enter.
    if (editable)
        box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumWidth(110);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return box;
}

QToolButton* pictureButton(const QString& objectName, const QString& hint, QStyle::StandardPixmap icon,
                           QWidget* owner)
{
    auto* b = new QToolButton;
    b->setObjectName(objectName);
    b->setToolTip(hint);
    b->setAccessibleName(hint);
    // The icon comes from the owner's style.
    b->setIcon(owner->style()->standardIcon(icon));
    b->setAutoRaise(true);
    return b;
}

QWidget* groupInside(QGroupBox* box)
{
    // The style's own title cuts off a closing full-width bracket; the inside keeps the plain font.
    const QFont plain = box->font();
    box->setStyleSheet(
        QStringLiteral("QGroupBox { font-weight: bold; margin-top: 1.2em; border: 1px solid palette(mid); "
                       "border-radius: 3px; } "
                       "QGroupBox::title { subcontrol-origin: margin; left: 6px; padding: 0 4px; }"));
    auto* inside = new QWidget;
    inside->setFont(plain);
    // The box now has its layout, so callers add contents to the returned widget, not to the box.
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(inside);
    return inside;
}

} // namespace ReceiptFormParts
