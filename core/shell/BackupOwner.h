#pragma once

#include <QString>
#include <QStringList>

/// Which database the copies of a backup folder belong to. One account may use several databases
/// (the installed data folder, a portable copy, a server), and their copies must never be listed
/// as another's or pruned by another's settings. The first database that writes a copy into a
/// folder records itself there (the file ".receipts-backup-owner", with the names of the copies
/// that were there before it: "earlier" copies, whose database is not known). Another database
/// finding the folder recorded for someone else keeps its copies in a folder of its own inside it.
/// Earlier copies are listed and can be restored, but are never pruned.
class BackupOwner
{
public:
    /// The database in use, as a text that names it: "本机数据库 /…/Data.mdb" or
    /// "服务器数据库 host:port/name". Throws AppError when the server settings cannot be read.
    static QString currentDatabase();

    /// The folder under `base` that holds the copies of `database`: `base` itself unless it is
    /// recorded for another database, else its folder of its own in `base`. Writes nothing.
    static QString folderFor(const QString& base, const QString& database);
    /// The name of the folder of its own that `database` gets inside another's backup folder.
    static QString ownFolderName(const QString& database);

    /// Records `database` for `folder` (which must exist) unless a database is recorded there; false
    /// with a Chinese reason in `why` when the record cannot be written.
    static bool claim(const QString& folder, const QString& database, QString* why);
    /// The database recorded for `folder`; empty when none is.
    static QString ownerOf(const QString& folder);
    /// The copies that were in `folder` before a database was recorded for it. Every copy is
    /// earlier when none is recorded.
    static QStringList earlierCopies(const QString& folder);

    /// The name of the record file.
    static const QString& recordName();
};
