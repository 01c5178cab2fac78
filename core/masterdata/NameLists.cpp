/*
 * Wraps the SQL for the name-list tables: existence check, read, insert, rename and delete. Each
 * statement is built as a Statement with the table name spliced into its text and every value
 * bound as a parameter. Rename and delete first turn the editor's text ID into a number through
 * RowId, and answer false without running any statement when it is not one.
 */
#include "core/masterdata/NameLists.h"

#include "core/storage/AdoHelper.h"

bool NameExists(const QString& table, const QString& name)
{
    return Exists(table, QStringLiteral("Name"), name, true);
}

Statement NameChoicesStatement(const QString& table)
{
    // Unlike ReadNameList, this statement has no order clause, so the drop-down gets rows in
    // whatever order the database returns.
    return Statement{QStringLiteral(" select * "), QStringLiteral(" from ") + table};
}

std::optional<QList<NameEntry>> ReadNameList(const QString& table)
{
    ResultSet rs;
    GetQuery(rs, Statement{QStringLiteral(" select * "), QStringLiteral(" from ") + table,
                           QStringLiteral(" order by ID desc ")});
    // A failed read returns no list rather than an empty one, so callers can tell a failed query
    // from an empty table.
    if (!rs.isOpen())
        return std::nullopt;
    // Columns are found by name, so the order in which select * returns them does not matter.
    const int id = rs.fieldIndex(QStringLiteral("ID"));
    const int name = rs.fieldIndex(QStringLiteral("Name"));
    QList<NameEntry> entries;
    entries.reserve(rs.recordCount());
    for (const QVariantList& row : rs.rows())
        entries.append({ResultSet::textOf(row.at(id), QStringLiteral("ID")),
                        ResultSet::textOf(row.at(name), QStringLiteral("Name"))});
    return entries;
}

bool InsertName(const QString& table, const QString& name)
{
    return ExecInsert(Statement{QStringLiteral(" insert into ") + table + QStringLiteral("(Name)"),
                                QStringLiteral(" values(?)")}
                          .bind(name));
}

bool UpdateName(const QString& table, const QString& id, const QString& name)
{
    const std::optional<qlonglong> row = RowId(id);
    if (!row)
        return false;
    return ExecUpdate(Statement{QStringLiteral(" update ") + table, QStringLiteral(" set Name=?"),
                                QStringLiteral(" where ID=?")}
                          .bind(name)
                          .bind(*row));
}

bool DeleteName(const QString& table, const QString& id)
{
    const std::optional<qlonglong> row = RowId(id);
    if (!row)
        return false;
    return ExecDelete(
        Statement{QStringLiteral(" delete from ") + table, QStringLiteral(" where ID=?")}.bind(*row));
}

std::optional<qlonglong> RowId(const QString& id)
{
    bool ok = false;
    // "42" gives 42, while "" or a heading text such as "ID" gives nothing.
    const qlonglong value = id.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}
