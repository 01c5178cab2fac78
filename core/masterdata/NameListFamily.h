#pragma once

#include <QList>
#include <QString>

/// What sets the six list editors apart: their table, their caption (also the heading of the
/// name column and the navigation entry) and whether 修改 and 删除 become disabled after a
/// successful rename or delete.
struct NameListFamily
{
    QString className; ///< the editor's object name, e.g. "TfrmPayType"
    QString table;
    QString caption;
    bool disablesButtonsAfterChange;
};

/// The six families: 产品单位, 收款方式, 交款单位, 收款人, 会计, 备注 (the navigation lists them in an order
/// of its own).
const QList<NameListFamily>& NameListFamilies();
/// The family with this caption; nullptr when there is none.
const NameListFamily* FindNameListFamily(const QString& caption);
