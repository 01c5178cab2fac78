/*
 * Holds a query's rows in memory and walks them with a cursor. open, called by QueryRunner, moves
 * in the field names and rows and builds a lower-case name index. first and next move the
 * position, and eof reports when it is past the last row. The typed readers go through cell, which
 * checks that the set is open, the field exists and a row is current. close empties everything, so
 * every later read throws.
 */
#include "core/storage/ResultSet.h"

#include "core/common/AppError.h"
#include "core/common/TextRules.h"

#include <QLocale>
#include <cmath>

void ResultSet::open(QStringList fields, QList<QVariantList> rows)
{
    m_fields = std::move(fields);
    m_rows = std::move(rows);
    m_index.clear();
    for (int i = 0; i < m_fields.size(); ++i)
        m_index.insert(m_fields.at(i).toLower(), i);
    m_pos = 0;
    m_open = true;
}

void ResultSet::close()
{
    m_open = false;
    m_rows.clear();
    m_fields.clear();
    m_index.clear();
    m_pos = 0;
}

void ResultSet::requireOpen() const
{
    if (!m_open)
        throw AppError(QStringLiteral("数据集未打开，无法读取数据。"));
}

int ResultSet::recordCount() const
{
    requireOpen();
    return int(m_rows.size());
}

void ResultSet::first()
{
    requireOpen();
    m_pos = 0;
}

void ResultSet::next()
{
    requireOpen();
    // Stops at the row count, so calling next at the end leaves eof true instead of moving
    // further.
    if (m_pos < m_rows.size())
        ++m_pos;
}

bool ResultSet::eof() const
{
    requireOpen();
    return m_pos >= m_rows.size();
}

int ResultSet::fieldIndex(const QString& field) const
{
    // Needs no open set; after close the index is empty, so every name gives -1.
    return m_index.value(field.toLower(), -1);
}

const QVariant& ResultSet::cell(const QString& field) const
{
    requireOpen();
    const int column = fieldIndex(field);
    if (column < 0)
        throw AppError(QStringLiteral("数据集中没有字段“%1”。").arg(field));
    if (m_pos >= m_rows.size())
        throw AppError(QStringLiteral("数据集已到末尾，无法读取字段“%1”。").arg(field));
    return m_rows.at(m_pos).at(column);
}

QVariant ResultSet::value(const QString& field) const
{
    return cell(field);
}

QString ResultSet::asString(const QString& field) const
{
    return textOf(cell(field), field);
}

double ResultSet::asFloat(const QString& field) const
{
    const QVariant& v = cell(field);
    // A NULL reads as 0, the same as in asInteger.
    if (v.isNull())
        return 0.0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        throw ConvertError(QStringLiteral("“%1”不是有效的数字。").arg(v.toString()));
    return d;
}

int ResultSet::asInteger(const QString& field) const
{
    const QVariant& v = cell(field);
    if (v.isNull())
        return 0;
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (ok)
        return int(n);
    const double d = v.toDouble(&ok);
    if (!ok)
        throw ConvertError(QStringLiteral("“%1”不是有效的整数。").arg(v.toString()));
    // Reached for texts such as "2.5", which toLongLong rejects; llround rounds halves away from
    // zero, giving 3, and "-2.5" gives -3.
    return int(std::llround(d));
}

QString ResultSet::fieldString(int index) const
{
    requireOpen();
    if (index < 0 || index >= m_fields.size())
        throw AppError(QStringLiteral("数据集中没有第 %1 个字段。").arg(index + 1));
    if (m_pos >= m_rows.size())
        throw AppError(QStringLiteral("数据集已到末尾，无法读取数据。"));
    // Reads by position rather than through the name index, but still passes the field's name so
    // the date rule of textOf applies.
    return textOf(m_rows.at(m_pos).at(index), m_fields.at(index));
}

const QStringList& ResultSet::fieldNames() const
{
    requireOpen();
    return m_fields;
}

const QList<QVariantList>& ResultSet::rows() const
{
    requireOpen();
    return m_rows;
}

QString ResultSet::textOf(const QVariant& value, const QString& field)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // With the shortest form, 2.0 becomes "2" and 0.1 stays "0.1".
        return QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    case QMetaType::QString: {
        const QString text = value.toString();
        // Only fields named after a date are read as a stored date-time.
        if (field.contains(QLatin1String("date"), Qt::CaseInsensitive))
            return StoredDateShown(text).toString();
        return text;
    }
    default:
        // Integers, byte arrays and other kinds take QVariant's own text form.
        return value.toString();
    }
}
