#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

/// The rows a query returned, read in full when it opened. A closed set (its query failed)
/// throws AppError on every read, which ends the user action in progress.
class ResultSet
{
public:
    bool isOpen() const { return m_open; }
    int recordCount() const;

    void first();
    void next();
    bool eof() const;

    /// The field of the current row as the database's text form: numbers in their shortest form
    /// (2.00 gives 2), date-times as 'yyyy-MM-dd HH:mm:ss' with the time left off at midnight.
    QString asString(const QString& field) const;
    /// Throws ConvertError when the value is not a number.
    double asFloat(const QString& field) const;
    int asInteger(const QString& field) const;
    QVariant value(const QString& field) const;
    /// The first field (or any field by position) of the current row as text.
    QString fieldString(int index = 0) const;

    /// Whole-table access for grids that fill in one pass.
    const QStringList& fieldNames() const;
    const QList<QVariantList>& rows() const;
    int fieldIndex(const QString& field) const; ///< -1 when there is no such field

    /// The text form of one stored value (see asString); `field` decides whether a date-time shape is
    /// shortened.
    static QString textOf(const QVariant& value, const QString& field = QString());

    void close();

private:
    friend class QueryRunner;
    void open(QStringList fields, QList<QVariantList> rows);
    const QVariant& cell(const QString& field) const;
    void requireOpen() const;

    bool m_open = false;
    int m_pos = 0;
    QStringList m_fields;
    QHash<QString, int> m_index; // lower-cased field name -> position
    QList<QVariantList> m_rows;
};
