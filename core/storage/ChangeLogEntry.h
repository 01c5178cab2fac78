#pragma once

#include <QString>

/// One row of the change log, tb_ChangeLog: what changed, by whom and where, and the content
/// before and after as compact text ("" when there was none, as before an add or after a delete).
struct ChangeLogEntry
{
    qint64 id = 0;
    QString logTime; ///< "yyyy-MM-dd HH:mm:ss"
    QString userName;
    QString computer;
    QString operation;
    QString receiptNO;
    QString before;
    QString after;
    QString prevHash;
    QString rowHash;
};
