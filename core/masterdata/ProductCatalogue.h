#pragma once

#include <QString>

class TextTableModel;

/// The product catalogue tb_Product as the product window edits it. Every value goes in as a
/// bound parameter; the price must be a number the database takes (digits with an optional
/// leading "-" and one ".") of at most ten whole digits, as a receipt line takes it; anything
/// else is reported as an error and stores nothing.

/// Fills the product grid in one pass, newest first: "序号", ID, Code, Name, Unit, Price (the
/// stored value's own text form) and Remark; sets `caption` to "产品列表 （产品总数: N ）".
/// When the query fails (after its report) grid and caption keep their content; answer false.
bool FillProductGrid(TextTableModel& grid, QString& caption);

/// Each answers true when its statement changed a row; a failure is reported and answers false.
bool InsertProduct(const QString& code, const QString& name, const QString& unit, const QString& price,
                   const QString& remark);
bool UpdateProduct(const QString& id, const QString& code, const QString& name, const QString& unit,
                   const QString& price, const QString& remark);
bool DeleteProduct(const QString& id);
