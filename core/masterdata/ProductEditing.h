#pragma once

#include "core/masterdata/EntryOutcome.h"
#include "core/masterdata/ProductRules.h"

#include <QString>

/// The buttons of the product window as rules. The values are read and checked as
/// StoredProductInput and CheckProductInput say (the name first, then the price); a new product's name must
/// not exist yet in any letter case, while a rename to an existing name is accepted.
EntryOutcome AddProductEntry(const ProductInput& typed);
EntryOutcome ChangeProductEntry(const QString& id, const ProductInput& typed);
EntryOutcome DeleteProductEntry(const QString& id);
