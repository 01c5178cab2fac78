#include "core/common/Database.h"

#include "core/common/AppError.h"
#include "core/common/AppPaths.h"
#include "core/common/SchemaUpgrade.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUrl>

namespace {

QString connectionName()
{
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
        if (db.isOpen() && db.databaseName() == readWriteUri(path))
            return db;
        db.close();
    } else {
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    }
    QSqlDatabase db = QSqlDatabase::database(name, false);
    if (!QFileInfo::exists(path))
        throw DatabaseError(QStringLiteral("数据库文件不存在：%1").arg(path));
    db.setDatabaseName(readWriteUri(path));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=10000"));
    if (!db.open())
        throw DatabaseError(QStringLiteral("无法打开数据库文件 %1：%2").arg(path, db.lastError().text()));
    UpgradeSchema(db);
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
        throw DatabaseError(QStringLiteral("数据库文件不存在：%1").arg(path));
    const QString name = QStringLiteral("receipts-check");
    QString problem;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(readWriteUri(path));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=10000"));
        if (!db.open()) {
            problem = db.lastError().text();
        } else {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("select count(*) from sqlite_master where type = 'table'")) ||
                !q.next())
                problem = q.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!problem.isEmpty())
        throw DatabaseError(QStringLiteral("数据库文件 %1 无法使用（%2）。").arg(path, problem));
}

Transaction::Transaction() : m_db(Database::connection())
{
    if (!m_db.transaction())
        throw DatabaseError(QStringLiteral("无法开始事务：%1").arg(m_db.lastError().text()));
}

Transaction::~Transaction()
{
    if (!m_done)
        m_db.rollback();
}

void Transaction::commit()
{
    m_done = true;
    if (!m_db.commit()) {
        const QString why = m_db.lastError().text();
        m_db.rollback();
        throw DatabaseError(QStringLiteral("无法提交事务：%1").arg(why));
    }
}
