/*
 * Hands out per-thread connections to either the local SQLite file or the configured PostgreSQL
 * server, and runs the start-up checks of a file's structure and pages. connection() and
 * connectionForRead() pick the backend from the settings, or from the thread's open Transaction,
 * which pins every statement to its own connection until commit or destruction. Each connection's
 * identity (the file's device and inode, or the oid of tb_receiptmain on the server) is kept in a
 * shared mutex-guarded map; a later mismatch means a restore by another copy and becomes a
 * DatabaseError. Writers wait on the check registered by holdWritesUntil(); interruptPageChecks()
 * stops running page checks.
 */
#include "core/storage/Database.h"

#include "core/common/AppError.h"
#include "core/settings/AppPaths.h"
#include "core/storage/DataFolder.h"
#include "core/storage/DatabaseErrorText.h"
#include "core/storage/SchemaUpgrade.h"
#include "core/storage/ServerSettings.h"
#include "core/storage/SqliteFile.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <sqlite3.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

/// Which file a connection opened: a restore by another copy puts a new file under the same name.
QString fileIdentity(const QString& path)
{
#ifdef Q_OS_UNIX
    // On Unix the identity is device and inode, e.g. "2049:131074", which differ once a restore
    // writes a new file under the same name; a failed stat gives an empty string.
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return QStringLiteral("%1:%2").arg(quint64(info.st_dev)).arg(quint64(info.st_ino));
#else
    // Elsewhere the absolute path serves as the identity.
    return QFileInfo(path).absoluteFilePath();
#endif
}

QMutex& identityMutex()
{
    static QMutex mutex;
    return mutex;
}

QHash<QString, QString>& openedIdentities()
{
    // Maps each connection name to the identity it opened; every thread shares it, so each access
    // holds identityMutex().
    static QHash<QString, QString> identities;
    return identities;
}

QMutex& checkMutex()
{
    static QMutex mutex;
    return mutex;
}

std::shared_future<QString>& pendingCheck()
{
    // The registered start-up check; a default-constructed future means none was registered and
    // writes need not wait.
    static std::shared_future<QString> check;
    return check;
}

QString displayPath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

