#pragma once

#include <QString>

/// The check of a copy just written, before it gets its backup name: a copy of the local file
/// opens read-only, passes PRAGMA integrity_check, holds the twelve tables and as many receipts
/// as the source had at the moment of the copy; a dump of the server kind lists the twelve
/// tables (pg_restore --list). Each answers the problem in Chinese, empty when the copy is good.
class BackupCopyCheck
{
public:
    /// `receipts` < 0: the count is not compared.
    static QString checkLocal(const QString& path, qint64 receipts);
    static QString checkServer(const QString& path);
    /// A copy of either kind, told by its first bytes, without the count: the check shown in
    /// the list of copies.
    static QString checkFile(const QString& path);
    /// The reason alone, as the list of copies shows it after "未通过": not a database, the
    /// integrity check's findings (naming the pages), the tables missing; empty when the copy is good.
    static QString fileProblem(const QString& path);
    /// "备份文件 … 未通过检查：<problem>。"; empty for no problem.
    static QString failedText(const QString& path, const QString& problem);

private:
    static QString localProblem(const QString& path, qint64 receipts);
    static QString serverProblem(const QString& path);
};
