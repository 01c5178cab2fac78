#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>

class ResultSet;

namespace report {

/// Rows presented to a report under a user name (frxDsMain ...). Values keep their stored
/// type so that display formats can read numbers and dates.
class ReportDataSource
{
public:
    ReportDataSource() = default;
    ReportDataSource(QString name, QStringList fields, QList<QVariantList> rows);
    /// The rows of an open result set.
    static ReportDataSource fromResultSet(const QString& name, const ResultSet& rs);

    const QString& name() const { return m_name; }
    const QStringList& fields() const { return m_fields; }
    int rowCount() const { return int(m_rows.size()); }
    bool hasField(const QString& field) const;
    /// Adds a field holding the same value on every row (a value computed for the print).
    void addField(const QString& field, const QVariant& value);
    /// The value of a field in a row; null for an unknown field or row.
    QVariant value(int row, const QString& field) const;
    /// As the database writes it (see ResultSet::textOf): 2.00 gives "2", midnight dates lose the time.
    QString text(int row, const QString& field) const;
    /// The column of a field, letter case ignored; -1 for none.
    int column(const QString& field) const;
    /// text(row, field) for the field's column as column() gives it.
    QString textAt(int row, int column, const QString& field) const;
    /// The same source with other rows of the same fields: the index of the fields is shared, not
    /// made again (a batch reads the same statement for every receipt).
    ReportDataSource withRows(QList<QVariantList> rows) const;

private:
    void indexFields();

    QString m_name;
    QStringList m_fields;
    QHash<QString, int> m_index; // lower-cased field name -> column
    QHash<QString, int> m_exact; // each field's own name -> its column as m_index gives it
    QList<QVariantList> m_rows;
};

/// The data sources of one print, by name, each with its current row.
class ReportData
{
public:
    void add(const ReportDataSource& source);
    void clear();
    const ReportDataSource* find(const QString& name) const;
    QStringList names() const;

    /// The row expressions read from; 0 unless a master band is walking the source.
    int currentRow(const QString& name) const;
    void setCurrentRow(const QString& name, int row);

private:
    QList<ReportDataSource> m_sources;
    QList<std::pair<QString, int>> m_current; ///< a few sources: a look along beats hashing the name
};

} // namespace report
