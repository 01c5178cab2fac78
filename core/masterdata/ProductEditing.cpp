/*
 * Applies the product window's add, change and delete buttons. StoredProductInput normalises the
 * typed values, missingInput turns CheckProductInput's verdict into an EntryOutcome naming the
 * input to correct, and only then does the catalogue run its statement. Only adding refuses a name
 * already present in tb_Product.
 */
#include "core/masterdata/ProductEditing.h"

#include "core/masterdata/EditorMessages.h"
#include "core/masterdata/NameLists.h"
#include "core/masterdata/ProductCatalogue.h"

#include <optional>

namespace {

/// A price of more than ten whole digits goes on to the catalogue, which refuses it with its report.
std::optional<EntryOutcome> missingInput(const ProductInput& input)
{
    switch (CheckProductInput(input)) {
    case ProductProblem::NameMissing:
        return EntryOutcome{false, EditorMessages::nameMissing(), EntryOutcome::Input::Name};
    case ProductProblem::PriceMissing:
        return EntryOutcome{false, EditorMessages::priceMissing(), EntryOutcome::Input::Price};
    case ProductProblem::PriceNotNumber: // pasted text: never stored in part, never lost unsaid
        return EntryOutcome{false, EditorMessages::priceNotNumber(input.price), EntryOutcome::Input::Price};
    case ProductProblem::PriceTooLarge:
    case ProductProblem::None:
        break;
    }
    return std::nullopt;
}

} // namespace

EntryOutcome AddProductEntry(const ProductInput& typed)
{
    const ProductInput input = StoredProductInput(typed);
    // Stops at the first problem found, so an empty name is reported while a bad price goes
    // unmentioned.
    if (const auto missing = missingInput(input))
        return *missing;
    // The existence check uses the normalised name, the same text that would be stored.
    if (NameExists(QStringLiteral("tb_Product"), input.name))
        return {false, EditorMessages::nameExists(input.name)};
    // Any failed insert, including a price the catalogue refuses as too large, becomes the general
    // add-failed message here.
    if (!InsertProduct(input.code, input.name, input.unit, input.price, input.remark))
        return {false, EditorMessages::addFailed()};
    return {true, EditorMessages::added()};
}

EntryOutcome ChangeProductEntry(const QString& id, const ProductInput& typed)
{
    const ProductInput input = StoredProductInput(typed);
    if (const auto missing = missingInput(input))
        return *missing;
    // Change skips the existence check. A non-numeric id fails inside UpdateProduct and shows up
    // as the update-failed message.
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