/// Runs `work` on a connection of its own to `path`; answers the problem it reports.
template <typename Work> QString withCheckConnection(const QString& path, const QString& name, Work work)
{
    // The handle is scoped to the inner block so it is destroyed before removeDatabase; an empty
    // answer from `work` means no problem.
    QString problem;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        SqliteFile::configure(db, path, SqliteFile::Access::ReadWrite);
        if (!db.open())
            problem = DatabaseErrorText::describe(db.lastError(), path);
        else
            problem = work(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return problem;
}

QString connectionName()
{
    // One connection per thread, named after the thread id, because a Qt SQL connection may only
    // be used from the thread that created it.
    return QStringLiteral("receipts-%1").arg(quintptr(QThread::currentThreadId()));
}

QString serverConnectionName()
{
    return QStringLiteral("receipts-server-%1").arg(quintptr(QThread::currentThreadId()));
}

bool sameServer(const QSqlDatabase& db, const ServerSettings& s)
{
    // A change to any of host, port, database, user, password or options makes the open connection
    // stale, and serverConnection reconnects.
    return db.hostName() == s.host && db.port() == s.port && db.databaseName() == s.database &&
           db.userName() == s.user && db.password() == s.password &&
           db.connectOptions() == s.connectOptions();
}

/// What a failed connection means to the person at the workstation.
QString connectFailure(const QSqlError& error, const ServerSettings& s)
{
    const QString text = error.text();
    const QString lower = text.toLower();
    QString what;
    // Tested in this order and the first match wins: "role \"clerk\" does not exist" counts as a
    // login problem, not a missing database, because the role test comes first.
    if (lower.contains(QLatin1String("password")) || lower.contains(QLatin1String("authentication")) ||
        (lower.contains(QLatin1String("role")) && lower.contains(QLatin1String("does not exist"))))
        what = s.password.isEmpty()
                   ? QStringLiteral(
                         "登录名 %1 未通过服务器的身份验证（Password 为空时，密码取自 PostgreSQL "
                         "自己的密码文件 ~/.pgpass 或 PGPASSFILE，或由服务器按证书、操作系统用户验证）")
                         .arg(s.user)
                   : QStringLiteral("登录名 %1 或密码错误").arg(s.user);
    else if (lower.contains(QLatin1String("ssl")) || lower.contains(QLatin1String("certificate")))
        what = QStringLiteral("加密连接（SSLMode=%1）或证书有误").arg(s.sslMode);
    else if (lower.contains(QLatin1String("service")))
        what = QStringLiteral("找不到服务 %1（PostgreSQL 的服务文件）").arg(s.service);
    else if (lower.contains(QLatin1String("database")) && lower.contains(QLatin1String("does not exist")))
        what = QStringLiteral("服务器上没有数据库 %1").arg(s.database);
    else if (lower.contains(QLatin1String("could not translate host name")) ||
             lower.contains(QLatin1String("could not connect")) || lower.contains(QLatin1String("refused")) ||
             lower.contains(QLatin1String("no such file or directory")) ||
             lower.contains(QLatin1String("timeout")) ||
             lower.contains(QLatin1String("connection to server")))
        what = s.host.isEmpty()
                   ? QStringLiteral("无法连接到服务器（服务 %1 的地址错误，或服务器未运行）").arg(s.service)
                   : QStringLiteral("无法连接到服务器 %1:%2（地址错误，或服务器未运行）")
                         .arg(s.host)
                         .arg(s.port);

    else if (lower.contains(QLatin1String("driver not loaded")))
        what = QStringLiteral("缺少 PostgreSQL 数据库驱动（请安装 libqt6sql6-psql）");
    else
        what = QStringLiteral("连接失败");
    return QStringLiteral("无法打开%1（登录名 %2）：%3。\n详细信息：%4")
        .arg(s.displayName(), s.user, what, text.trimmed());
}

// Per thread: a transaction on one thread does not change how another thread's connections are
// chosen.
thread_local int openTransactions = 0;
// The connection of this thread's open transaction, and its kind: every statement of the
// transaction runs on it, whatever the settings file says meanwhile, and none looks at the file.
thread_local const QSqlDatabase* transactionConnection = nullptr;
thread_local DatabaseKind transactionKind = DatabaseKind::Local;

// As text, so that the driver and libpq read it alike (the driver reads an oid as a signed int).
const char* const kServerIdentity = "select coalesce(to_regclass('tb_receiptmain')::oid, 0)::text";

/// Which copy of the tables a connection works on: a restore on the server creates the tables
/// anew, so their identity changes.
QString serverIdentity(const QSqlDatabase& db, QSqlError* error)
{
    // The statement answers "0" when the table is missing, so an empty string means only that the
    // query failed; `error` must point to a QSqlError.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (q.exec(QLatin1String(kServerIdentity)) && q.next())
        return q.value(0).toString();
    *error = q.lastError();
    return {};
}

/// Takes note of the copy of the tables the server has open now. Restored from a backup by
/// another workstation since this one last looked: what the screens show is gone. Told once;
/// the next action works on the restored tables.
void takeServerIdentity(const QString& identity)
{
    {
        QMutexLocker lock(&identityMutex());
        // Keyed by this thread's server connection name; the new identity is stored before
        // throwing, so only this one action fails and the next proceeds.
        QString& opened = openedIdentities()[serverConnectionName()];
        if (opened == identity)
            return;
        opened = identity;
    }
    // The lock is already released here, before the settings are read for the message.
    throw DatabaseError(QStringLiteral("%1已被还原（由另一台电脑从备份还原），本程序显示的数据已过时，"
                                       "这次操作未完成。请关闭本程序并重新运行。")
                            .arg(ServerSettings::read().displayName()));
}

/// The server connection; `identityDue` given, an open connection outside a transaction is
/// answered without asking which copy of the tables is open, and `identityDue` says so.
QSqlDatabase serverConnection(bool* identityDue = nullptr)
{
    if (identityDue)
        *identityDue = false;
    // Read on every call, so an edited settings file takes effect with the next connection taken
    // outside a transaction.
    const ServerSettings settings = ServerSettings::read();
    const QString name = serverConnectionName();
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen() && sameServer(db, settings)) {
            if (openTransactions > 0)
                return db; // the transaction began on the tables as they are
            if (identityDue) {
                *identityDue = true;
                return db;
            }
            QSqlError error;
            const QString identity = serverIdentity(db, &error);
            // fail() always throws, so a connection whose identity cannot be read is never handed
            // out.
            if (identity.isEmpty())
                Database::fail(error);
            takeServerIdentity(identity);
            return db;
        }
        // A closed connection, or one to other settings, is closed and reconfigured under the same
        // name.
        db.close();
    } else {
        QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    }
    QSqlDatabase db = QSqlDatabase::database(name, false);
    db.setHostName(settings.host);
    db.setPort(settings.port);
    db.setDatabaseName(settings.database);
    db.setUserName(settings.user);
    db.setPassword(settings.password);
    db.setConnectOptions(settings.connectOptions());
    if (!db.open())
        throw DatabaseError(connectFailure(db.lastError(), settings));
    QSqlError error;
    // A fresh connection records its identity without comparing it; only later calls on the open
    // connection can report a restore.
    const QString identity = serverIdentity(db, &error);
    if (identity.isEmpty())
        Database::fail(error);
    {
        QMutexLocker lock(&identityMutex());
        openedIdentities().insert(name, identity);
    }
    // Handed over only after the identity is recorded, so a connection that failed to open or
    // identify never reaches the schema upgrade.
    UpgradeServerSchema(db);
    return db;
}

