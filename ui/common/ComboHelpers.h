#pragma once

#include "core/storage/Statement.h"

#include <QString>

class QComboBox;

/// Fills the box with the named field of every row (in one pass) and selects the first entry.
/// Returns the number of rows; on failure shows the report and returns 0.
int BindComboBox1(QComboBox* box, const Statement& sql, const QString& field,
                  const QString& kind = QStringLiteral("access"));

/// Selects the first entry equal to `text` (letter case counts); when none is equal, no entry
/// stays selected and the box's edit text shows `text`.
void SetComboBoxItemIndex(QComboBox* box, const QString& text);
