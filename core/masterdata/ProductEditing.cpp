#include "core/masterdata/ProductEditing.h"

#include "core/common/Decimal.h"
#include "core/common/NumberInput.h"
#include "core/common/TextRules.h"
#include "core/masterdata/EditorMessages.h"
#include "core/masterdata/NameLists.h"
#include "core/masterdata/ProductCatalogue.h"

#include <optional>

namespace {

ProductInput readInput(const ProductInput& typed)
{
    return {TrimBlanks(typed.code), TrimBlanks(typed.name), typed.unit,
            NormalizeNumberInput(TrimBlanks(typed.price)), TrimBlanks(typed.remark)};
}

std::optional<EntryOutcome> missingInput(const ProductInput& input)
{
    if (input.name.isEmpty())
        return EntryOutcome{false, EditorMessages::nameMissing(), EntryOutcome::Input::Name};
    if (input.price.isEmpty())
        return EntryOutcome{false, EditorMessages::priceMissing(), EntryOutcome::Input::Price};
    if (!Decimal::tryParse(input.price)) // pasted text: never stored in part, never lost unsaid
        return EntryOutcome{false, EditorMessages::priceNotNumber(input.price), EntryOutcome::Input::Price};
    return std::nullopt;
}

} // namespace

EntryOutcome AddProductEntry(const ProductInput& typed)
{
    const ProductInput input = readInput(typed);
    if (const auto missing = missingInput(input))
        return *missing;
    if (NameExists(QStringLiteral("tb_Product"), input.name))
        return {false, EditorMessages::nameExists(input.name)};
    if (!InsertProduct(input.code, input.name, input.unit, input.price, input.remark))
        return {false, EditorMessages::addFailed()};
    return {true, EditorMessages::added()};
}

EntryOutcome ChangeProductEntry(const QString& id, const ProductInput& typed)
{
    const ProductInput input = readInput(typed);
    if (const auto missing = missingInput(input))
        return *missing;
    if (!UpdateProduct(id, input.code, input.name, input.unit, input.price, input.remark))
        return {false, EditorMessages::updateFailed()};
    return {true, EditorMessages::updated()};
}

EntryOutcome DeleteProductEntry(const QString& id)
{
    if (!DeleteProduct(id))
        return {false, EditorMessages::deleteFailed()};
    return {true, EditorMessages::deleted()};
}
