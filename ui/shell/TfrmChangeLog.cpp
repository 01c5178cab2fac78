/*
 * Builds the administrators' change-log window: date, user, operation and receipt-number filters,
 * four action buttons and a read-only grid backed by a TextTableModel. A query turns the filters
 * into a ChangeLogFilter, keeps the matching entries in m_rows and gives the model one row of
 * cells per entry in the same order, so grid row i and m_rows[i] describe the same entry.
 * selectedRow, the restore, the export and the detail window all rely on that pairing. The buttons
 * and the double-click are wired through connectGuarded, and every button handler first checks the
 * administrator right it needs.
 */
#include "ui/shell/TfrmChangeLog.h"

#include "core/common/AppError.h"
#include "core/common/Clock.h"
#include "core/common/Dialogs.h"
#include "core/common/ExportTarget.h"
#include "core/common/XlsxExport.h"
#include "core/masterdata/TextTableModel.h"
#include "core/receipts/ReceiptAudit.h"
#include "core/receipts/ReceiptSnapshot.h"
#include "core/shell/ChangeLogView.h"
#include "core/storage/ChangeLog.h"
#include "core/users/Session.h"
#include "ui/common/GuardedHandler.h"
#include "ui/common/InputNames.h"
#include "ui/common/LineQuestion.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// First item of the operation combo; when it is selected the query sends an empty operation rather
// than this text.
const QString kAllOperations = QStringLiteral("全部");
} // namespace

TfrmChangeLog::TfrmChangeLog(QWidget* parent) : QWidget(parent), m_model(new TextTableModel(this))
{
    setObjectName(QStringLiteral("TfrmChangeLog"));
    setWindowTitle(QStringLiteral("操作日志"));
    chkDate = new QCheckBox(QStringLiteral("日期:"), this);
    chkDate->setObjectName(QStringLiteral("chkDate"));
    // The range defaults to the last month up to today and is passed with every query; chkDate
    // only decides the filter's useDate flag.
    deBegin = new QDateEdit(Clock::today().addMonths(-1), this);
    deBegin->setObjectName(QStringLiteral("deBegin"));
    deEnd = new QDateEdit(Clock::today(), this);
    deEnd->setObjectName(QStringLiteral("deEnd"));
    for (QDateEdit* d : {deBegin, deEnd}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    edtUser = new QLineEdit(this);
    edtUser->setObjectName(QStringLiteral("edtUser"));
    cbOperation = new QComboBox(this);
    cbOperation->setObjectName(QStringLiteral("cbOperation"));
    cbOperation->addItem(kAllOperations);
    // The logged operations follow the all-operations item, so index 0 is that item.
    cbOperation->addItems(ChangeLog::operations());
    edtReceiptNO = new QLineEdit(this);
    edtReceiptNO->setObjectName(QStringLiteral("edtReceiptNO"));
    // Creates each button parented to this window with a fixed object name, so it can be found by
    // that name.
    const auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    btnQuery = button("btnQuery", QStringLiteral("查询"));
    btnCheck = button("btnCheck", QStringLiteral("检查日志"));
    btnRestore = button("btnRestore", QStringLiteral("恢复删除的收据"));
    btnExport = button("btnExport", QStringLiteral("导出Excel"));
    sgList = new QTableView(this);
    sgList->setObjectName(QStringLiteral("sgList"));
    sgList->setModel(m_model);
    // Whole-row, single selection without editing: the restore and the detail window act on the
    // current row only.
    sgList->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgList->setSelectionMode(QAbstractItemView::SingleSelection);
    sgList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgList->horizontalHeader()->setStretchLastSection(true);
    // Headings, centred columns and widths are set once here; each query only replaces the rows
    // that fill these columns.
    m_model->setHeadings(ChangeLogView::headings());
    m_model->setCentredColumns({0, 1, 2, 3, 4});
    const QList<int> widths = ChangeLogView::widths();
    // Columns beyond the widths list keep their default width, and the last column stretches to
    // fill the rest.
    for (int column = 0; column < widths.size(); ++column)
        sgList->setColumnWidth(column, widths.at(column));

    // Screen readers name each filter by its caption.
    SetAccessibleName(deBegin, QStringLiteral("开始日期"));
    SetAccessibleName(deEnd, QStringLiteral("结束日期"));
    SetAccessibleName(edtUser, QStringLiteral("用户"));
    SetAccessibleName(cbOperation, QStringLiteral("操作"));
    SetAccessibleName(edtReceiptNO, QStringLiteral("收据单号"));
    SetAccessibleName(sgList, QStringLiteral("操作日志"));
    auto* filters = new QHBoxLayout;
    filters->addWidget(chkDate);
    filters->addWidget(deBegin);
    filters->addWidget(new QLabel(QStringLiteral("至"), this));
    filters->addWidget(deEnd);
    filters->addWidget(new QLabel(QStringLiteral("用户:"), this));
    filters->addWidget(edtUser);
    filters->addWidget(new QLabel(QStringLiteral("操作:"), this));
    filters->addWidget(cbOperation);
    filters->addWidget(new QLabel(QStringLiteral("收据单号:"), this));
    filters->addWidget(edtReceiptNO);
    filters->addStretch(1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnQuery, btnCheck, btnRestore, btnExport})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addLayout(buttons);
    layout->addWidget(sgList, 1);

    connectGuarded(btnQuery, &QPushButton::clicked, this, [this] { btnQueryClick(); });
    connectGuarded(btnCheck, &QPushButton::clicked, this, [this] { btnCheckClick(); });
    connectGuarded(btnRestore, &QPushButton::clicked, this, [this] { btnRestoreClick(); });
    connectGuarded(btnExport, &QPushButton::clicked, this, [this] { btnExportClick(); });
    connectGuarded(sgList, &QTableView::doubleClicked, this, [this] { sgListDblClick(); });
}

