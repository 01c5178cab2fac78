/*
 * A table view for statistics results that shows one of two sources. Until setPagedModel is called
 * it shows rows it holds itself in a TextTableModel, seen through a GridSortProxy that sorts only
 * when asked. After setPagedModel it shows the given ReceiptStatModel, which reads and sorts its
 * own rows. A non-null m_paged decides which source headingClicked sorts and which one sheet
 * copies for the exports. m_sortColumn and m_sortOrder track the last heading click so that a
 * second click on the same heading reverses the order.
 */
#include "ui/statistics/StatGridView.h"

#include "core/masterdata/TextTableModel.h"
#include "core/statistics/ReceiptStatModel.h"
#include "ui/common/GridSortProxy.h"
#include "ui/common/GuardedHandler.h"
#include "ui/statistics/GridLineDelegate.h"

#include <QHeaderView>

// Both models are children of the view, so they live as long as it does; the paged model is not,
// and it must outlive the view.
StatGridView::StatGridView(const QString& name, bool verticalLines, QWidget* parent)
    : QTableView(parent), m_model(new TextTableModel(this)), m_proxy(new GridSortProxy(this))
{
    setObjectName(name);
    // Only column 0 is centred, which matches the centred flags that sheet() writes for the
    // exports.
    m_model->setCentredColumns({0});
    m_proxy->setSourceModel(m_model);
    // With dynamic sorting off, new rows from setRows are not re-sorted by an old column; the
    // proxy sorts only when sort() is called.
    m_proxy->setDynamicSortFilter(false);
    setModel(m_proxy);
    setItemDelegate(new GridLineDelegate(verticalLines, this));
    setShowGrid(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setWordWrap(false);
    verticalHeader()->hide();
    // Rows have a fixed height of 24 pixels that the user cannot drag.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(24);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A click on a heading is routed through connectGuarded to headingClicked.
    connectGuarded(horizontalHeader(), &QHeaderView::sectionClicked, this,
                   [this](int column) { headingClicked(column); });
}

void StatGridView::setColumns(const QStringList& headings, const QList<int>& widths)
{
    m_model->setHeadings(headings);
    // The paged model gets the same headings, because once it is set the view shows it and not
    // m_model.
    if (m_paged)
        m_paged->setHeadings(headings);
    // Until a first run the grid holds one empty row under its headings, which an export writes.
    m_model->setRows({QStringList(headings.size(), QString())});
    for (int c = 0; c < widths.size(); ++c)
        setColumnWidth(c, widths.at(c));
}

void StatGridView::setRows(QList<QStringList> rows)
{
    // sort(-1) returns the proxy to source order. Clearing m_sortColumn makes the next click on
    // any heading start ascending again.
    m_proxy->sort(-1);
    m_sortColumn = -1;
    horizontalHeader()->setSortIndicatorShown(false);
    m_model->setRows(std::move(rows));
}

void StatGridView::setPagedModel(ReceiptStatModel* model)
{
    m_paged = model;
    // This replaces the proxy as the view's model, along with its selection model. m_model and
    // m_proxy stay alive but are no longer shown.
    setModel(model);
}

void StatGridView::pagedModelRun()
{
    // Only the indicator and the remembered column are reset here; the paged model is expected to
    // bring its rows back in its own order.
    m_sortColumn = -1;
    horizontalHeader()->setSortIndicatorShown(false);
}

int StatGridView::rowCountShown() const
{
    return model()->rowCount();
}

QString StatGridView::text(int row, int column) const
{
    return model()->index(row, column).data().toString();
}

StatSheet StatGridView::sheet(const QString& title, const QList<bool>& numeric) const
{
    StatSheet s;
    s.title = title;
    // setColumns gives both models the same headings, so m_model's column count also fits the
    // paged model.
    const int columns = m_model->columnCount();
    for (int c = 0; c < columns; ++c) {
        s.headings.append(model()->headerData(c, Qt::Horizontal).toString());
        s.widths.append(columnWidth(c));
        s.centred.append(c == 0);
        // QList::value gives false beyond the end of the list, so an empty `numeric` marks every
        // column as text.
        s.numeric.append(numeric.value(c));
    }
    if (m_paged) {
        s.rows = m_paged->shownRows();
        return s;
    }
    const int rows = m_proxy->rowCount();
    s.rows.reserve(rows);
    for (int r = 0; r < rows; ++r)
        s.rows.append(m_model->rows().at(m_proxy->mapToSource(m_proxy->index(r, 0)).row()));
    return s;
}

void StatGridView::headingClicked(int column)
{
    // With zero or one row there is nothing to order, so the sort indicator stays hidden.
    if (model()->rowCount() < 2)
        return;
    // A second click on the same heading reverses the order.
    const Qt::SortOrder order = column == m_sortColumn && m_sortOrder == Qt::AscendingOrder
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    if (m_paged)
        m_paged->sort(column, order); // throws when the database refuses: the order stays
    else
        m_proxy->sort(column, order);
    // The column and order are saved only after the sort call, so if the paged sort throws, the
    // saved column, order and indicator stay as they were.
    m_sortColumn = column;
    m_sortOrder = order;
    horizontalHeader()->setSortIndicator(column, order);
    horizontalHeader()->setSortIndicatorShown(true);
}
