/*
 * Fills the database frame with six fixed entries and overrides the click to dispatch on the
 * selected entry's text. Four entries act right here, while the backup list and the change log are
 * passed on as entryClicked.
 */
#include "ui/shell/TframDatabase.h"

#include "core/shell/DatabaseBackup.h"
#include "core/shell/ServerCopy.h"
#include "core/users/Session.h"

#include <QCoreApplication>
#include <QTreeWidget>

namespace {
const QString kBackup = QStringLiteral("备份数据库");
const QString kRestore = QStringLiteral("还原数据库");
const QString kOpenFolder = QStringLiteral("打开备份目录");
const QString kCopyToServer = QStringLiteral("复制到服务器");
} // namespace

const QString TframDatabase::kChangeLog = QStringLiteral("操作日志");
const QString TframDatabase::kBackupList = QStringLiteral("备份列表");

// The order of this list is the order of the entries in the tree.
TframDatabase::TframDatabase(QWidget* parent)
    : NavigationFrame(QStringLiteral("framDatabase"),
                      {kBackup, kRestore, kOpenFolder, kBackupList, kCopyToServer, kChangeLog}, parent)
{
}

void TframDatabase::sTreeView1Click()
{
    const QList<QTreeWidgetItem*> selected = tree()->selectedItems();
    if (selected.isEmpty())
        return;
    const QString entry = selected.constFirst()->text(0);
    if (entry == kBackup) {
        DatabaseBackup::runBackup();
    } else if (entry == kRestore) {
        // Only a restore that returns true emits restored and quits; otherwise the program goes
        // on.
        if (DatabaseBackup::runRestore(mayDropUnsavedWork)) {
            Q_EMIT restored();
            // No screen may go on with data read from the replaced file.
            QCoreApplication::quit();
        }
    } else if (entry == kOpenFolder) {
        DatabaseBackup::openFolder();
    } else if (entry == kCopyToServer) {
        ServerCopy::runFromScreen();
    } else if (entry == kBackupList) {
        Q_EMIT entryClicked(entry);
    } else if (entry == kChangeLog) {
        // Non-administrators stop here, so entryClicked is never emitted for the change log on
        // their behalf.
        if (!RequireAdministrator(AdminOnly::kViewChangeLog))
            return;
        Q_EMIT entryClicked(entry);
    }
}
