/*
 * Keeps one SQLite connection per thread, named after the thread id, to the current program
 * folder's database, and reopens it when that path changes. On open, connection() records the
 * file's identity and compares it on each reuse; that identity is device and inode on Unix, the
 * absolute path elsewhere. A file replaced under an open connection then raises DatabaseError. A
 * start-up check registered with holdWritesUntil() is awaited by requireChecked() before schema
 * upgrades and before every Transaction. checkFile() examines a file on throwaway connections
 * removed when done.
 */
#include "core/common/Database.h"

#include "core/common/AppError.h"
#include "core/common/AppPaths.h"
#include "core/common/DataFolder.h"
#include "core/common/DatabaseErrorText.h"
#include "core/common/SchemaUpgrade.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUrl>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

/// Which file a connection opened: a restore by another copy puts a new file under the same name.
QString fileIdentity(const QString& path)
{
#ifdef Q_OS_UNIX
    struct stat info;
    // A file stat cannot read gets an empty identity.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return QStringLiteral("%1:%2").arg(quint64(info.st_dev)).arg(quint64(info.st_ino));
#else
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
    QString problem;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) +
                           QStringLiteral("?mode=rw"));
        // The busy timeout waits up to 10 seconds on a lock held by another process before a
        // statement fails.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=10000"));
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
    // Qt's SQL connections may only be used by the thread that created them, hence a name per
    // thread.
    return QStringLiteral("receipts-%1").arg(quintptr(QThread::currentThreadId()));
}

/// Open for reading and writing only: SQLite must never create a missing database silently.
QString readWriteUri(const QString& path)
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw");
}

} // namespace

QSqlDatabase Database::connection()
{
    const QString name = connectionName();
    const QString path = AppPaths::databasePath();
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        // Reused only while open on the same file URI; the identity check then tells whether the
        // file itself is still the one opened.
        if (db.isOpen() && db.databaseName() == readWriteUri(path)) {
            QMutexLocker lock(&identityMutex());
            if (openedIdentities().value(name) == fileIdentity(path))
                return db;
            // The file was replaced under the open connection: a restore by another copy.
            db.close();
            throw DatabaseError(DatabaseErrorText::restoredMeanwhile(path));
        }
        // The program folder changed: the old connection is closed and reopened on the new path
        // below.
        db.close();
    } else {
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    }
    QSqlDatabase db = QSqlDatabase::database(name, false);
    // Checked first so a missing file gets a message naming it rather than the driver's error.
    if (!QFileInfo::exists(path))
        throw DatabaseError(QStringLiteral("数据库文件不存在：%1").arg(displayPath(path)));
    // Taken before opening, so the stored identity belongs to the file that was found.
    const QString identity = fileIdentity(path);
    db.setDatabaseName(readWriteUri(path));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=10000"));
    if (!db.open())
        throw DatabaseError(DatabaseErrorText::describe(db.lastError(), path));
    // An older file is brought up to date only once the start-up check has passed it.
    UpgradeSchema(db, [] { requireChecked(); });
    QMutexLocker lock(&identityMutex());
    // Recorded only after the open and the upgrade succeeded; a failure leaves the previous entry
    // in place.
    openedIdentities().insert(name, identity);
    return db;
}

void Database::closeAll()
{
    const QString name = connectionName();
    if (!QSqlDatabase::contains(name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void Database::checkFile(const QString& path)
{
    if (!QFileInfo::exists(path))
        throw DatabaseError(QStringLiteral("数据库文件不存在：%1").arg(displayPath(path)));
    // The page check runs only when the structure passed.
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
    // A zero-byte file gets its own message, since SQLite would open it as an empty database.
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
            if (q.lastError().isValid())
                return DatabaseErrorText::describe(q.lastError(), path);
            if (present.isEmpty())
                return QStringLiteral("数据库文件 %1 缺少数据表 %2（不是本程序的数据库或已损坏）。")
                    .arg(displayPath(path), table);
            for (const QString& column : expected.value(table)) {
                // A column that the schema upgrade adds may be missing from an older file without
                // counting as damage.
                if (!present.contains(column.toLower()) && !AddedByUpgrade(table, column))
                    return QStringLiteral(
                               "数据库文件 %1 的数据表 %2 缺少字段 %3（不是本程序的数据库或已损坏）。")
                        .arg(displayPath(path), table, column);
            }
        }
        return {};
    });
}

QString Database::pageProblem(const QString& path)
{
    return withCheckConnection(
        path, QStringLiteral("receipts-quick-check-%1").arg(quintptr(QThread::currentThreadId())),
        [&](QSqlDatabase& db) -> QString {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("PRAGMA quick_check")))
                return DatabaseErrorText::describe(q.lastError(), path);
            QStringList findings;
            // At most three findings are kept; a sound file gives exactly one row, "ok".
            while (q.next() && findings.size() < 3)
                findings.append(q.value(0).toString());
            if (q.lastError().isValid())
                return DatabaseErrorText::describe(q.lastError(), path);
            if (findings == QStringList{QStringLiteral("ok")})
                return {};
            return QStringLiteral("数据库文件 %1 已损坏（完整性检查未通过）。\n详细信息：%2")
                .arg(displayPath(path), findings.join(QStringLiteral("; ")));
        });
}

void Database::holdWritesUntil(std::shared_future<QString> check)
{
    QMutexLocker lock(&checkMutex());
    pendingCheck() = std::move(check);
}

void Database::requireChecked()
{
    std::shared_future<QString> check;
    {
        QMutexLocker lock(&checkMutex());
        // The future is copied under the lock and awaited outside it, so a slow check does not
        // hold the mutex.
        check = pendingCheck();
    }
    // With no check registered, nothing is awaited.
    if (!check.valid())
        return;
    const QString problem = check.get(); // waits while the check still runs
    if (!problem.isEmpty())
        throw DatabaseError(problem);
}

// The comma operator runs requireChecked() before connection(), so a failed start-up check throws
// before any connection or transaction is opened.
Transaction::Transaction() : m_db((Database::requireChecked(), Database::connection()))
{
    if (!m_db.transaction())
        throw DatabaseError(DatabaseErrorText::describe(m_db.lastError(), AppPaths::databasePath()));
}

Transaction::~Transaction()
{
    // Any Transaction that ends without commit() being called rolls back.
    if (!m_done)
        m_db.rollback();
}

void Transaction::commit()
{
    // Set before committing, so after a failed commit and its rollback the destructor does not
    // roll back again.
    m_done = true;
    if (!m_db.commit()) {
        const QSqlError why = m_db.lastError();
        m_db.rollback();
        throw DatabaseError(DatabaseErrorText::describe(why, AppPaths::databasePath()));
    }
}
