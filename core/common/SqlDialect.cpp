/*
 * Chooses how the engine spells a byte-wise ordering; the one-argument form uses the configured
 * database kind.
 */
#include "core/common/SqlDialect.h"

QString SqlDialect::binaryOrder(const QString& field, DatabaseKind kind)
{
    if (kind == DatabaseKind::Server)
        return QStringLiteral("(") + field + QStringLiteral("::text collate \"C\")");
    return field + QStringLiteral(" collate binary");
}

QString SqlDialect::binaryOrder(const QString& field)
{
    return binaryOrder(field, ConfiguredDatabaseKind());
}
