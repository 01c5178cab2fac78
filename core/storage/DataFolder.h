#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

/// The run-time folder Data/ beside the program: the database, the settings file and the templates.
class DataFolder
{
public:
    /// Creates a new database with the twelve tables and the delivered rows.
    /// Refuses (throws DatabaseError) when a file is already there: a database is never replaced.
    static void createDatabase(const QString& path);

    /// Creates the tables, the delivered rows and the shared numbering in an empty server database
    /// from Data/schema-postgresql.sql, in one transaction. Throws DatabaseError.
    static void createServerSchema(const QSqlDatabase& db);

    /// Makes `programFolder`/Data ready: creates what is missing (database, Template/, Config.ini)
    /// and copies the shipped templates that are not there yet. Never overwrites anything.
    static void prepare(const QString& programFolder, const QString& shippedDataFolder);

    /// The twelve table names.
    static const QStringList& tableNames();
    /// The columns each of the twelve tables must have, as the shipped schema defines them.
    static const QHash<QString, QStringList>& expectedColumns();
};
