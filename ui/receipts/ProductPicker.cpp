/*
 * Shows search results in a read-only grid that floats over a host widget and stays hidden until
 * it is shown beside a cell. m_chosen separates a row the operator picked from one that is merely
 * selected first. search sets it only for typed, non-blank text, while arrow moves and clicks
 * always set it, and selectedProduct answers nothing while it is false. The entry panel calls
 * search and showBeside as the product cell changes, moveSelection for the arrow keys, and
 * selectedProduct when it takes a product.
 */
#include "ui/receipts/ProductPicker.h"

#include "core/receipts/ProductPickModel.h"

#include <QHeaderView>

ProductPicker::ProductPicker(QWidget* parent) : QTableView(parent), m_model(new ProductPickModel(this))
{
    setObjectName(QStringLiteral("sgSelectProduct"));
    setToolTip(QStringLiteral("按ESC: 关闭"));
    setAccessibleName(QStringLiteral("产品列表"));
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(24);
    for (int column = 0; column < ProductPickModel::kColumnCount; ++column)
        setColumnWidth(column, ProductPickModel::width(column));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    // The width is the sum of the column widths plus both frame edges and the scroll bar. The
    // height fits the header and ten rows at the 24-pixel row height set above.
    int width = 2 * frameWidth() + 18; // room for the scroll bar
    for (int column = 0; column < ProductPickModel::kColumnCount; ++column)
        width += ProductPickModel::width(column);
    resize(width, 2 * frameWidth() + horizontalHeader()->sizeHint().height() + 10 * 24);
    hide();
    // A click chooses the row even if it was already selected, so a click on the first row takes
    // it too.
    connect(this, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (!index.isValid())
            return;
        m_chosen = true;
        Q_EMIT productClicked();
    });
}

void ProductPicker::search(const QString& text, bool typed)
{
    std::optional<QList<ProductPick>> products = SearchProducts(text);
    if (!products)
        return;
    m_model->setProducts(std::move(*products));
    // The first row is selected so that Enter and the arrows have a place to start, but it counts
    // as chosen only after typed text.
    if (m_model->rowCount() > 0)
        selectRow(0);
    // Blank typed text does not choose: a cell typed empty leaves m_chosen false, and Enter then
    // takes nothing.
    m_chosen = typed && !text.trimmed().isEmpty();
}

std::optional<ProductPick> ProductPicker::selectedProduct() const
{
    if (!m_chosen)
        return std::nullopt;
    // Even when chosen, there is no product without a selected row.
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.isEmpty())
        return std::nullopt;
    return m_model->products().value(rows.first().row());
}

void ProductPicker::moveSelection(int delta)
{
    const int count = m_model->rowCount();
    if (count == 0)
        return;
    const QModelIndexList rows = selectionModel()->selectedRows();
    // With nothing selected, current is −1, so a delta of 1 lands on row 0. Clamping keeps row 9
    // plus 1 on row 9 when there are ten rows.
    const int current = rows.isEmpty() ? -1 : rows.first().row();
    const int next = std::clamp(current + delta, 0, count - 1);
    selectRow(next);
    m_chosen = true;
    scrollTo(m_model->index(next, 0));
}

void ProductPicker::showBeside(const QRect& cell)
{
    if (m_model->rowCount() == 0) {
        hide(); // an empty picker would only cover the totals and the payer boxes
        return;
    }
    const QWidget* area = parentWidget();
    int x = cell.left();
    int y = cell.bottom() + 1;
    if (area) {
        // The picker flips above the cell only when it would run past the host's bottom and fits
        // wholly above. Then both coordinates are clamped, and max(0, …) keeps a picker larger
        // than the host at its top-left.
        if (y + height() > area->height() && cell.top() - height() >= 0)
            y = cell.top() - height();
        x = std::clamp(x, 0, std::max(0, area->width() - width()));
        y = std::clamp(y, 0, std::max(0, area->height() - height()));
    }
    move(x, y);
    show();
    // raise puts the picker above its sibling widgets in the host.
    raise();
}
