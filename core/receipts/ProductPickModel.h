/*
 * Declares the product picker's six-column table model; setProducts replaces the rows, and
 * products() returns them in row order, so a view's row index selects the matching ProductPick.
 */
#pragma once

#include "core/masterdata/ProductSearch.h"

#include <QAbstractTableModel>
#include <QList>

/// The rows of the product picker: 序号, 助记码, 名称及规格, 单位, 单价 (amount text), 明细备注.
class ProductPickModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY(ProductPickModel)

public:
    // Sizes the static heading and width tables and bounds their lookups.
    static constexpr int kColumnCount = 6;

    explicit ProductPickModel(QObject* parent = nullptr);

    static QString heading(int column);
    static int width(int column);

    void setProducts(QList<ProductPick> products);
    const QList<ProductPick>& products() const { return m_products; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<ProductPick> m_products;
};
