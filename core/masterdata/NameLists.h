#pragma once

#include <QString>
#include <optional>

class TextTableModel;

/// The operations on the six name-list tables (tb_ProductUnit, tb_PayType, tb_PayUnit,
/// tb_Payee, tb_Accountant, tb_Remark; NameExists also serves tb_Product). `table` is always
/// one of those fixed names, never operator input; every value goes in as a bound parameter.

/// True when a row's Name equals `name`, letter case ignored.
bool NameExists(const QString& table, const QString& name);

/// Fills the list grid in one pass, newest entry first: "序号" (from 1), the ID, the Name; and
/// sets `caption` to "记录总数: N". When the query fails (after its report) the grid and the
/// caption keep their content and the answer is false.
bool FillNameGrid(const QString& table, TextTableModel& grid, QString& caption);

/// Each answers true when its statement changed a row. A failing statement shows the error
/// report and answers false; so does an ID that matches no row (or is not a number at all).
bool InsertName(const QString& table, const QString& name);
bool UpdateName(const QString& table, const QString& id, const QString& name);
bool DeleteName(const QString& table, const QString& id);

/// The text of an ID as a number for the statements; nothing when it is not one, so that a
/// heading or an empty text can never select rows.
std::optional<qlonglong> RowId(const QString& id);