/// Connection states (class 08) and a server going down (57P): the connection is gone.
bool lostConnection(const QSqlError& error)
{
    const QString code = error.nativeErrorCode();
    const QString lower = error.text().toLower();
    // For example SQLSTATE 08006 (connection failure) and 57P01 (administrator shutdown) count as
    // lost; 23505 does not.
    return error.type() == QSqlError::ConnectionError || code.startsWith(QLatin1String("08")) ||
           code.startsWith(QLatin1String("57P")) ||
           lower.contains(QLatin1String("no connection to the server")) ||
           lower.contains(QLatin1String("server closed the connection")) ||
           lower.contains(QLatin1String("terminating connection"));
}

} // namespace

DatabaseKind Database::kind()
{
    // Inside a transaction its own kind wins, even if the settings file changed meanwhile.
    if (transactionConnection)
        return transactionKind;
    return ConfiguredDatabaseKind();
}

QString Database::describe(const QSqlError& error)
{
    if (kind() == DatabaseKind::Local)
        return DatabaseErrorText::describe(error, AppPaths::databasePath());
    QString server;
    try {
        // Unreadable settings fall back to a generic server name, so describing an error never
        // fails for that reason.
        server = ServerSettings::read().displayName();
    } catch (const AppError&) {
        server = QStringLiteral("数据库服务器");
    }
    QString headline;
    // Lost connection is tested first, then SQLSTATE 23505 (unique violation) and class 42 (syntax
    // error or undefined table or column); anything else is a general failure. The driver's own
    // text is always appended.
    if (lostConnection(error))
        headline = QStringLiteral("与%1的连接已断开，操作未完成，数据未保存。请检查服务器和网络后再试。")
                       .arg(server);
    else if (error.nativeErrorCode() == QLatin1String("23505"))
        headline = QStringLiteral("%1中已有相同的数据，操作未完成。").arg(server);
    else if (error.nativeErrorCode().startsWith(QLatin1String("42")))
        headline = QStringLiteral("%1缺少数据表或字段，或语句有误（不是本程序的数据库？）。").arg(server);
    else
        headline = QStringLiteral("%1的操作失败。").arg(server);
    return headline + QStringLiteral("\n详细信息：") + error.text().trimmed();
}

