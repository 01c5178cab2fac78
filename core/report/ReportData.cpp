/*
 * Holds named tables of rows for one print and answers field lookups by name. ReportDataSource
 * keeps its rows with two name indexes, and indexFields rebuilds both whenever the field list
 * changes. ReportData keeps the sources of a print, replacing a source of the same name, and keeps
 * a current row per source name for expression evaluation to read.
 */
#include "core/report/ReportData.h"

#include "core/storage/ResultSet.h"

namespace report {

ReportDataSource::ReportDataSource(QString name, QStringList fields, QList<QVariantList> rows)
    : m_name(std::move(name)), m_fields(std::move(fields)), m_rows(std::move(rows))
{
    indexFields();
}

void ReportDataSource::indexFields()
{
    // Rebuilt from scratch, so a field added later is indexed like the rest. Where two fields
    // differ only in case, the later column wins in m_index, and m_exact sends both names there:
    // fields "Id","ID" map both to column 1.
    m_index.clear();
    m_exact.clear();
    for (int i = 0; i < m_fields.size(); ++i)
        m_index.insert(m_fields.at(i).toLower(), i);
    // A template names a field as the table spells it: found without lower-casing the name.
    for (const QString& field : std::as_const(m_fields))
        m_exact.insert(field, m_index.value(field.toLower()));
}

int ReportDataSource::column(const QString& field) const
{
    // The exact-spelling table is tried first, so a name spelled as the table spells it skips the
    // toLower copy.
    if (const auto exact = m_exact.constFind(field); exact != m_exact.cend())
        return *exact;
    return m_index.value(field.toLower(), -1);
}

ReportDataSource ReportDataSource::fromResultSet(const QString& name, const ResultSet& rs)
{
    return ReportDataSource(name, rs.fieldNames(), rs.rows());
}

bool ReportDataSource::hasField(const QString& field) const
{
    return column(field) >= 0;
}

void ReportDataSource::addField(const QString& field, const QVariant& value)
{
    m_fields.append(field);
    indexFields();
    for (QVariantList& row : m_rows) {
        // Each row is first brought to the old field count, padding short rows with nulls and
        // cutting long ones, so the appended value lands at the new column's index.
        row.resize(m_fields.size() - 1);
        row.append(value);
    }
}

QVariant ReportDataSource::value(int row, const QString& field) const
{
    const int c = column(field);
    // A row shorter than the field list gives null for its missing columns instead of reading past
    // its end.
    if (c < 0 || row < 0 || row >= m_rows.size() || c >= m_rows.at(row).size())
        return {};
    return m_rows.at(row).at(c);
}

QString ReportDataSource::text(int row, const QString& field) const
{
    return textAt(row, column(field), field);
}

QString ReportDataSource::textAt(int row, int column, const QString& field) const
{
    if (column < 0 || row < 0 || row >= m_rows.size() || column >= m_rows.at(row).size())
        return {};
    const QVariant& v = m_rows.at(row).at(column);
    // A null value gives an empty text and never reaches ResultSet::textOf.
    return v.isNull() ? QString() : ResultSet::textOf(v, field);
}

ReportDataSource ReportDataSource::withRows(QList<QVariantList> rows) const
{
    ReportDataSource other = *this;
    // The copy keeps the name, the fields and both indexes; only the rows change.
    other.m_rows = std::move(rows);
    return other;
}

void ReportData::add(const ReportDataSource& source)
{
    for (ReportDataSource& existing : m_sources)
        if (existing.name() == source.name()) {
            // A source with the same name replaces the earlier one where it stands, so names()
            // keeps its order.
            existing = source;
            return;
        }
    m_sources.append(source);
}

void ReportData::clear()
{
    m_sources.clear();
    m_current.clear();
}

const ReportDataSource* ReportData::find(const QString& name) const
{
    for (const ReportDataSource& s : m_sources)
        if (s.name() == name)
            return &s;
    return nullptr;
}

QStringList ReportData::names() const
{
    QStringList list;
    for (const ReportDataSource& s : m_sources)
        list.append(s.name());
    return list;
}

int ReportData::currentRow(const QString& name) const
{
    for (const auto& [source, row] : m_current)
        if (source == name)
            return row;
    // A source whose row was never set reads row 0.
    return 0;
}

void ReportData::setCurrentRow(const QString& name, int row)
{
    for (auto& current : m_current)
        if (current.first == name) {
            current.second = row;
            return;
        }
    // The first call for a name appends its entry; later calls update that entry in place.
    m_current.append({name, row});
}

} // namespace report
