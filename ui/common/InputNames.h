#pragma once

#include <QString>

/// The accessible name of an input: the text of its label without the trailing colon
/// ("名称:" gives "名称"), so screen readers and desktop automation find it by its label.
QString AccessibleNameOf(const QString& labelText);

class QWidget;

/// Gives the input its accessible name; an editable drop-down box's own text box gets it too,
/// so a screen reader names whichever of the two has the cursor.
void SetAccessibleName(QWidget* input, const QString& name);
