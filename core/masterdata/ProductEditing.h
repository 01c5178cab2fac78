#pragma once

#include "core/masterdata/EntryOutcome.h"

#include <QString>

/// The inputs of the product window as typed.
struct ProductInput
{
    QString code;
    QString name;
    QString unit;
    QString price;
    QString remark;
};

/// The buttons of the product window as rules. Code, name, price and remark are read without
/// the blanks and control characters around them, the unit exactly as typed. The name is
/// checked first, then the price; a new product's name must not exist yet in any letter case,
/// while a rename to an existing name is accepted.
EntryOutcome AddProductEntry(const ProductInput& typed);
EntryOutcome ChangeProductEntry(const QString& id, const ProductInput& typed);
EntryOutcome DeleteProductEntry(const QString& id);
