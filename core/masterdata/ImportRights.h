#pragma once

#include <QString>
#include <functional>

/// Who may import master data: importing changes stored data and is for administrators; exporting
/// is open to everyone. The signed-in user lives with the users, which come after the master data,
/// so the program's start installs the question and the refusal; until then nobody may import.
class ImportRights
{
public:
    using Check = std::function<bool()>;
    using Refusal = std::function<void()>;

    static void install(Check mayImport, Refusal refuse);
    static bool mayImport();
    /// Tells the operator that importing is not his to do (the program's rights tip).
    static void refuse();
    /// The text of an import refused for want of rights.
    static QString refusalText();
};
