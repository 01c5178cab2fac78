#pragma once

class QComboBox;

/// Fills the box with the user names of the active accounts (entries and text cleared first)
/// and chooses the first one, if any.
void FillUserNameCombo(QComboBox* box);
