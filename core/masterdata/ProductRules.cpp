/*
 * Turns a product's typed or imported values into their stored form and checks them by the rules
 * the product window and the import share.
 */
#include "core/masterdata/ProductRules.h"

#include "core/common/Decimal.h"
#include "core/common/NumberInput.h"
#include "core/common/TextRules.h"

ProductInput StoredProductInput(const ProductInput& given)
{
    return {TrimBlanks(given.code), TrimBlanks(given.name), given.unit,
            NormalizeNumberInput(TrimBlanks(given.price)), TrimBlanks(given.remark)};
}

ProductProblem CheckProductInput(const ProductInput& input)
{
    // Built once; abs() applies the limit to negative prices too, so 9999999999.99 passes while
    // 10000000000 or -10000000000 is refused.
    static const Decimal limit = Decimal::parse(QStringLiteral("10000000000"));
    if (input.name.isEmpty())
        return ProductProblem::NameMissing;
    if (input.price.isEmpty())
        return ProductProblem::PriceMissing;
    const std::optional<Decimal> price = Decimal::tryParse(input.price);
    if (!price)
        return ProductProblem::PriceNotNumber;
    if (price->abs() >= limit)
        return ProductProblem::PriceTooLarge;
    return ProductProblem::None;
}
