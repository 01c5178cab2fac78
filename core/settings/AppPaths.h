#pragma once

#include <QString>

/// Where the program keeps its files. The data folder is set once at start: main() chooses it
/// (DataFolder::use), tests and the benchmark pass a temporary program folder with a fresh Data/.
class AppPaths
{
public:
    /// How the data folder in use was found.
    enum class DataFolderKind
    {
        Portable, ///< Data/ beside the executable
        User,     ///< the desktop's per-user data folder
        Chosen,   ///< named by --data-folder or RECEIPTS_DATA_FOLDER
    };

    /// Uses <folder>/Data, the portable layout.
    static void setProgramFolder(const QString& folder);
    static QString programFolder();
    /// Uses `folder` itself as the data folder; the program folder stays as it was.
    static void setDataFolder(const QString& folder, DataFolderKind kind);
    static DataFolderKind dataFolderKind();

    static QString dataFolder();                              ///< <program>/Data unless set
    static QString databasePath();                            ///< <data>/Data.mdb
    static QString configPath();                              ///< <data>/Config.ini
    static QString templateFolder();                          ///< <data>/Template
    static QString templateFile(const QString& templateName); ///< <data>/Template/<name>.fr3

    /// A path as messages show it (native separators).
    static QString shown(const QString& path);
    /// The folder a save dialog proposes: the user's documents folder when it exists, else the
    /// home folder, so the dialog never opens on a folder that is not there.
    static QString saveFolder();
};