void Database::fail(const QSqlError& error)
{
    // Closing it makes the next serverConnection() find it not open and reconnect with fresh
    // settings.
    if (lostConnection(error) && QSqlDatabase::contains(serverConnectionName()))
        QSqlDatabase::database(serverConnectionName(), false).close(); // never reused
    // Always throws, so callers may treat it as the end of their path.
    throw DatabaseError(describe(error));
}

QString Database::serverProblem()
{
    try {
        const ServerSettings settings = ServerSettings::read();
        QSqlQuery q(serverConnection());
        q.setForwardOnly(true);
        if (!q.exec(
                QStringLiteral("select lower(table_name), lower(column_name) from information_schema.columns "
                               "where table_schema = current_schema()")))
            fail(q.lastError()); // answered as the problem below
        // PostgreSQL stores unquoted names in lower case, so both sides are compared lower-cased.
        QHash<QString, QStringList> present;
        while (q.next())
            present[q.value(0).toString()].append(q.value(1).toString());
        const auto& expected = DataFolder::expectedColumns();
        QStringList tables = DataFolder::tableNames();
        // tb_ReceiptNumbering is checked only for being there: expectedColumns() has no entry for
        // it, so the column loop finds nothing to compare.
        tables.append(QStringLiteral("tb_ReceiptNumbering"));
        for (const QString& table : tables) {
            const QStringList columns = present.value(table.toLower());
            if (columns.isEmpty())
                return QStringLiteral("%1缺少数据表 %2。请先在该数据库中载入表结构（receipts --print-schema "
                                      "postgresql 打印）。")
                    .arg(settings.displayName(), table);
            for (const QString& column : expected.value(table)) {
                // Columns that the upgrade adds are not required, so an older server database
                // still passes.
                if (!columns.contains(column.toLower()) && !AddedByUpgrade(table, column))
                    return QStringLiteral("%1的数据表 %2 缺少字段 %3（不是本程序的数据库）。")
                        .arg(settings.displayName(), table, column);
            }
        }
        return {};
    } catch (const AppError& e) {
        return e.message();
    }
}

QSqlDatabase Database::connectionForRead(bool* identityDue)
{
    *identityDue = false;
    // The open transaction's connection comes first, so a read inside it sees the transaction's
    // own uncommitted rows.
    if (transactionConnection)
        return *transactionConnection;
    return kind() == DatabaseKind::Server ? serverConnection(identityDue) : connection();
}

const char* Database::serverIdentityStatement()
{
    return kServerIdentity;
}

void Database::checkServerIdentity(const QString& identity)
{
    takeServerIdentity(identity);
}

QSqlDatabase Database::connection()
{
    if (transactionConnection)
        return *transactionConnection;
    if (kind() == DatabaseKind::Server)
        return serverConnection();
    const QString name = connectionName();
    const QString path = AppPaths::databasePath();
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        // Reused only if open on the same file URI and the file on disk is still the one that was
        // opened.
        if (db.isOpen() && db.databaseName() == SqliteFile::uri(path, SqliteFile::Access::ReadWrite)) {
            QMutexLocker lock(&identityMutex());
            if (openedIdentities().value(name) == fileIdentity(path))
                return db;
            // The file was replaced under the open connection: a restore by another copy.
            db.close();
            // Closed before throwing, so the next call reopens the new file and records its
            // identity: each thread is told once.
            throw DatabaseError(DatabaseErrorText::restoredMeanwhile(path));
        }
        // Closed when the path changed or the connection was already closed, then reopened below
        // under the same name.
        db.close();
    } else {
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    }
    QSqlDatabase db = QSqlDatabase::database(name, false);
    if (!QFileInfo::exists(path))
        throw DatabaseError(QStringLiteral("数据库文件不存在：%1").arg(displayPath(path)));
    // The identity is taken before opening, so a file replaced between here and open is caught on
    // the next call.
    const QString identity = fileIdentity(path);
    SqliteFile::configure(db, path, SqliteFile::Access::ReadWrite); // never creates a missing file
    if (!db.open())
        throw DatabaseError(DatabaseErrorText::describe(db.lastError(), path));
    // An older file is brought up to date only once the start-up check has passed it.
    UpgradeSchema(db, [] { requireChecked(); });
    // Other threads update this map for their own connections, hence the lock.
    QMutexLocker lock(&identityMutex());
    openedIdentities().insert(name, identity);
    return db;
}

