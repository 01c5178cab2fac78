#pragma once

#include <QString>

class QComboBox;

/// Fills the box with the names of a name-list table (in the order the database returns them)
/// and selects the first entry, so the box shows the first name whenever the table has one.
void FillNameCombo(const QString& table, QComboBox* box);
