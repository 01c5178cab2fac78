#pragma once

#include "tests/support/ScriptedDialogs.h"

#include <QString>
#include <QTemporaryDir>

/// A fresh program folder for one test: a temporary folder whose Data/ holds a new database,
/// the shipped Config.ini and templates, with scripted dialogs installed and the clock reset.
/// Everything is undone when it goes out of scope.
///
/// The database kind follows RECEIPTS_TEST_DATABASE: unset or "access" the local file, "postgresql"
/// a fresh database on the test program's throwaway server (tests/support/PgTestServer), with the
/// [Connection] and [postgresql] keys written into Config.ini. A test may also ask for a kind.
class TestEnvironment
{
public:
    enum class Kind
    {
        FromEnvironment,
        Local,
        Server
    };

    explicit TestEnvironment(Kind kind = Kind::FromEnvironment);
    ~TestEnvironment();
    TestEnvironment(const TestEnvironment&) = delete;
    TestEnvironment& operator=(const TestEnvironment&) = delete;

    /// Whether this environment's database is on the test server.
    bool usesServer() const { return !m_serverDatabase.isEmpty(); }
    /// The name of the server database ("" with the local file).
    QString serverDatabase() const { return m_serverDatabase; }
    /// The kind RECEIPTS_TEST_DATABASE asks for.
    static bool serverRequested();

    QString programFolder() const { return m_dir.path(); }
    QString dataFolder() const;
    /// The repository's Data/ folder with the shipped files.
    static QString shippedDataFolder();

    /// Runs SQL directly on the test database (setting up fixtures), failing the test on error.
    void exec(const QString& sql) const;
    /// Writes a row into the local file from a second connection that waits for no lock: empty
    /// when nothing holds the file, else the engine's message.
    static QString writeFromAnotherConnection();
    /// The first field of the first row, as text ("" when there is no row).
    QString scalar(const QString& sql) const;
    /// Every row, its fields joined by "|" and the rows by ",": numbers in their shortest form
    /// (2 and 2.5, never 2.0), so one expected text serves both kinds of database.
    QString rows(const QString& sql) const;
    /// Makes the database refuse, with `message`, every `event` ("insert", "delete") on `table`
    /// for which `condition` holds (on the row as new./old.; empty: always): a failing disk.
    void failWhen(const QString& table, const QString& event, const QString& condition,
                  const QString& message) const;

    ScriptedDialogs dialogs;

private:
    QTemporaryDir m_dir;
    QString m_serverDatabase;
};
