#pragma once

#include "core/receipts/CalcTotalMoney.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <array>

struct ReceiptLine;

/// The entry grid of a receipt: 40 lines of seven columns. Column 0 shows the line number;
/// 1 名称及规格, 2 单位, 3 数量, 4 单价, 5 金额 (written by the totals, not by typing), 6 明细备注.
/// Lines are numbered 1 to 40, as on the form; model row r holds line r + 1.
class ReceiptLinesModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY(ReceiptLinesModel)

public:
    enum Column
    {
        NumberColumn,
        ProductColumn,
        UnitColumn,
        QuantityColumn,
        PriceColumn,
        AmountColumn,
        RemarkColumn
    };
    static constexpr int kLineCount = 40;
    static constexpr int kColumnCount = 7;

    explicit ReceiptLinesModel(QObject* parent = nullptr);

    static QString heading(int column);

    /// The text of a cell; `line` from 1 to 40, `column` from 1 to 6.
    QString cell(int line, int column) const;
    void setCell(int line, int column, const QString& text);
    void clearLine(int line);
    void clearAll();
    /// Shows stored lines from line 1 on, in their order; the lines after them are emptied.
    void showLines(const QList<ReceiptLine>& lines);
    /// Every typed cell's text, lines 1 to 40 and columns 1 to 6: two equal answers mean
    /// nothing was typed in between.
    QStringList cellTexts() const;
    /// The quantity, price and amount texts of lines 1 to 40, as the totals read them.
    QList<LineNumberTexts> numberTexts() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::array<std::array<QString, kColumnCount>, kLineCount> m_cells;
};
