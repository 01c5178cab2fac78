#pragma once

#include <QString>

/// What an import does with one row of the file, as its preview shows it.
enum class ImportOutcome
{
    New,     ///< added
    Same,    ///< already stored as it is: skipped
    Changed, ///< changes a stored entry: updated when the operator asks for updates, else skipped
    Refused  ///< not imported, for the reason shown
};

/// The word the preview shows for an outcome.
QString ImportOutcomeText(ImportOutcome outcome);
