#pragma once

#include <QString>

/// The program's own files, which no document or export may be written over: the database and
/// its journals, the settings file, the templates, the signing keys and certificates of the data
/// folder, database backups wherever they are, and the program itself. Every path that writes a
/// file the operator named (a PDF, an export, the change log's export) asks here first, so a slip
/// in a save dialog or on the command line can never turn the live database into a PDF.
class OwnFiles
{
public:
    /// The data folder in use; AppPaths tells it whenever it changes.
    static void setDataFolder(const QString& folder);
    /// Why `target` may not be written, as a Chinese sentence naming the file and what it is;
    /// empty when it may. Links and ".." are followed to the file they reach.
    static QString problemFor(const QString& target);
};
