#pragma once

#include <QList>
#include <QString>
#include <optional>

/// The product catalogue tb_Product as the product window edits it. Every value goes in as a
/// bound parameter; the price must be a number the database takes (digits with an optional
/// leading "-" and one ".") of at most ten whole digits, as a receipt line takes it; anything
/// else is reported as an error and stores nothing.

/// One product as the product window lists it, every field as text (the price in the stored
/// value's own text form).
struct ProductEntry
{
    QString id;
    QString code;
    QString name;
    QString unit;
    QString price;
    QString remark;

    bool operator==(const ProductEntry&) const = default;
};

/// Every product, newest first. Nothing when the query failed (after its report).
std::optional<QList<ProductEntry>> ReadProducts();

/// Each answers true when its statement changed a row; a failure is reported and answers false.
bool InsertProduct(const QString& code, const QString& name, const QString& unit, const QString& price,
                   const QString& remark);
bool UpdateProduct(const QString& id, const QString& code, const QString& name, const QString& unit,
                   const QString& price, const QString& remark);
bool DeleteProduct(const QString& id);
