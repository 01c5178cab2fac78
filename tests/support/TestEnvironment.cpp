/*
 * Builds and tears down the per-test program folder and database, and gives tests direct SQL
 * access to it. The constructor points the app paths at a temporary folder, prepares Data/ from
 * the shipped files, can create a server database and write its keys into the ini file, and then
 * installs the scripted dialogs. exec, scalar and rows all run on Database::connection(), so they
 * see what the code under test sees.
 */
#include "tests/support/TestEnvironment.h"

#include "core/common/Clock.h"
#include "core/settings/AppPaths.h"
#include "core/settings/IniHelper.h"
#include "core/storage/DataFolder.h"
#include "core/storage/Database.h"
#include "core/storage/DatabaseKind.h"
#include "core/storage/ServerSettings.h"
#include "core/users/Session.h"
#include "tests/support/PgTestServer.h"
#include "tests/support/WarningPolicy.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

bool TestEnvironment::serverRequested()
{
    return qEnvironmentVariable("RECEIPTS_TEST_DATABASE").compare(kServerKindName, Qt::CaseInsensitive) == 0;
}

TestEnvironment::TestEnvironment(Kind kind)
{
    // Called before any set-up, so a warning raised while the folder and database are prepared
    // already fails the current test function.
    WarningPolicy::failOnUnexpected();
    Database::closeAll();
    AppPaths::setProgramFolder(m_dir.path());
    DataFolder::prepare(m_dir.path(), shippedDataFolder());
    // Kind::Local never uses the server; FromEnvironment uses it only when RECEIPTS_TEST_DATABASE
    // names the server kind, in any letter case.
    if (kind == Kind::Server || (kind == Kind::FromEnvironment && serverRequested())) {
        try {
            PgTestServer& server = PgTestServer::instance();
            m_serverDatabase = server.createDatabase();
            WriteIniString(kConnectionSection, kConnectionKindKey, kServerKindName);
            // The socket folder and the port are joined by a colon: folder /tmp/pg with port 5433
            // gives /tmp/pg:5433.
            WriteIniString(kServerSection, QStringLiteral("DataSource"),
                           server.socketFolder() + QStringLiteral(":%1").arg(server.port()));
            WriteIniString(kServerSection, QStringLiteral("Database"), m_serverDatabase);
            WriteIniString(kServerSection, QStringLiteral("UserID"), PgTestServer::superUser());
            WriteIniString(kServerSection, QStringLiteral("Password"), QString());
        } catch (const std::exception& e) {
            // qFatal ends the whole test program, not only this test.
            qFatal("The test server cannot be used: %s", e.what());
        }
    }
    Dialogs::install(&dialogs);
    Clock::reset();
    // Dialogs, clock and user are reset here and again in the destructor, so none of them carries
    // over from one test to the next.
    SetCurrentUser(QString(), QString(), QString());
}

TestEnvironment::~TestEnvironment()
{
    // Runs before the QTemporaryDir member is destroyed and removes the folder, so connections are
    // closed first.
    Database::closeAll();
    Dialogs::install(nullptr);
    Clock::reset();
    SetCurrentUser(QString(), QString(), QString());
}

QString TestEnvironment::dataFolder() const
{
    return m_dir.path() + QStringLiteral("/Data");
}

QString TestEnvironment::shippedDataFolder()
{
    const QByteArray source = qgetenv("RECEIPTS_SOURCE_DIR");
    return (source.isEmpty() ? QStringLiteral(RECEIPTS_SOURCE_DIR_DEFAULT) : QString::fromLocal8Bit(source)) +
           QStringLiteral("/Data");
}

void TestEnvironment::exec(const QString& sql) const
{
    QSqlQuery q(Database::connection());
    if (!q.exec(sql))
        QFAIL(qPrintable(QStringLiteral("SQL failed: %1: %2").arg(sql, q.lastError().text())));
}

QString TestEnvironment::scalar(const QString& sql) const
{
    QSqlQuery q(Database::connection());
    if (!q.exec(sql)) {
        qWarning("SQL failed: %s", qPrintable(q.lastError().text()));
        // On error this returns an empty string and warns; WarningPolicy then fails the test
        // unless the test ignores that message.
        return {};
    }
    return q.next() ? q.value(0).toString() : QString();
}

QString TestEnvironment::rows(const QString& sql) const
{
    QSqlQuery q(Database::connection());
    if (!q.exec(sql)) {
        qWarning("SQL failed: %s", qPrintable(q.lastError().text()));
        return {};
    }
    QStringList rows;
    while (q.next()) {
        QStringList fields;
        for (int i = 0; i < q.record().count(); ++i) {
            const QVariant v = q.value(i);
            // Doubles use the shortest round-trip form, so 2.0 prints as 2 and 2.5 as 2.5;
            // integers and text go through toString.
            fields.append(v.typeId() == QMetaType::Double
                              ? QString::number(v.toDouble(), 'f', QLocale::FloatingPointShortest)
                              : v.toString());
        }
        rows.append(fields.join(QLatin1Char('|')));
    }
    return rows.join(QLatin1Char(','));
}

void TestEnvironment::failWhen(const QString& table, const QString& event, const QString& condition,
                               const QString& message) const
{
    // The counter lives for the whole process, so trigger names stay unique (test_fail_1,
    // test_fail_2, …) across environments.
    static int triggers = 0;
    const QString name = QStringLiteral("test_fail_%1").arg(++triggers);
    // PostgreSQL needs a trigger function that raises, written as "when (cond)". SQLite raises in
    // the trigger body, written as "when cond". With an empty condition the clause is left out, so
    // every row fails.
    if (usesServer()) {
        exec(QStringLiteral("create function %1() returns trigger language plpgsql as $$ begin "
                            "raise exception '%2'; end $$")
                 .arg(name, message));
        exec(QStringLiteral("create trigger %1 before %2 on %3 for each row %4 execute function %1()")
                 .arg(name, event, table,
                      condition.isEmpty() ? QString() : QStringLiteral("when (%1)").arg(condition)));
    } else {
        exec(QStringLiteral("create trigger %1 before %2 on %3 %4 begin select raise(abort, '%5'); end")
                 .arg(name, event, table,
                      condition.isEmpty() ? QString() : QStringLiteral("when %1").arg(condition), message));
    }
}

QString TestEnvironment::writeFromAnotherConnection()
{
    const QString name = QStringLiteral("another connection");
    QString error;
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        other.setDatabaseName(AppPaths::databasePath());
        // A zero busy timeout makes the insert fail at once with the engine's lock message instead
        // of waiting.
        other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        if (!other.open()) {
            error = other.lastError().text();
        } else {
            QSqlQuery write(other);
            if (!write.exec(QStringLiteral("insert into tb_Remark(Name) values('另一台')")))
                error = write.lastError().text();
        }
        // The scope ends first, so no QSqlDatabase or QSqlQuery still refers to the named
        // connection when it is removed.
        other.close();
    }
    QSqlDatabase::removeDatabase(name);
    return error;
}