// Replaces m_rows and the whole grid with the entries matching the filters. Cells are built from
// each entry in list order, which keeps grid rows and m_rows aligned for selectedRow.
void TfrmChangeLog::btnQueryClick()
{
    if (!RequireAdministrator(AdminOnly::kViewChangeLog))
        return;
    ChangeLogFilter f;
    f.useDate = chkDate->isChecked();
    f.begin = deBegin->date();
    f.end = deEnd->date();
    f.userName = edtUser->text();
    // Example: with 全部 selected the operation is an empty string; any other item is passed as its
    // text.
    f.operation = cbOperation->currentText() == kAllOperations ? QString() : cbOperation->currentText();
    f.receiptNO = edtReceiptNO->text();
    m_rows = ChangeLogView::rows(f);
    QList<QStringList> cells;
    cells.reserve(m_rows.size());
    for (const ChangeLogEntry& e : std::as_const(m_rows))
        cells.append(ChangeLogView::cells(e));
    m_model->setRows(std::move(cells));
}

void TfrmChangeLog::btnCheckClick()
{
    if (!RequireAdministrator(AdminOnly::kViewChangeLog))
        return;
    // The same findings message is shown as a completion note when clean and as an error
    // otherwise.
    const ReceiptAudit::Findings findings = ReceiptAudit::check();
    if (findings.clean())
        ShowDone(findings.message());
    else
        ShowError(findings.message());
}

// Maps the grid's current row to its entry. Returns nullptr when nothing is current or the row
// lies past m_rows. The pointer refers into m_rows and is invalid once a query replaces the list.
const ChangeLogEntry* TfrmChangeLog::selectedRow() const
{
    const QModelIndex current = sgList->currentIndex();
    if (!current.isValid() || current.row() >= m_rows.size())
        return nullptr;
    return &m_rows.at(current.row());
}

