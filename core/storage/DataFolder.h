#pragma once

#include "core/settings/AppPaths.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

/// The run-time data folder: the database, the settings file and the templates. Portable, it is
/// Data/ beside the program; installed, the desktop's per-user data folder, made on the first start
/// from the defaults shipped under <prefix>/share/receipts.
class DataFolder
{
public:
    /// The environment variable that names a data folder, as --data-folder does.
    static constexpr const char* kEnvironmentVariable = "RECEIPTS_DATA_FOLDER";

    struct Choice
    {
        QString folder;
        AppPaths::DataFolderKind kind = AppPaths::DataFolderKind::Portable;
    };

    /// Which data folder a start uses: the one asked for on the command line, else the one the
    /// environment names, else a writable Data/ beside the program, else `userFolder`.
    static Choice choose(const QString& programFolder, const QString& requested,
                         const QString& fromEnvironment, const QString& userFolder);

    /// The desktop's per-user data folder: <generic data location>/receipts/Data, which is
    /// QStandardPaths::AppDataLocation of a program named "receipts" (~/.local/share/receipts/Data).
    static QString userFolder();
    /// The defaults shipped with the program: <program folder>/../share/receipts, so an unpacked
    /// package finds its own (/usr/bin/receipts reads /usr/share/receipts).
    static QString shippedFolder(const QString& programFolder);

    /// The folder of the running program, as QCoreApplication::applicationDirPath() answers it,
    /// also before an application object exists.
    static QString programFolder();

    /// The folder named by --data-folder for this run; empty when none was named.
    static void setRequested(const QString& folder);

    /// Chooses the data folder for a program started from `programFolder` (choose() with the
    /// requested folder, the environment and userFolder()), makes a chosen or per-user folder
    /// ready and points AppPaths at it. A per-user folder is made whole on the first start, under
    /// a passing name renamed into place. A chosen folder must exist; when it is empty it is
    /// filled. The portable folder is used as it is. Throws AppError naming the folder.
    static Choice use(const QString& programFolder);

    /// Makes `dataFolder` ready from `shippedDataFolder`: an empty or missing folder gets the
    /// database, Config.ini and the templates; a folder in use only gets Config.ini and shipped
    /// templates it lacks. Never overwrites anything, so a changed template stays the user's.
    /// Throws AppError naming the file that could not be made.
    static void fill(const QString& dataFolder, const QString& shippedDataFolder);

    /// Creates a new database with the twelve tables and the delivered rows.
    /// Refuses (throws DatabaseError) when a file is already there: a database is never replaced.
    static void createDatabase(const QString& path);

    /// Creates the tables, the delivered rows and the shared numbering in an empty server database
    /// from Data/schema-postgresql.sql, in one transaction. Throws DatabaseError.
    static void createServerSchema(const QSqlDatabase& db);

    /// Makes `programFolder`/Data ready: creates what is missing (database, Template/, Config.ini)
    /// and copies the shipped templates that are not there yet. Never overwrites anything.
    /// Throws AppError naming the file that could not be made.
    static void prepare(const QString& programFolder, const QString& shippedDataFolder);

    /// The shipped schema of a database kind with its delivered rows, as a script to load:
    /// "postgresql" (the server kind) or "sqlite" (the local file). Empty for another name.
    static QString schemaScript(const QString& kind);

    /// The twelve table names.
    static const QStringList& tableNames();
    /// The columns each of the twelve tables must have, as the shipped schema defines them.
    static const QHash<QString, QStringList>& expectedColumns();
};
