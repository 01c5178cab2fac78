#include "ui/receipts/TfrmTemplate.h"

#include "core/common/Dialogs.h"
#include "core/receipts/ReceiptReport.h"
#include "core/settings/AppPaths.h"
#include "ui/common/GuardedHandler.h"
#include "ui/receipts/ReceiptPrinting.h"
#include "ui/receipts/SearchFileHelper.h"
#include "ui/report/ModalRunner.h"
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

TfrmTemplate::TfrmTemplate(QWidget* parent) : TfrmTemplate(TemplateNames(), parent) {}

TfrmTemplate::TfrmTemplate(const QStringList& templates, QWidget* parent)
    : QWidget(parent), m_btnOpenFolder(new QPushButton(QStringLiteral("打开模板目录"))),
      m_btnRefresh(new QPushButton(QStringLiteral("刷新模板列表"))), m_sg(new QTableView),
      m_model(new QStandardItemModel(0, 2, this))
{
    setObjectName(QStringLiteral("TfrmTemplate"));
    setWindowTitle(QStringLiteral("修改收据模板"));

    auto* instruction = new QLabel(QStringLiteral("双击下面需要修改的收据模板，即可打开模板设计器。\n"
                                                  "移动模块：选择模块，然后按住Ctrl + 上/下/左/右4个箭头\n"
                                                  "修改模块：双击模块，弹出编辑框"));
    instruction->setObjectName(QStringLiteral("lblInstruction"));
    m_btnOpenFolder->setObjectName(QStringLiteral("btnOpenFolder"));
    m_btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    m_sg->setObjectName(QStringLiteral("sg"));
    m_sg->setModel(m_model);
    m_sg->setToolTip(QStringLiteral("双击修改"));
    m_sg->setAccessibleName(QStringLiteral("模板列表"));
    m_sg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_sg->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_sg->setSelectionMode(QAbstractItemView::SingleSelection);
    m_sg->setSortingEnabled(false);
    m_sg->verticalHeader()->hide();
    m_sg->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_sg->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_sg->horizontalHeader()->setFixedHeight(kRowHeight);
    m_sg->horizontalHeader()->setSectionsClickable(false);
    m_sg->horizontalHeader()->setHighlightSections(false);

    auto* top = new QHBoxLayout;
    top->addWidget(instruction, 1);
    top->addWidget(m_btnOpenFolder, 0, Qt::AlignTop);
    top->addWidget(m_btnRefresh, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_sg, 1);

    connectGuarded(m_btnOpenFolder, &QPushButton::clicked, this, [this] { btnOpenFolderClick(); });
    connectGuarded(m_btnRefresh, &QPushButton::clicked, this, [this] { btnRefreshClick(); });
    connectGuarded(m_sg, &QTableView::doubleClicked, this, [this] { sgDblClick(); });
    m_sg->installEventFilter(this);
    FormCreate(templates);
}

bool TfrmTemplate::eventFilter(QObject* watched, QEvent* event)
{
    // Enter on a row opens it like a double-click, so the list works from the keyboard alone.
    if (watched == m_sg && event->type() == QEvent::KeyPress) {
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
    m_sg->setColumnWidth(0, kNumberWidth);
    m_sg->setColumnWidth(1, qMax(0, m_sg->width() - kNumberWidth - 30));
}

void TfrmTemplate::btnOpenFolderClick()
{
    const QString folder = AppPaths::templateFolder();
    if (QFileInfo(folder).isDir())
        Dialogs::current().openFolder(folder);
}

void TfrmTemplate::btnRefreshClick()
{
    FillTemplateGrid(m_model);
}

void TfrmTemplate::sgDblClick()
{
    const QModelIndex current = m_sg->currentIndex();
    if (!current.isValid())
        return;
    const QString name = m_model->index(current.row(), 1).data().toString();
    report::ReportDesigner designer(TemplateFilePath(name), this);
    report::ModalRunner::exec(designer);
}