// Restores the deleted receipt recorded in the selected log row. Refused ends at once and Restored
// reports and requeries; any other outcome means the number is in use, so the operator is asked
// for another and the restore is tried again with it. The loop ends on a cancelled or blank
// answer.
void TfrmChangeLog::btnRestoreClick()
{
    if (!RequireAdministrator(AdminOnly::kRestoreDeleted))
        return;
    const ChangeLogEntry* row = selectedRow();
    if (!row) {
        ShowTip(QStringLiteral("请先在列表中选择一行“删除收据”的日志。"));
        return;
    }
    QString number;
    for (;;) {
        // On the first pass number is empty; later passes carry the number the operator typed.
        const ReceiptAudit::RestoreOutcome outcome = ReceiptAudit::restoreFromLog(row->id, number);
        if (outcome == ReceiptAudit::RestoreOutcome::Refused)
            return;
        if (outcome == ReceiptAudit::RestoreOutcome::Restored) {
            ShowDone(QStringLiteral("收据已恢复。"));
            // Requeries with the current filters so the grid shows the log after the restore.
            btnQueryClick();
            return;
        }
        // The first question names the number held in the row's before snapshot, later ones the
        // operator's last attempt. Example: snapshot number A1 taken, the operator types A2, also
        // taken: the second question names A2.
        const QString taken = number.isEmpty() ? ReceiptSnapshot::numberIn(row->before) : number;
        const std::optional<QString> answer =
            LineQuestion::ask(QStringLiteral("恢复收据"),
                              QStringLiteral("收据编号“%1”已被使用，请输入新的收据编号：").arg(taken));
        if (!answer)
            return;
        if (answer->trimmed().isEmpty()) {
            ShowError(QStringLiteral("收据编号不能为空。"));
            return;
        }
        // Retried trimmed: " B7 " is tried as "B7".
        number = answer->trimmed();
    }
}

// Exports the rows of the last query, not the filters as they stand now; before any query the list
// is empty.
void TfrmChangeLog::btnExportClick()
{
    if (!RequireAdministrator(AdminOnly::kViewChangeLog))
        return;
    Dialogs::FileRequest request;
    request.title = QStringLiteral("导出Excel");
    request.filter = QStringLiteral("Excel 文件 (*.xlsx)");
    request.defaultSuffix = QStringLiteral("xlsx");
    // Suggests the window title followed by today as yyyyMMdd, with the .xlsx suffix.
    request.fileName =
        windowTitle() + Clock::today().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".xlsx");
    const QString path = Dialogs::current().saveFile(request);
    // A blank or whitespace-only path ends the export without writing anything.
    if (path.trimmed().isEmpty())
        return;
    try {
        // A false return shows nothing here; only an ExportError leads to an error message.
        if (ExportXlsx(ChangeLogView::sheet(windowTitle(), m_rows), path))
            ShowDone(QStringLiteral("导出成功！"));
    } catch (const ExportError& e) {
        ShowError(e.message());
    }
}

// Shows the selected entry's before and after snapshots side by side in a separate window owned by
// this one.
void TfrmChangeLog::sgListDblClick()
{
    const ChangeLogEntry* row = selectedRow();
    if (!row)
        return;
    // Built on the first double-click and reused: later double-clicks only retitle and refill it.
    if (!m_detail) {
        // Parented but flagged Qt::Window: a top-level window of its own that is deleted together
        // with this one.
        m_detail = new QWidget(this, Qt::Window);
        m_detail->setObjectName(QStringLiteral("frmChangeLogDetail"));
        m_detail->resize(900, 520);
        auto* layout = new QHBoxLayout(m_detail);
        // Two columns, each a caption over a read-only text; the object names are how the fill-in
        // below finds the two texts.
        for (const char* name : {"memBefore", "memAfter"}) {
            auto* column = new QVBoxLayout;
            column->addWidget(new QLabel(QLatin1String(name) == QLatin1String("memBefore")
                                             ? QStringLiteral("修改前")
                                             : QStringLiteral("修改后"),
                                         m_detail));
            auto* text = new QPlainTextEdit(m_detail);
            text->setObjectName(QLatin1String(name));
            text->setReadOnly(true);
            column->addWidget(text);
            layout->addLayout(column);
        }
    }
    // Titled with the entry's log time, operation and receipt number, so a reused window shows
    // which row it holds.
    m_detail->setWindowTitle(
        QStringLiteral("操作日志 - %1 %2 %3").arg(row->logTime, row->operation, row->receiptNO));
    m_detail->findChild<QPlainTextEdit*>(QStringLiteral("memBefore"))
        ->setPlainText(ReceiptSnapshot::describe(row->before));
    m_detail->findChild<QPlainTextEdit*>(QStringLiteral("memAfter"))
        ->setPlainText(ReceiptSnapshot::describe(row->after));
    // raise brings an already open window to the front.
    m_detail->show();
    m_detail->raise();
}
