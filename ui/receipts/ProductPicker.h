#pragma once

#include "core/masterdata/ProductSearch.h"

#include <QTableView>
#include <optional>

class ProductPickModel;

/// The floating product picker of the entry grid (sgSelectProduct): a grid of products with
/// whole-row selection, ten rows high, that never takes the keyboard focus from the cell being
/// typed in. A click on a row asks for that product to be taken (with its remark).
class ProductPicker : public QTableView
{
    Q_OBJECT
    Q_DISABLE_COPY(ProductPicker)

public:
    explicit ProductPicker(QWidget* parent);

    /// Shows the products of SearchProducts(text); keeps what it showed when the search fails.
    /// `typed`: the operator typed the text (else the cursor only arrived on the cell).
    void search(const QString& text, bool typed);
    /// The product of the selected row, once the operator chose it: typed a text it matches,
    /// moved in the picker or clicked a row. Nothing for the row that is merely first.
    std::optional<ProductPick> selectedProduct() const;
    /// Moves the selection up (negative) or down.
    void moveSelection(int delta);
    /// Shows the picker just below the cell (`cell` in the parent's coordinates), or above it
    /// when there is no room below, kept inside the parent. Hidden instead while no product matches.
    void showBeside(const QRect& cell);

Q_SIGNALS:
    void productClicked();

private:
    ProductPickModel* m_model;
    bool m_chosen = false;
};
