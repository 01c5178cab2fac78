/*
 * Backs a read-only grid view with a list of headings and rows of texts, both held by value.
 * setHeadings and setRows each swap their whole list inside a model reset, so attached views query
 * everything again in one pass. The column count follows the headings, not the rows, so a row's
 * cells beyond the headings are never shown.
 */
#include "core/masterdata/TextTableModel.h"

TextTableModel::TextTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void TextTableModel::setHeadings(const QStringList& headings)
{
    if (headings == m_headings)
        return; // the rows and the highlighted one stay
    beginResetModel();
    m_headings = headings;
    endResetModel();
}

void TextTableModel::setRows(QList<QStringList> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// Emits neither a reset nor dataChanged, so the new alignment shows only when a view next asks
// data() for a cell.
void TextTableModel::setCentredColumns(const QList<int>& columns)
{
    m_centred = columns;
}

QString TextTableModel::text(int row, int column) const
{
    // Both indices are bounds-checked, so any cell out of range, including one past the end of a
    // short row, reads as an empty string.
    if (row < 0 || row >= m_rows.size())
        return QString();
    const QStringList& cells = m_rows.at(row);
    return column >= 0 && column < cells.size() ? cells.at(column) : QString();
}

int TextTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TextTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_headings.size());
}

QVariant TextTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return text(index.row(), index.column());
    if (role == Qt::TextAlignmentRole) {
        const Qt::Alignment horizontal =
            m_centred.contains(index.column()) ? Qt::AlignHCenter : Qt::AlignLeft;
        return QVariant::fromValue(horizontal | Qt::AlignVCenter);
    }
    return QVariant();
}

QVariant TextTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_headings.size())
        return m_headings.at(section);
    // Row headers count from 1: section 0 shows 1.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    return QVariant();
}
