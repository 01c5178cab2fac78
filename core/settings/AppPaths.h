#pragma once

#include <QString>

/// Where the program keeps its files. The program's folder is injected once at start:
/// main() passes the executable's folder, tests a temporary folder with a fresh Data/.
class AppPaths
{
public:
    static void setProgramFolder(const QString& folder);
    static QString programFolder();

    static QString dataFolder();                              ///< <program>/Data
    static QString databasePath();                            ///< <program>/Data/Data.mdb
    static QString configPath();                              ///< <program>/Data/Config.ini
    static QString templateFolder();                          ///< <program>/Data/Template
    static QString templateFile(const QString& templateName); ///< <program>/Data/Template/<name>.fr3
    /// The folder a save dialog proposes: the user's documents folder when it exists, else the
    /// home folder, so the dialog never opens on a folder that is not there.
    static QString saveFolder();
};
