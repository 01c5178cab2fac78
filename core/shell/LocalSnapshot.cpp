/*
 * Copies the database in use into a target file through SQLite's online backup API, inside one
 * read transaction on the calling thread's own connection, so the receipt count and the copied
 * pages describe the same moment. Each failure, including an AppError raised while getting the
 * connection, ends in false with a Chinese reason in `why`.
 */
#include "core/shell/LocalSnapshot.h"

#include "core/common/AppError.h"
#include "core/storage/Database.h"
#include "core/storage/SqliteFile.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <sqlite3.h>

namespace {

QString engineText(sqlite3* db)
{
    // When opening fails, SQLite normally still hands back a handle that carries the message; a
    // null handle gives an empty text.
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
}

} // namespace

bool LocalSnapshot::write(const QString& target, qint64* receipts, QString* why)
{
    const QString shown = QDir::toNativeSeparators(target);
    try {
        QSqlDatabase db = Database::connection();
        sqlite3* source = SqliteFile::engineOf(db);
        if (!source) {
            *why = QStringLiteral("无法复制数据库：数据库连接不可用。");
            return false;
        }
        // One read transaction for the count and the copy: both see the same receipts.
        if (!db.transaction()) {
            *why = QStringLiteral("无法复制数据库到 %1：%2").arg(shown, db.lastError().text().trimmed());
            return false;
        }
        bool counted = false;
        {
            QSqlQuery count(db);
            counted = count.exec(QStringLiteral("select count(*) from tb_ReceiptMain")) && count.next();
            if (counted)
                *receipts = count.value(0).toLongLong();
        }
        sqlite3* copy = nullptr;
        // The target is opened only after the count succeeded; otherwise rc is forced to
        // SQLITE_ERROR, so the copy is skipped and the reason says the count could not be read.
        int rc = counted ? sqlite3_open_v2(QFile::encodeName(target).constData(), &copy,
                                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
                         : SQLITE_ERROR;
        QString detail = counted ? engineText(copy) : QStringLiteral("无法读取收据数量");
        if (rc == SQLITE_OK) {
            sqlite3_backup* backup = sqlite3_backup_init(copy, "main", source, "main");
            if (backup) {
                // A page count of -1 copies every page in one step, so the copy is a single
                // snapshot; SQLITE_DONE means finished and is turned into SQLITE_OK.
                rc = sqlite3_backup_step(backup, -1);
                rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
                const int finished = sqlite3_backup_finish(backup);
                // The result of finish counts only when the step succeeded, so the first error is
                // the one reported.
                rc = rc == SQLITE_OK ? finished : rc;
            } else {
                rc = sqlite3_errcode(copy);
            }
            detail = rc == SQLITE_OK ? QString() : QString::fromUtf8(sqlite3_errstr(rc));
        }
        // A failed close overrides only a success; an earlier error keeps its own detail.
        if (copy && sqlite3_close(copy) != SQLITE_OK && rc == SQLITE_OK) {
            rc = SQLITE_ERROR;
            detail = QStringLiteral("无法关闭备份文件");
        }
        // Reached on success and on every failure after the transaction began, so the read lock is
        // always released.
        db.commit(); // a read transaction: nothing to keep, the lock goes
        if (rc != SQLITE_OK) {
            *why = QStringLiteral("无法把数据库复制到备份文件 %1。\n详细信息：%2").arg(shown, detail);
            return false;
        }
        return true;
    } catch (const AppError& e) {
        *why = e.message();
        return false;
    }
}
