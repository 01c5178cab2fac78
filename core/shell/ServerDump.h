#pragma once

#include <QString>

/// Backup and restore of the server database with PostgreSQL's own programs: pg_dump writes a
/// file in its custom format, pg_restore puts it back in one transaction. The programs run
/// without a shell, with an argument list; the password reaches them through the environment
/// (PGPASSWORD), never on a command line another user could read; with an empty Password it comes
/// from PostgreSQL's own sources, as the settings of ServerSettings say.
class ServerDump
{
public:
    /// Writes the server database into `file`; false with `problem` saying why.
    static bool dump(const QString& file, QString* problem);

    /// Whether `file` is a dump (custom format) holding the program's twelve tables.
    static bool isReceiptsDump(const QString& file);

    /// Replaces the server database's tables by those of `file` in one transaction: on failure
    /// the database stays as it was. False with `problem` saying why. The shared numbering
    /// (tb_ReceiptNumbering) is left as it is, so the running number never goes back, and so are
    /// the days of the automatic backup (tb_BackupDay).
    static bool restore(const QString& file, QString* problem);
    /// The table of contents of a dump (pg_restore --list) with the numbering's entries left out.
    static QString restoreList(const QString& list);
};
