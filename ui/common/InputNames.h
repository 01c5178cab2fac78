#pragma once

#include <QString>

/// The accessible name of an input: the text of its label without the trailing colon
/// ("名称:" gives "名称"), so screen readers and desktop automation find it by its label.
QString AccessibleNameOf(const QString& labelText);
