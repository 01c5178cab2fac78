/*
 * Lists receipt template names in a two-column grid (number and name). It opens the selected
 * template in the report designer on a double-click or Enter, and can reopen the template folder
 * or rebuild the list. The list starts from the names the constructor receives and changes only
 * when btnRefreshClick refills the model through FillTemplateGrid. Every resize keeps the name
 * column filling the width left after the number column.
 */
#include "ui/receipts/TfrmTemplate.h"

#include "core/common/Dialogs.h"
#include "core/receipts/ReceiptReport.h"
#include "core/settings/AppPaths.h"
#include "ui/common/GuardedHandler.h"
#include "ui/common/ModalRunner.h"
#include "ui/receipts/ReceiptPrinting.h"
#include "ui/receipts/SearchFileHelper.h"
#include "ui/report/ReportDesigner.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr int kRowHeight = 28;
constexpr int kNumberWidth = 60;

} // namespace

// Delegates to the list constructor, passing the names that TemplateNames returns.
TfrmTemplate::TfrmTemplate(QWidget* parent) : TfrmTemplate(TemplateNames(), parent) {}

TfrmTemplate::TfrmTemplate(const QStringList& templates, QWidget* parent)
    : QWidget(parent), btnOpenFolder(new QPushButton(QStringLiteral("打开模板目录"))),
      btnRefresh(new QPushButton(QStringLiteral("刷新模板列表"))), sg(new QTableView),
      m_model(new QStandardItemModel(0, 2, this))
{
    setObjectName(QStringLiteral("TfrmTemplate"));
    setWindowTitle(QStringLiteral("修改收据模板"));

    auto* instruction = new QLabel(QStringLiteral("双击下面需要修改的收据模板，即可打开模板设计器。\n"
                                                  "移动模块：选择模块，然后按住Ctrl + 上/下/左/右4个箭头\n"
                                                  "修改模块：双击模块，弹出编辑框"));
    instruction->setObjectName(QStringLiteral("lblInstruction"));
    btnOpenFolder->setObjectName(QStringLiteral("btnOpenFolder"));
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    sg->setObjectName(QStringLiteral("sg"));
    sg->setModel(m_model);
    sg->setToolTip(QStringLiteral("双击修改"));
    sg->setAccessibleName(QStringLiteral("模板列表"));
    // The grid is read-only, with a single whole-row selection, so the current index always points
    // at one template row.
    sg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sg->setSelectionBehavior(QAbstractItemView::SelectRows);
    sg->setSelectionMode(QAbstractItemView::SingleSelection);
    sg->setSortingEnabled(false);
    sg->verticalHeader()->hide();
    sg->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    sg->verticalHeader()->setDefaultSectionSize(kRowHeight);
    sg->horizontalHeader()->setFixedHeight(kRowHeight);
    sg->horizontalHeader()->setSectionsClickable(false);
    sg->horizontalHeader()->setHighlightSections(false);

    auto* top = new QHBoxLayout;
    top->addWidget(instruction, 1);
    top->addWidget(btnOpenFolder, 0, Qt::AlignTop);
    top->addWidget(btnRefresh, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(sg, 1);

    connectGuarded(btnOpenFolder, &QPushButton::clicked, this, [this] { btnOpenFolderClick(); });
    connectGuarded(btnRefresh, &QPushButton::clicked, this, [this] { btnRefreshClick(); });
    connectGuarded(sg, &QTableView::doubleClicked, this, [this] { sgDblClick(); });
    // The filter sees keys before the table does, so Enter can be taken over before the view
    // handles it.
    sg->installEventFilter(this);
    FormCreate(templates);
}

bool TfrmTemplate::eventFilter(QObject* watched, QEvent* event)
{
    // Enter on a row opens it like a double-click, so the list works from the keyboard alone.
    if (watched == sg && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            RunGuarded([this] { sgDblClick(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmTemplate::FormCreate(const QStringList& templates)
{
    m_model->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("模板名称")});
    // Fills the model from the given names.
    ListNamesInGrid(templates, m_model);
    FormResize();
}

void TfrmTemplate::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

void TfrmTemplate::FormResize()
{
    sg->setColumnWidth(0, kNumberWidth);
    // The name column gets the table width minus the number column and a 30-pixel margin, clamped
    // at 0. For example, a 500-pixel table gives 410.
    sg->setColumnWidth(1, qMax(0, sg->width() - kNumberWidth - 30));
}

void TfrmTemplate::btnOpenFolderClick()
{
    const QString folder = AppPaths::templateFolder();
    // The folder is opened only when it exists. Otherwise the click does nothing.
    if (QFileInfo(folder).isDir())
        Dialogs::current().openFolder(folder);
}

void TfrmTemplate::btnRefreshClick()
{
    FillTemplateGrid(m_model);
}

void TfrmTemplate::sgDblClick()
{
    const QModelIndex current = sg->currentIndex();
    if (!current.isValid())
        return;
    // The name is always read from column 1 of the current row, so a double-click on the number
    // column opens the same template.
    const QString name = m_model->index(current.row(), 1).data().toString();
    // The designer is a local object, so it exists only for the duration of the ModalRunner::exec
    // call.
    report::ReportDesigner designer(TemplateFilePath(name), this);
    ModalRunner::exec(designer);
}
