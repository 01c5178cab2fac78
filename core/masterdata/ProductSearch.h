#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

/// One product as the receipt editor's picker shows it.
struct ProductPick
{
    QString code;
    QString name;
    QString unit;
    QString price; ///< an amount text; a missing price counts as zero
    QString remark;
};

/// Products whose code or name is like %text% (blanks around the text ignored; wildcards the
/// operator types keep their LIKE meaning), newest first; the whole catalogue for an empty text.
/// Nothing (after the error report) when the query fails, so the picker keeps what it showed.
std::optional<QList<ProductPick>> SearchProducts(const QString& text);

/// The names of the product units and of the remarks, in the order the database returns them.
/// A failing query throws (after its report).
QStringList GetProductUnitNames();
QStringList GetRemarkNames();
