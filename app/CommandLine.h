#pragma once

#include <QString>
#include <vector>

/// The program's own options, read before any mode starts: --help, --version and
/// --data-folder DIR (valid with every mode). What is left goes on to the modes in main().
class CommandLine
{
public:
    /// Reads argv; the returned arguments() no longer hold --data-folder and its value.
    static CommandLine read(int argc, char** argv);

    /// Why the arguments cannot be used, empty when they can.
    const QString& fault() const { return m_fault; }
    bool wantsHelp() const { return m_help; }
    bool wantsVersion() const { return m_version; }
    /// The folder named by --data-folder, empty when none was named.
    const QString& dataFolder() const { return m_dataFolder; }

    /// argc and argv without --data-folder, for the modes and the application object.
    int& argc() { return m_argc; }
    char** argv() { return m_argv.data(); }

    /// The text of --help: every mode with its exit codes.
    static QString helpText();
    /// The text of --version.
    static QString versionText();
    /// What an argument no mode understood gets, before exit code 2.
    static QString unknownArgumentText(const QString& argument);

private:
    QString m_fault;
    bool m_help = false;
    bool m_version = false;
    QString m_dataFolder;
    int m_argc = 0;
    std::vector<char*> m_argv;
};
