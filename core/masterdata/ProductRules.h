#pragma once

#include <QString>

/// A product's values as the product window takes them typed and the import reads them from a
/// file.
struct ProductInput
{
    QString code;
    QString name;
    QString unit;
    QString price;
    QString remark;
};

/// What keeps a product's values from being stored.
enum class ProductProblem
{
    None,
    NameMissing,
    PriceMissing,
    PriceNotNumber,
    PriceTooLarge ///< more than ten whole digits: a receipt line could not take it
};

/// The values as they are stored: code, name, price and remark without the blanks and control
/// characters around them (full-width digits of the price made plain), the unit exactly as given,
/// blanks included. A unit that is not in the unit list is stored too.
ProductInput StoredProductInput(const ProductInput& given);

/// Whether the values (as StoredProductInput gives them) may be stored: a name, and a price that
/// is a number, negative ones included, of at most ten whole digits. The product window and the
/// import both ask this.
ProductProblem CheckProductInput(const ProductInput& input);
