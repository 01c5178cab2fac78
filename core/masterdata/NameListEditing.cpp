/*
 * Turns the list editor's add, rename and delete actions into EntryOutcome values. Each action
 * trims the typed name, checks it, calls the name-list storage, and maps success or failure to the
 * shared editor messages.
 */
#include "core/masterdata/NameListEditing.h"

#include "core/common/TextRules.h"
#include "core/masterdata/EditorMessages.h"
#include "core/masterdata/NameLists.h"

namespace {

EntryOutcome nameMissing()
{
    // The third field names the name input as the one to correct.
    return {false, EditorMessages::nameMissing(), EntryOutcome::Input::Name};
}

} // namespace

EntryOutcome AddListEntry(const QString& table, const QString& typedName)
{
    const QString name = TrimBlanks(typedName);
    if (name.isEmpty())
        return nameMissing();
    // Only adding checks for an existing name. Renaming skips this check, so a rename may give a
    // row the same name as another row.
    if (NameExists(table, name))
        return {false, EditorMessages::nameExists(name)};
    if (!InsertName(table, name))
        return {false, EditorMessages::addFailed()};
    return {true, EditorMessages::added()};
}

EntryOutcome RenameListEntry(const QString& table, const QString& id, const QString& typedName)
{
    const QString name = TrimBlanks(typedName);
    if (name.isEmpty())
        return nameMissing();
    if (!UpdateName(table, id, name))
        return {false, EditorMessages::updateFailed()};
    return {true, EditorMessages::updated()};
}

EntryOutcome DeleteListEntry(const QString& table, const QString& id)
{
    if (!DeleteName(table, id))
        return {false, EditorMessages::deleteFailed()};
    return {true, EditorMessages::deleted()};
}
