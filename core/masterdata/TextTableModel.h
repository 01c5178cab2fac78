#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

/// The texts of a list grid: one heading per column and rows of texts, replaced as a whole in
/// one pass (a reset), so that ten thousand rows fill without a visible pause.
class TextTableModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY(TextTableModel)

public:
    explicit TextTableModel(QObject* parent = nullptr);

    void setHeadings(const QStringList& headings);
    void setRows(QList<QStringList> rows);
    /// Columns whose cells are centred horizontally (every cell is centred vertically).
    void setCentredColumns(const QList<int>& columns);

    QString text(int row, int column) const;
    const QList<QStringList>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList m_headings;
    QList<QStringList> m_rows;
    QList<int> m_centred;
};
