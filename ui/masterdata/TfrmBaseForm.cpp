/*
 * Builds the shared edit-and-list window: an input grid and buttons above a table fed by a
 * TextTableModel behind a GridSortProxy. Derived windows fill it by calling InitGrid and showRows
 * from FormShow, which runs once, on the first show that does not come from the window system.
 * Grid clicks, Space and heading clicks all go through rowReached, which passes only rows with a
 * non-blank ID cell to sgListClick. Row numbers handed out are displayed (proxy) rows, so cellText
 * must be read with those same numbers.
 */
#include "ui/masterdata/TfrmBaseForm.h"

#include "core/masterdata/TextTableModel.h"
#include "ui/common/AutoHideMessageLine.h"
#include "ui/common/GridSortProxy.h"
#include "ui/common/GuardedHandler.h"
#include "ui/common/InputNames.h"
#include "ui/common/ListGridKeys.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Not auto-default, so Enter is routed by keyPressEvent rather than going to whichever button last
// had the focus.
QPushButton* button(const QString& name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setMinimumWidth(80);
    return b;
}

} // namespace

TfrmBaseForm::TfrmBaseForm(QWidget* parent)
    : QWidget(parent), m_model(new TextTableModel(this)), m_proxy(new GridSortProxy(this))
{
    setWindowTitle(QStringLiteral("I'm Base Form")); // every window sets its own

    grpCtrl = new QGroupBox(QStringLiteral("编辑"), this);
    grpCtrl->setObjectName(QStringLiteral("grpCtrl"));
    lblName = new QLabel(QStringLiteral("名称:"), grpCtrl);
    lblName->setObjectName(QStringLiteral("lblName"));
    edtName = new QLineEdit(grpCtrl);
    edtName->setObjectName(QStringLiteral("edtName"));
    nameAfterLabel(edtName, lblName);
    lblMsg = new QLabel(grpCtrl);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    btnAdd = button(QStringLiteral("btnAdd"), QStringLiteral("增加"), grpCtrl);
    btnAdd->setDefault(true);
    btnUpdate = button(QStringLiteral("btnUpdate"), QStringLiteral("修改"), grpCtrl);
    btnDelete = button(QStringLiteral("btnDelete"), QStringLiteral("删除"), grpCtrl);
    btnClean = button(QStringLiteral("btnClean"), QStringLiteral("清空"), grpCtrl);
    // Update and delete start disabled, until a derived window enables them.
    setChangeButtonsEnabled(false);

    m_inputs = new QGridLayout;
    m_inputs->addWidget(lblName, 0, 0);
    m_inputs->addWidget(edtName, 0, 1);
    m_inputs->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblMsg, 1);
    for (QPushButton* b : {btnClean, btnDelete, btnUpdate, btnAdd})
        buttons->addWidget(b);
    auto* editLayout = new QVBoxLayout(grpCtrl);
    editLayout->addLayout(m_inputs);
    editLayout->addLayout(buttons);

    gbList = new QGroupBox(QStringLiteral("记录总数: 0"), this);
    gbList->setObjectName(QStringLiteral("gbList"));
    sgList = new QTableView(gbList);
    sgList->setObjectName(QStringLiteral("sgList"));
    // Column 0 holds the row number that showRows puts in front of each row.
    m_model->setCentredColumns({0});
    m_proxy->setSourceModel(m_model);
    // Dynamic sorting is off, so replacing the rows does not reorder them by itself; order changes
    // only through the explicit sort calls in showRows and headingClicked.
    m_proxy->setDynamicSortFilter(false);
    sgList->setModel(m_proxy);
    sgList->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgList->setSelectionMode(QAbstractItemView::SingleSelection);
    sgList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgList->verticalHeader()->hide();
    sgList->verticalHeader()->setDefaultSectionSize(24);
    sgList->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    sgList->horizontalHeader()->setFixedHeight(22);
    sgList->horizontalHeader()->setSectionsClickable(true);
    sgList->horizontalHeader()->setHighlightSections(false);
    auto* listLayout = new QVBoxLayout(gbList);
    listLayout->addWidget(sgList);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grpCtrl);
    layout->addWidget(gbList, 1);

    // Tab runs from the name box through 增加, 修改, 删除, 清空, the reverse of the buttons' left-to-right
    // placement.
    setTabOrder(edtName, btnAdd);
    setTabOrder(btnAdd, btnUpdate);
    setTabOrder(btnUpdate, btnDelete);
    setTabOrder(btnDelete, btnClean);

    m_message = new AutoHideMessageLine(lblMsg, this);

    connectGuarded(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connectGuarded(btnUpdate, &QPushButton::clicked, this, [this] { btnUpdateClick(); });
    connectGuarded(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    connectGuarded(btnClean, &QPushButton::clicked, this, [this] { btnCleanClick(); });
    connectGuarded(sgList, &QTableView::clicked, this,
                   [this](const QModelIndex& index) { rowReached(index.row()); });
    connectGuarded(sgList->horizontalHeader(), &QHeaderView::sectionClicked, this,
                   [this](int column) { headingClicked(column); });
    // Space takes the highlighted row, as a click would; moving through the rows does not.
    ListGridKeys::install(sgList, [this] { rowReached(sgList->currentIndex().row()); });
}

TfrmBaseForm::~TfrmBaseForm() = default;

void TfrmBaseForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Shown again with its tab, the window keeps its list and the operator's inputs: reloading
    // here would put the unit and remark boxes back to their first entries.
    if (event->spontaneous() || m_loaded)
        return;
    // Only the first show that does not come from the window system loads; the flag is set before
    // FormShow runs.
    m_loaded = true;
    RunGuarded([this] { FormShow(); });
}

