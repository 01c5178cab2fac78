/*
 * Holds the text cells of a receipt's entry grid and serves them both to Qt views, by model row
 * and column, and to code, by line numbers 1 to 40. setCell and setData change one cell and signal
 * only a real change, while clearAll empties the editable block with a single signal and showLines
 * refills it from stored lines. Column 0 stores nothing: data and the vertical header compute the
 * number from the row. Views cannot edit column 0 or the amount column, but setCell still writes
 * the amount, which is how totals fill it.
 */
#include "core/receipts/ReceiptLinesModel.h"

#include "core/receipts/ReceiptLine.h"

ReceiptLinesModel::ReceiptLinesModel(QObject* parent) : QAbstractTableModel(parent) {}

QString ReceiptLinesModel::heading(int column)
{
    // Indexed by Column; any other section, such as -1 or 7, yields an empty heading.
    static const QString headings[kColumnCount] = {
        QStringLiteral("序号"),     QStringLiteral("名称及规格"), QStringLiteral("单位"),
        QStringLiteral("数量"),     QStringLiteral("单价"),       QStringLiteral("金额"),
        QStringLiteral("明细备注"),
    };
    return column >= 0 && column < kColumnCount ? headings[column] : QString();
}

QString ReceiptLinesModel::cell(int line, int column) const
{
    // Column 0 is refused because its number is computed; cell(40, 6) reads m_cells[39][6], while
    // cell(41, 1) or cell(1, 0) returns empty.
    if (line < 1 || line > kLineCount || column < 1 || column >= kColumnCount)
        return {};
    return m_cells[line - 1][column];
}

void ReceiptLinesModel::setCell(int line, int column, const QString& text)
{
    if (line < 1 || line > kLineCount || column < 1 || column >= kColumnCount)
        return;
    QString& stored = m_cells[line - 1][column];
    // Equal text returns early, so no dataChanged is emitted and views do not repaint for a write
    // that changes nothing.
    if (stored == text)
        return;
    stored = text;
    const QModelIndex changed = index(line - 1, column);
    Q_EMIT dataChanged(changed, changed, {Qt::DisplayRole, Qt::EditRole});
}

void ReceiptLinesModel::clearLine(int line)
{
    // Starts at ProductColumn so column 0 is untouched; each cell goes through setCell and signals
    // on its own.
    for (int column = ProductColumn; column < kColumnCount; ++column)
        setCell(line, column, QString());
}

void ReceiptLinesModel::clearAll()
{
    // Writes directly instead of through setCell, so one dataChanged over rows 0 to 39 and columns
    // 1 to 6 replaces 240 separate signals; it is emitted even when the grid was already empty.
    for (auto& row : m_cells)
        for (int column = ProductColumn; column < kColumnCount; ++column)
            row[column].clear();
    Q_EMIT dataChanged(index(0, ProductColumn), index(kLineCount - 1, kColumnCount - 1),
                       {Qt::DisplayRole, Qt::EditRole});
}

void ReceiptLinesModel::showLines(const QList<ReceiptLine>& lines)
{
    clearAll();
    // Stops at whichever ends first: with 45 stored lines only the first 40 are shown, and lines
    // past a shorter list stay empty from clearAll.
    for (int line = 1; line <= kLineCount && line <= lines.size(); ++line) {
        const ReceiptLine& l = lines[line - 1];
        setCell(line, ProductColumn, l.product);
        setCell(line, UnitColumn, l.proUnit);
        setCell(line, QuantityColumn, l.num);
        setCell(line, PriceColumn, l.price);
        setCell(line, AmountColumn, l.subTotal);
        setCell(line, RemarkColumn, l.remark);
    }
}

QStringList ReceiptLinesModel::cellTexts() const
{
    QStringList texts;
    texts.reserve(kLineCount * (kColumnCount - 1));
    for (const auto& row : m_cells)
        for (int column = ProductColumn; column < kColumnCount; ++column)
            texts.append(row[column]);
    return texts;
}

QList<LineNumberTexts> ReceiptLinesModel::numberTexts() const
{
    QList<LineNumberTexts> texts;
    texts.reserve(kLineCount);
    for (const auto& row : m_cells)
        texts.append({row[QuantityColumn], row[PriceColumn], row[AmountColumn]});
    return texts;
}

int ReceiptLinesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kLineCount;
}

int ReceiptLinesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant ReceiptLinesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // The number is computed from the row, so m_cells[row][0] is never shown.
        if (index.column() == NumberColumn)
            return QString::number(index.row() + 1);
        return m_cells[index.row()][index.column()];
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    default:
        return {};
    }
}

bool ReceiptLinesModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only EditRole is accepted; the amount column is not refused here, so flags alone keeps views
    // from editing it.
    if (!index.isValid() || role != Qt::EditRole || index.column() == NumberColumn)
        return false;
    setCell(index.row() + 1, index.column(), value.toString());
    return true;
}

QVariant ReceiptLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole) {
        if (orientation == Qt::Horizontal)
            return heading(section);
        // Vertical headers number rows from 1, matching column 0.
        return QString::number(section + 1);
    }
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

Qt::ItemFlags ReceiptLinesModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The amount column is left read-only for views because the totals write it.
    if (index.column() != NumberColumn && index.column() != AmountColumn)
        f |= Qt::ItemIsEditable;
    return f;
}