void Database::closeAll()
{
    // Only this thread's two connection names are closed and removed; other threads keep theirs.
    for (const QString& name : {connectionName(), serverConnectionName()}) {
        if (!QSqlDatabase::contains(name))
            continue;
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
}

void Database::checkFile(const QString& path)
{
    if (!QFileInfo::exists(path))
        throw DatabaseError(QStringLiteral("数据库文件不存在：%1").arg(displayPath(path)));
    // The cheaper structure check runs first and the page check only when the structure passes;
    // the first problem found is thrown.
    QString problem = structureProblem(path);
    if (problem.isEmpty())
        problem = pageProblem(path);
    if (!problem.isEmpty())
        throw DatabaseError(problem);
}

QString Database::structureProblem(const QString& path)
{
    if (!QFileInfo::exists(path))
        return QStringLiteral("数据库文件不存在：%1").arg(displayPath(path));
    // An empty file is reported on its own, before any connection opens it.
    if (QFileInfo(path).size() == 0)
        return QStringLiteral("数据库文件 %1 是空的（0 字节），不是本程序的数据库。").arg(displayPath(path));
    const auto& expected = DataFolder::expectedColumns();
    return withCheckConnection(path, QStringLiteral("receipts-check"), [&](QSqlDatabase& db) -> QString {
        for (const QString& table : DataFolder::tableNames()) {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table)))
                return DatabaseErrorText::describe(q.lastError(), path);
            QStringList present;
            while (q.next())
                present.append(q.value(1).toString().toLower());
            // A failure while stepping through the rows is reported, not mistaken for a short
            // column list.
            if (q.lastError().isValid())
                return DatabaseErrorText::describe(q.lastError(), path);
            // table_info gives no rows for a missing table, so an empty list means the table is
            // absent; names are compared lower-cased because SQLite treats them
            // case-insensitively.
            if (present.isEmpty())
                return QStringLiteral("数据库文件 %1 缺少数据表 %2（不是本程序的数据库或已损坏）。")
                    .arg(displayPath(path), table);
            for (const QString& column : expected.value(table)) {
                if (!present.contains(column.toLower()) && !AddedByUpgrade(table, column))
                    return QStringLiteral(
                               "数据库文件 %1 的数据表 %2 缺少字段 %3（不是本程序的数据库或已损坏）。")
                        .arg(displayPath(path), table, column);
            }
        }
        return {};
    });
}

QString Database::pageCheckStopped(const QString& path)
{
    return QStringLiteral("数据库文件 %1 的完整性检查没有做完（程序退出时停止）。").arg(displayPath(path));
}

namespace {

/// The engines of the page checks running now, so that a stop can interrupt them.
QMutex& runningChecksMutex()
{
    // Guards the list of engines below; interruptPageChecks() holds it while interrupting, so no
    // engine can be removed and closed meanwhile.
    static QMutex mutex;
    return mutex;
}

QList<sqlite3*>& runningChecks()
{
    static QList<sqlite3*> engines;
    return engines;
}

} // namespace

void Database::interruptPageChecks()
{
    QMutexLocker lock(&runningChecksMutex());
    // sqlite3_interrupt makes a running quick_check fail with an interrupt error, which
    // pageProblem turns into the stopped message.
    for (sqlite3* engine : std::as_const(runningChecks()))
        sqlite3_interrupt(engine);
}

