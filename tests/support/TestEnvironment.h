#pragma once

#include "tests/support/ScriptedDialogs.h"

#include <QString>
#include <QTemporaryDir>

/// A fresh program folder for one test: a temporary folder whose Data/ holds a new database,
/// the shipped Config.ini and templates, with scripted dialogs installed and the clock reset.
/// Everything is undone when it goes out of scope.
class TestEnvironment
{
public:
    TestEnvironment();
    ~TestEnvironment();
    TestEnvironment(const TestEnvironment&) = delete;
    TestEnvironment& operator=(const TestEnvironment&) = delete;

    QString programFolder() const { return m_dir.path(); }
    QString dataFolder() const;
    /// The repository's Data/ folder with the shipped files.
    static QString shippedDataFolder();

    /// Runs SQL directly on the test database (setting up fixtures), failing the test on error.
    void exec(const QString& sql) const;
    /// The first field of the first row, as text ("" when there is no row).
    QString scalar(const QString& sql) const;

    ScriptedDialogs dialogs;

private:
    QTemporaryDir m_dir;
};
