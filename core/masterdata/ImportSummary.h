#pragma once

#include <QString>

/// How the rows of an import were counted: added, updated, skipped (stored already, or changes
/// that were not asked for) and refused.
struct ImportSummary
{
    int added = 0;
    int updated = 0;
    int skipped = 0;
    int refused = 0;

    /// "新增 N，更新 M，跳过 K，拒绝 R".
    QString text() const;
    bool operator==(const ImportSummary&) const = default;
};

/// Whether the changed rows of a product import are written too.
enum class ImportMode
{
    NewOnly,
    NewAndChanged
};
