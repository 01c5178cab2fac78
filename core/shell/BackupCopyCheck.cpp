/*
 * Checks that a backup copy reads back as this program's database. localProblem opens a SQLite
 * copy read-only and runs problemOf, which stops at the first step that fails: open, integrity
 * check, required tables, then receipt count. serverProblem leaves dumps to ServerDump.
 * fileProblem chooses between the two from the first bytes and skips the count; failedText turns a
 * problem into the full sentence and leaves an empty problem empty.
 */
#include "core/shell/BackupCopyCheck.h"

#include "core/shell/ServerDump.h"
#include "core/storage/DataFolder.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUrl>

namespace {

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString problemOf(QSqlDatabase& db, qint64 receipts)
{
    if (!db.open())
        return QStringLiteral("无法打开：%1").arg(db.lastError().text().trimmed());
    QSqlQuery check(db);
    if (!check.exec(QStringLiteral("PRAGMA integrity_check")) || !check.next())
        return QStringLiteral("完整性检查无法进行：%1").arg(check.lastError().text().trimmed());
    if (check.value(0).toString() != QLatin1String("ok")) {
        // The engine's first findings name the pages: enough to tell one damage from another.
        QStringList findings{check.value(0).toString()};
        // At most three findings are quoted, the first and up to two more, so a badly damaged file
        // still gets a short message.
        while (findings.size() < 3 && check.next())
            findings.append(check.value(0).toString());
        return QStringLiteral("完整性检查未通过：%1").arg(findings.join(QStringLiteral("；")));
    }
    QStringList tables;
    QSqlQuery list(db);
    // If this listing fails, tables stays empty and every required table is reported missing.
    if (list.exec(QStringLiteral("select lower(name) from sqlite_master where type = 'table'"))) {
        while (list.next())
            tables.append(list.value(0).toString());
    }
    QStringList missing;
    for (const QString& table : DataFolder::tableNames()) {
        // Both sides are lower-cased, since SQLite table names ignore case.
        if (!tables.contains(table.toLower()))
            missing.append(table);
    }
    if (!missing.isEmpty())
        return QStringLiteral("缺少数据表 %1").arg(missing.join(QStringLiteral("、")));
    if (receipts < 0)
        return {};
    QSqlQuery count(db);
    if (!count.exec(QStringLiteral("select count(*) from tb_ReceiptMain")) || !count.next())
        return QStringLiteral("无法读取收据数量");
    if (count.value(0).toLongLong() != receipts)
        return QStringLiteral("收据数量 %1 与复制时的数据库（%2）不符")
            .arg(count.value(0).toLongLong())
            .arg(receipts);
    return {};
}

} // namespace

QString BackupCopyCheck::localProblem(const QString& path, qint64 receipts)
{
    // Each check needs its own connection name, and checks may run at once on different threads,
    // so an atomic counter keeps the names apart.
    static QAtomicInteger<int> serial;
    const QString name = QStringLiteral("receipts-copy-check-%1").arg(serial.fetchAndAddRelaxed(1));
    QString problem;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // The path becomes a file URI, fully encoded so spaces and other characters survive.
        // mode=ro together with the URI and read-only flags keeps the check from changing the
        // copy.
        db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) +
                           QStringLiteral("?mode=ro"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"));
        problem = problemOf(db, receipts);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return problem;
}

QString BackupCopyCheck::failedText(const QString& path, const QString& problem)
{
    return problem.isEmpty() ? problem
                             : QStringLiteral("备份文件 %1 未通过检查：%2。").arg(shown(path), problem);
}

QString BackupCopyCheck::checkLocal(const QString& path, qint64 receipts)
{
    if (!QFileInfo(path).isFile())
        return QStringLiteral("备份文件 %1 不存在。").arg(shown(path));
    return failedText(path, localProblem(path, receipts));
}

QString BackupCopyCheck::serverProblem(const QString& path)
{
    return ServerDump::isReceiptsDump(path) ? QString()
                                            : QStringLiteral("pg_restore --list 未列出本程序的十二个数据表");
}

QString BackupCopyCheck::checkServer(const QString& path)
{
    return failedText(path, serverProblem(path));
}

QString BackupCopyCheck::fileProblem(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("无法读取：%1").arg(file.errorString());
    const QByteArray head = file.read(16);
    file.close();
    // A SQLite file begins with the 16-byte header "SQLite format 3" plus a zero byte; a
    // custom-format pg_dump archive begins with "PGDMP".
    if (head.startsWith("SQLite format 3"))
        return localProblem(path, -1);
    if (head.startsWith("PGDMP"))
        return serverProblem(path);
    return QStringLiteral("不是数据库备份（既不是本机数据库文件，也不是服务器数据库的转储）");
}

QString BackupCopyCheck::checkFile(const QString& path)
{
    return failedText(path, fileProblem(path));
}