void TfrmBaseForm::keyPressEvent(QKeyEvent* event)
{
    // 增加 is the window's default button; a button that has the focus takes Enter itself.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        auto* focused = qobject_cast<QPushButton*>(focusWidget());
        // If no button has the focus, or the focused button is outside this window, Enter goes to
        // 增加; a disabled target passes the key on to QWidget's own handling.
        QPushButton* target = focused && isAncestorOf(focused) ? focused : btnAdd;
        if (target->isEnabled()) {
            target->click(); // the button's own handler runs under the guard
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void TfrmBaseForm::InitGrid(const QStringList& headings, const QList<int>& widths)
{
    m_model->setHeadings(headings);
    sgList->setAccessibleName(windowTitle() + QStringLiteral("列表")); // "产品单位列表"
    for (int column = 0; column < widths.size(); ++column) {
        // Any negative width hides the column, not only -1; visible columns get the width as
        // given, in pixels.
        const bool hidden = widths.at(column) < 0;
        sgList->setColumnHidden(column, hidden);
        if (!hidden)
            sgList->setColumnWidth(column, widths.at(column));
    }
}

void TfrmBaseForm::showRows(const QList<QStringList>& rows, const QString& caption)
{
    // Taken before the rows change; row is -1 when nothing is highlighted, and the column falls
    // back to 0 in that case.
    const int row = sgList->currentIndex().row();
    const int column = sgList->currentIndex().isValid() ? sgList->currentIndex().column() : 0;
    QList<QStringList> numbered;
    numbered.reserve(rows.size());
    for (const QStringList& cells : rows)
        numbered.append(QStringList{QString::number(numbered.size() + 1)} + cells);
    m_refilling = true;
    m_model->setRows(std::move(numbered));
    // Resetting m_sortColumn with the proxy and the header indicator means the next heading click
    // always starts ascending.
    m_proxy->sort(-1); // the rows come back in the list's own order
    m_sortColumn = -1;
    sgList->horizontalHeader()->setSortIndicatorShown(false);
    gbList->setTitle(caption);
    const int count = m_proxy->rowCount();
    // The old row is clamped to the new list: row 7 in a list that now has 5 rows highlights row
    // 4; with no old highlight, or an empty list, nothing is set.
    if (row >= 0 && count > 0)
        sgList->setCurrentIndex(m_proxy->index(std::min(row, count - 1), column));
    m_refilling = false;
}

QString TfrmBaseForm::cellText(int row, int column) const
{
    const QModelIndex index = m_proxy->index(row, column);
    // An out-of-range row or column gives an invalid index, so the result is an empty string.
    return index.isValid() ? index.data().toString() : QString();
}

void TfrmBaseForm::showMessage(const QString& text)
{
    m_message->show(text);
}

void TfrmBaseForm::restartMessageCountdown()
{
    m_message->restartCountdown();
}

void TfrmBaseForm::setChangeButtonsEnabled(bool enabled)
{
    btnUpdate->setEnabled(enabled);
    btnDelete->setEnabled(enabled);
}

void TfrmBaseForm::nameAfterLabel(QWidget* input, QLabel* label)
{
    SetAccessibleName(input, AccessibleNameOf(label->text()));
    label->setBuddy(input);
}

void TfrmBaseForm::headingClicked(int column)
{
    // With fewer than two rows there is no order to change, so the click only goes on to the row
    // handling below.
    if (m_proxy->rowCount() >= 2) {
        // A second click on the same heading reverses the order.
        m_sortOrder = column == m_sortColumn && m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                                  : Qt::AscendingOrder;
        // Example: the first click on column 2 sorts ascending, the second descending, the third
        // ascending again; a click on column 3 then starts ascending.
        m_sortColumn = column;
        m_refilling = true; // the highlighted entry moves with its row
        m_proxy->sort(column, m_sortOrder);
        m_refilling = false;
        QHeaderView* header = sgList->horizontalHeader();
        header->setSortIndicator(column, m_sortOrder);
        header->setSortIndicatorShown(true);
    }
    // A click on the heading is a click on the grid: it takes the highlighted row, if any.
    const QModelIndex current = sgList->currentIndex();
    // A current index alone is not enough: its row must also be selected before it counts as
    // reached.
    if (current.isValid() && sgList->selectionModel()->isRowSelected(current.row(), QModelIndex()))
        rowReached(current.row());
}

void TfrmBaseForm::rowReached(int row)
{
    // A grid without entry rows, or a row without an ID, never gives an ID to the buttons.
    if (row < 0 || row >= m_proxy->rowCount() || cellText(row, 1).trimmed().isEmpty())
        return;
    sgListClick(row);
}
