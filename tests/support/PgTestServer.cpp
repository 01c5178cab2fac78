/*
 * Runs one disposable PostgreSQL cluster per test program. The constructor finds the server
 * programs, stops servers left by dead earlier runs, and makes a /tmp folder stamped with this
 * process id. It then runs initdb, starts the server on a socket inside that folder, registers the
 * shutdown for program exit, and builds a template database holding the schema and helper
 * functions. Each later database is a copy of that template, and all SQL goes through exec, which
 * opens a short-lived superuser connection and turns any failure into std::runtime_error.
 * m_running keeps start and stop balanced, and clearing m_folder makes a repeated shutDown do
 * nothing.
 */
#include "tests/support/PgTestServer.h"

#include "core/storage/DataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <pwd.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The database that createDatabase copies; makeTemplate creates it in the constructor, so it
// exists before any copy is asked for.
constexpr const char* kTemplate = "receipts_template";

bool runningAsRoot()
{
    // The effective user id decides whether runTool goes through runuser and whether initCluster
    // hands the folder to the postgres user.
    return ::geteuid() == 0;
}

/// The newest installed server version's programs, or the folder RECEIPTS_PG_BIN names.
QString findBinaries()
{
    const QString named = qEnvironmentVariable("RECEIPTS_PG_BIN");
    if (!named.isEmpty())
        return named;
    const QDir root(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Sorted as numbers, newest first, so "16" comes before "15" and "9". A name that is not a
    // number reads as 0 and sorts last.
    std::sort(versions.begin(), versions.end(),
              [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    for (const QString& v : versions) {
        const QString bin = root.filePath(v + QStringLiteral("/bin"));
        if (QFileInfo(bin + QStringLiteral("/initdb")).isExecutable())
            return bin;
    }
    // Returned even if it does not exist; the constructor's check then fails with a message naming
    // this folder.
    return QStringLiteral("/usr/lib/postgresql/15/bin");
}

[[noreturn]] void fail(const QString& text)
{
    // Every failure here becomes an exception. If one escapes the constructor, the static in
    // instance() is left unbuilt, and the next call tries construction again.
    throw std::runtime_error(text.toStdString());
}

/// Connects as the superuser to `database`, runs `work` and disconnects.
template <typename Work> void withConnection(const QString& folder, const QString& database, Work work)
{
    const QString name = QStringLiteral("pg-test-admin");
    QString problem;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        // A host that is a folder path makes libpq connect over the Unix socket in that folder.
        db.setHostName(folder);
        db.setPort(5432);
        db.setDatabaseName(database);
        db.setUserName(PgTestServer::superUser());
        if (!db.open())
            problem = QStringLiteral("cannot connect to the test server: ") + db.lastError().text();
        else
            problem = work(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    // Work returns empty text on success. Any problem is thrown only after the connection has been
    // closed and removed.
    if (!problem.isEmpty())
        fail(problem);
}

void shutDownAtExit()
{
    PgTestServer::instance().shutDown();
}

} // namespace

PgTestServer& PgTestServer::instance()
{
    // Built on the first call only; every later call returns the same server.
    static PgTestServer server;
    return server;
}

PgTestServer::PgTestServer() : m_bin(findBinaries())
{
    if (!QFileInfo(m_bin + QStringLiteral("/initdb")).isExecutable() ||
        !QFileInfo(m_bin + QStringLiteral("/pg_ctl")).isExecutable())
        fail(QStringLiteral("PostgreSQL server programs (initdb, pg_ctl) not found in %1: run "
                            "scripts/install-deps.sh, or name their folder in RECEIPTS_PG_BIN.")
                 .arg(m_bin));
    stopLeftovers();
    QTemporaryDir dir(QStringLiteral("/tmp/receipts-pg-XXXXXX")); // short: a socket path has a limit
    if (!dir.isValid())
        fail(QStringLiteral("cannot create a temporary folder for the test server"));
    dir.setAutoRemove(false);
    // Auto-removal is off so the folder outlives `dir`; shutDown removes it.
    m_folder = dir.path();
    // The pid lets a later run's stopLeftovers tell whether this folder's owner is still alive.
    QFile owner(m_folder + QStringLiteral("/owner.pid"));
    if (!owner.open(QIODevice::WriteOnly) || owner.write(QByteArray::number(qint64(::getpid()))) <= 0 ||
        !owner.flush())
        fail(QStringLiteral("cannot write %1").arg(owner.fileName()));
    owner.close();
    initCluster();
    start();
    qAddPostRoutine(shutDownAtExit); // while the application object is still there
    // Runs after the exit routine is registered, so a failing template step still leaves the
    // started server to be stopped at exit.
    makeTemplate();
}

PgTestServer::~PgTestServer()
{
    // After the exit routine has already run, m_folder is empty and this does nothing.
    shutDown();
}

void PgTestServer::shutDown()
{
    if (m_folder.isEmpty())
        return;
    stop();
    QDir(m_folder).removeRecursively();
    m_folder.clear();
}

void PgTestServer::stopLeftovers() const
{
    const QDir tmp(QStringLiteral("/tmp"));
    for (const QString& name : tmp.entryList({QStringLiteral("receipts-pg-*")}, QDir::Dirs)) {
        const QString folder = tmp.filePath(name);
        QFile owner(folder + QStringLiteral("/owner.pid"));
        if (!owner.open(QIODevice::ReadOnly))
            continue; // another version's, or being made right now
        bool ok = false;
        const qint64 pid = owner.readAll().trimmed().toLongLong(&ok);
        // Signal 0 only probes for the process. Only ESRCH proves it gone, so a process owned by
        // another user (EPERM) also counts as alive. An unreadable or non-positive pid is skipped.
        if (!ok || pid <= 0 || ::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue; // its test is still running
        try {
            runTool(QStringLiteral("pg_ctl"),
                    {QStringLiteral("-D"), folder + QStringLiteral("/data"), QStringLiteral("-m"),
                     QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")});
        } catch (const std::exception&) {
            // a server that was not running any more is fine too
        }
        QDir(folder).removeRecursively();
    }
}

void PgTestServer::runTool(const QString& tool, const QStringList& arguments) const
{
    QProcess process;
    // Standard output and standard error are merged, so a failure message carries everything the
    // tool printed.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(m_folder);
    const QString program = m_bin + QLatin1Char('/') + tool;
    if (runningAsRoot())
        process.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("postgres"),
                                                             QStringLiteral("--"), program} +
                                                     arguments);
    else
        process.start(program, arguments);
    // Waits at most two minutes. A timeout, a crash or a nonzero exit code all throw with the
    // tool's output.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        fail(QStringLiteral("%1 failed: %2").arg(tool, QString::fromLocal8Bit(process.readAll())));
}

void PgTestServer::initCluster()
{
    if (runningAsRoot()) {
        const passwd* user = ::getpwnam("postgres");
        if (!user)
            fail(QStringLiteral("the tests run as root, and initdb refuses root, but there is no user "
                                "'postgres' to run it: install the postgresql package."));
        // The server runs as postgres and must be able to write inside the folder that root
        // created.
        if (::chown(QFile::encodeName(m_folder).constData(), user->pw_uid, user->pw_gid) != 0)
            fail(QStringLiteral("cannot give %1 to the postgres user").arg(m_folder));
    }
    ::chmod(QFile::encodeName(m_folder).constData(), 0700);
    // Local connections are trusted at first; pg_hba.conf is rewritten right after.
    runTool(QStringLiteral("initdb"),
            {QStringLiteral("-D"), m_folder + QStringLiteral("/data"), QStringLiteral("-U"), superUser(),
             QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8"),
             QStringLiteral("--no-sync"), QStringLiteral("--auth-local=trust")});
    // The superuser signs in freely; every other role must give its password.
    QFile hba(m_folder + QStringLiteral("/data/pg_hba.conf"));
    if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(QStringLiteral("cannot write pg_hba.conf"));
    // Lines are matched in order, so the postgres trust line must come before the catch-all line
    // that demands a password.
    hba.write("local all postgres trust\nlocal all all scram-sha-256\n");
}

void PgTestServer::start()
{
    // Repeated start calls are ignored while the server runs.
    if (m_running)
        return;
    // Only the socket in our folder. No fsync (the machine does not crash in a test), but every
    // commit is written before it is answered: tests stop the server at once and expect what was
    // committed to be there when it is back.
    runTool(QStringLiteral("pg_ctl"),
            {QStringLiteral("-D"), m_folder + QStringLiteral("/data"), QStringLiteral("-l"),
             m_folder + QStringLiteral("/server.log"), QStringLiteral("-w"), QStringLiteral("-o"),
             QStringLiteral("-k %1 -c listen_addresses= -p 5432 -c fsync=off "
                            "-c full_page_writes=off -c max_connections=60")
                 .arg(m_folder),
             QStringLiteral("start")});
    // Set only after pg_ctl succeeded, because runTool throws otherwise.
    m_running = true;
}

void PgTestServer::stop()
{
    if (!m_running)
        return;
    // Cleared before trying, so a failed stop is not retried. Failure only warns, because this
    // runs from the destructor and the exit routine.
    m_running = false;
    try {
        runTool(QStringLiteral("pg_ctl"),
                {QStringLiteral("-D"), m_folder + QStringLiteral("/data"), QStringLiteral("-m"),
                 QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")});
    } catch (const std::exception& e) {
        qWarning("%s", e.what());
    }
}

void PgTestServer::makeTemplate()
{
    // Created from the "postgres" database, since the template cannot exist before this statement.
    exec(QStringLiteral("postgres"), {QStringLiteral("create database %1").arg(QLatin1String(kTemplate))});
    // The tests' own fixture statements use a few functions of the local engine; the program's
    // statements do not. Given here so one fixture text serves both kinds.
    exec(QLatin1String(kTemplate),
         {QStringLiteral("create function test_concat(acc text, v text, sep text) returns text language sql "
                         "immutable as $$ select case when v is null then acc when acc is null then v "
                         "else acc || sep || v end $$"),
          QStringLiteral("create function test_concat(acc text, v text) returns text language sql immutable "
                         "as $$ select test_concat(acc, v, ',') $$"),
          QStringLiteral("create aggregate group_concat(text) (sfunc = test_concat, stype = text)"),
          QStringLiteral("create aggregate group_concat(text, text) (sfunc = test_concat, stype = text)"),
          QStringLiteral("create function ifnull(a text, b text) returns text language sql immutable "
                         "as $$ select coalesce(a, b) $$")});
    withConnection(m_folder, QLatin1String(kTemplate), [](QSqlDatabase& db) -> QString {
        try {
            // An exception is turned into problem text, so withConnection still closes the
            // connection before it throws.
            DataFolder::createServerSchema(db);
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    });
}

QString PgTestServer::createDatabase()
{
    // Pre-increment makes the names receipts_1, receipts_2 and so on, each unique within this
    // process.
    const QString name = QStringLiteral("receipts_%1").arg(++m_databases);
    exec(QStringLiteral("postgres"),
         {QStringLiteral("create database %1 template %2").arg(name, QLatin1String(kTemplate))});
    return name;
}

QString PgTestServer::createEmptyDatabase()
{
    const QString name = QStringLiteral("receipts_%1").arg(++m_databases);
    exec(QStringLiteral("postgres"), {QStringLiteral("create database %1").arg(name)});
    return name;
}

void PgTestServer::createRole(const QString& name, const QString& password)
{
    // Names and passwords of the tests are plain letters and digits; written as literals
    // because role statements take no bound values.
    exec(QStringLiteral("postgres"),
         {QStringLiteral("create role %1 login password '%2'")
              .arg(name, QString(password).replace(QLatin1Char('\''), QStringLiteral("''")))});
}

void PgTestServer::exec(const QString& database, const QStringList& statements)
{
    withConnection(m_folder, database, [&](QSqlDatabase& db) -> QString {
        // Statements run in order and stop at the first failure. Statements before it are not
        // undone here.
        for (const QString& statement : statements) {
            QSqlQuery q(db);
            if (!q.exec(statement))
                return statement + QStringLiteral(": ") + q.lastError().text();
        }
        return {};
    });
}
