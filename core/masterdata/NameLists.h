#pragma once

#include "core/storage/Statement.h"

#include <QList>
#include <QString>
#include <optional>

/// The operations on the six name-list tables (tb_ProductUnit, tb_PayType, tb_PayUnit,
/// tb_Payee, tb_Accountant, tb_Remark; NameExists also serves tb_Product). `table` is always
/// one of those fixed names, never operator input; every value goes in as a bound parameter.

/// True when a row's Name equals `name`, letter case ignored.
bool NameExists(const QString& table, const QString& name);

/// One entry of a name list: its ID as the database gives it, as text, and its name.
struct NameEntry
{
    QString id;
    QString name;

    bool operator==(const NameEntry&) const = default;
};

/// The names of a list in the order the database returns them, for a drop-down box.
Statement NameChoicesStatement(const QString& table);

/// Every entry of the list, newest first. Nothing when the query failed (after its report).
std::optional<QList<NameEntry>> ReadNameList(const QString& table);

/// Each answers true when its statement changed a row. A failing statement shows the error
/// report and answers false; so does an ID that matches no row (or is not a number at all).
bool InsertName(const QString& table, const QString& name);
bool UpdateName(const QString& table, const QString& id, const QString& name);
bool DeleteName(const QString& table, const QString& id);

/// The text of an ID as a number for the statements; nothing when it is not one, so that a
/// heading or an empty text can never select rows.
std::optional<qlonglong> RowId(const QString& id);
