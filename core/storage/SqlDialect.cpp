/*
 * Builds the SQL fragments that the two engines spell differently. Each function uses the
 * PostgreSQL spelling when the configured database is the server, and the SQLite spelling
 * otherwise. Callers paste the returned text into their statements. Only the two-argument
 * binaryOrder takes the engine from its caller, and binaryOrderKeys uses it to spell each key for
 * a fixed engine.
 */
#include "core/storage/SqlDialect.h"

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

QString SqlDialect::binaryOrderKeys(const QString& field, const QString& direction)
{
    if (ConfiguredDatabaseKind() != DatabaseKind::Server)
        return binaryOrder(field, DatabaseKind::Local) + direction;
    // For "name" and " asc" this yields "(left(name::text, 200) collate \"C\") asc, (name::text
    // collate \"C\") asc"; on the file it yields "name collate binary asc".
    return QStringLiteral("(left(%1::text, %2) collate \"C\")").arg(field).arg(kBoundedPrefix) + direction +
           QStringLiteral(", ") + binaryOrder(field, DatabaseKind::Server) + direction;
}

namespace {

bool onServer()
{
    return ConfiguredDatabaseKind() == DatabaseKind::Server;
}

} // namespace

QString SqlDialect::caseFoldedOrder(const QString& expr)
{
    if (onServer())
        return QStringLiteral("lower((") + expr + QStringLiteral(")::text)");
    return QStringLiteral("(") + expr + QStringLiteral(") collate nocase");
}

QString SqlDialect::shownCents(const QString& field)
{
    if (onServer())
        return QStringLiteral("coalesce(round(%1::numeric, 2) * 100, 0)::bigint").arg(field);
    // The inner round keeps two decimals. The outer round clears the float error of the product
    // before the truncating cast, which would otherwise drop a cent from a value like 1234.9999.
    return QStringLiteral("coalesce(cast(round(round(%1, 2) * 100) as integer), 0)").arg(field);
}

QString SqlDialect::trimmedText(const QString& field)
{
    if (onServer())
        return QStringLiteral("btrim(%1::text, ' ' || chr(9) || chr(10) || chr(11) || chr(12) || chr(13))")
            .arg(field);
    return QStringLiteral("trim(%1, ' ' || char(9, 10, 11, 12, 13))").arg(field);
}

QString SqlDialect::isPlainNumber(const QString& field, const QString& trimmed)
{
    // The server's text columns hold texts only; the file's may hold a number stored as such.
    if (onServer())
        return QStringLiteral("(%1 ~ '^[+-]?([0-9]+[.]?[0-9]*|[.][0-9]+)$')").arg(trimmed);
    // Stored numbers pass on typeof. A text needs a digit, nothing but digits and points after its
    // leading signs, at most one leading sign and at most one point: "+-1" fails the sign test and
    // "1.2.3" the point test.
    return QStringLiteral("(typeof(%1) in ('integer', 'real') or (%2 glob '*[0-9]*' "
                          "and ltrim(%2, '+-') not glob '*[^0-9.]*' "
                          "and length(%2) - length(ltrim(%2, '+-')) <= 1 "
                          "and length(%2) - length(replace(%2, '.', '')) <= 1))")
        .arg(field, trimmed);
}

QString SqlDialect::isDateTimeText(const QString& trimmed)
{
    if (onServer())
        return QStringLiteral("(%1 ~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}( [0-9]{2}:[0-9]{2}:[0-9]{2})?$')")
            .arg(trimmed);
    const QString digits = QStringLiteral("[0-9]");
    const QString date =
        digits.repeated(4) + QLatin1Char('-') + digits.repeated(2) + QLatin1Char('-') + digits.repeated(2);
    const QString time =
        digits.repeated(2) + QLatin1Char(':') + digits.repeated(2) + QLatin1Char(':') + digits.repeated(2);
    // Each part is a run of "[0-9]" classes, so the date pattern reads
    // "[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]".
    return QStringLiteral("(%1 glob '%2' or %1 glob '%2 %3')").arg(trimmed, date, time);
}

QString SqlDialect::toReal(const QString& text)
{
    if (onServer())
        return QStringLiteral("cast(%1 as double precision)").arg(text);
    return QStringLiteral("cast(%1 as real)").arg(text);
}
