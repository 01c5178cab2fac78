#pragma once

#include "core/masterdata/EntryOutcome.h"

#include <QString>

/// The buttons of a list editor as rules: the name is read as typed (blanks and control
/// characters around it removed) and must not be empty; a new name must not exist yet in any
/// letter case, while a rename to an existing name is accepted.
EntryOutcome AddListEntry(const QString& table, const QString& typedName);
EntryOutcome RenameListEntry(const QString& table, const QString& id, const QString& typedName);
EntryOutcome DeleteListEntry(const QString& table, const QString& id);
