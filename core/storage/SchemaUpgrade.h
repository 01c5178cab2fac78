#pragma once

#include <QSqlDatabase>
#include <QString>
#include <functional>

/// Brings a database written by an earlier version up to what the statements of this one use:
/// the folded number key beside every receipt number with its unique index, the indexes the
/// receipt list sorts through, the void columns, the change log table and the table of the receipts' public
/// keys. Every step looks first, so running it on each new connection costs next to nothing once done, and
/// two copies of the program may run it at once. A step that cannot run (a read-only file, a database without
/// the receipt table) is left alone: the statements that need it report the problem. Two stored numbers that
/// fold alike both stay; the later keeps no key. `beforeWriting` runs before the first change and may throw
/// to leave the file alone.
void UpgradeSchema(const QSqlDatabase& db, const std::function<void()>& beforeWriting = {});

/// The same for a server database, on each new connection: the void columns of tb_ReceiptMain,
/// the change log table and the table of the receipts' public keys. One query when nothing is missing; a step
/// the login may not run (not the tables' owner) is left alone, as with the file.
void UpgradeServerSchema(const QSqlDatabase& db);

/// Columns that an older file may lack because the upgrade adds them.
bool AddedByUpgrade(const QString& table, const QString& column);
