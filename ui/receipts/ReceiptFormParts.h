#pragma once

#include <QStyle>

class QComboBox;
class QGroupBox;
class QLabel;
class QString;
class QToolButton;
class QWidget;

/// Small builders shared by the two areas of the receipt window.
namespace ReceiptFormParts {

/// A label for the control, which also takes the label's text as its accessible name.
QLabel* label(const QString& text, QWidget* buddy);
/// A drop-down box of names; an editable one accepts typing without adding entries.
QComboBox* nameBox(const QString& objectName, bool editable);
QToolButton* pictureButton(const QString& objectName, const QString& hint, QStyle::StandardPixmap icon,
                           QWidget* owner);
/// The inside of a group box, with the box's bold bracketed title laid out by a style sheet.
QWidget* groupInside(QGroupBox* box);

} // namespace ReceiptFormParts
