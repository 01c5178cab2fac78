#pragma once

#include "ui/shell/NavigationFrame.h"

#include <functional>

/// The frame of the navigation item "数  据  库": back up the database, restore it from a
/// backup (administrators only; the program ends afterwards), open the backup folder, and copy the
/// local file into an empty server database (administrators only), the list of copies and the
/// change log window.
class TframDatabase : public NavigationFrame
{
    Q_OBJECT
    Q_DISABLE_COPY(TframDatabase)

public:
    explicit TframDatabase(QWidget* parent = nullptr);

    /// The entry of the change log window (administrators only), shown in a tab.
    static const QString kChangeLog;
    /// The entry of the list of copies with the automatic backup's settings, shown in a tab.
    static const QString kBackupList;
    /// Asked before a restore replaces the data under typed, unstored work; false stops it.
    std::function<bool()> mayDropUnsavedWork;

Q_SIGNALS:
    /// The database was replaced: the program must end.
    void restored();

protected:
    void sTreeView1Click() override;
};