QString Database::pageProblem(const QString& path, const std::atomic_bool* stop)
{
    // Named per thread, so checks running on several threads at once never share a connection.
    return withCheckConnection(
        path, QStringLiteral("receipts-quick-check-%1").arg(quintptr(QThread::currentThreadId())),
        [&](QSqlDatabase& db) -> QString {
            sqlite3* engine = SqliteFile::engineOf(db);
            // Registered only when a stop flag is given, so a check without one cannot be
            // interrupted.
            if (stop && engine) {
                QMutexLocker lock(&runningChecksMutex());
                runningChecks().append(engine);
            }
            // Off the list before the connection closes: a stop interrupts only open engines.
            const auto unlist = qScopeGuard([&] {
                if (stop && engine) {
                    QMutexLocker lock(&runningChecksMutex());
                    runningChecks().removeOne(engine);
                }
            });
            if (stop && stop->load())
                return pageCheckStopped(path); // stopped before it began
            QSqlQuery q(db);
            // quick_check answers a single row "ok" for a sound file, otherwise one row per
            // problem; at most three are kept, e.g. the first three of forty page errors.
            const bool ran = q.exec(QStringLiteral("PRAGMA quick_check"));
            QStringList findings;
            while (ran && q.next() && findings.size() < 3)
                findings.append(q.value(0).toString());
            // A failure counts as stopped only when the flag is set; otherwise it is described as
            // a database error.
            if (!ran || q.lastError().isValid())
                return stop && stop->load() ? pageCheckStopped(path)
                                            : DatabaseErrorText::describe(q.lastError(), path);
            // Only the exact single row "ok" passes.
            if (findings == QStringList{QStringLiteral("ok")})
                return {};
            return QStringLiteral("数据库文件 %1 已损坏（完整性检查未通过）。\n详细信息：%2")
                .arg(displayPath(path), findings.join(QStringLiteral("; ")));
        });
}

void Database::holdWritesUntil(std::shared_future<QString> check)
{
    QMutexLocker lock(&checkMutex());
    // Replaces any earlier check; storing a default future lifts the hold, since requireChecked()
    // then returns at once.
    pendingCheck() = std::move(check);
}

void Database::requireChecked()
{
    std::shared_future<QString> check;
    {
        QMutexLocker lock(&checkMutex());
        // Copied under the lock and waited on outside it, so holdWritesUntil() is never blocked by
        // a waiting writer.
        check = pendingCheck();
    }
    if (!check.valid())
        return;
    // A shared_future can be read any number of times, so every writer gets the same answer and a
    // failed check stops each one.
    const QString problem = check.get(); // waits while the check still runs
    if (!problem.isEmpty())
        throw DatabaseError(problem);
}

// The comma operator runs requireChecked() before the connection is taken, so a transaction never
// begins on an unchecked file; if it throws, no counter has moved.
Transaction::Transaction() : m_db((Database::requireChecked(), Database::connection()))
{
    if (!m_db.transaction())
        Database::fail(m_db.lastError());
    ++openTransactions;
    // Points at this object's own member; it stays valid until commit() or the destructor clears
    // it.
    transactionConnection = &m_db;
    transactionKind =
        m_db.driverName() == QLatin1String("QPSQL") ? DatabaseKind::Server : DatabaseKind::Local;
}

Transaction::~Transaction()
{
    // Undoes the counters for a transaction left without commit, as when an exception passes
    // through its scope.
    if (!m_done) {
        --openTransactions;
        transactionConnection = nullptr;
        // A connection let go after it was lost has nothing left to undo: the server ended the
        // transaction with it.
        if (m_db.isOpen())
            m_db.rollback();
    }
}

bool Transaction::active()
{
    return openTransactions > 0;
}

void Transaction::commit()
{
    // State is cleared before the commit is tried, so when it fails and fail() throws, the
    // destructor does not undo it a second time.
    m_done = true;
    --openTransactions;
    transactionConnection = nullptr;
    if (!m_db.commit()) {
        const QSqlError why = m_db.lastError();
        if (m_db.isOpen())
            m_db.rollback();
        Database::fail(why);
    }
}
