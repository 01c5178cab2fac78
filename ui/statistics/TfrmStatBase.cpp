/*
 * The shared base of the statistics windows. The constructor places the condition panel above the
 * result group in a vertical splitter and connects the panel's four buttons. A subclass must call
 * setResultArea with its grid and an area that holds dbcht1. The first non-spontaneous show runs
 * FormShow, which calls initGrids and then loadSettings. btnStatClick chooses between the
 * subclass's list run and chart run from the display style text. Each export turns the grid's
 * shown rows into a sheet. Both the exports and the chart runs report progress through a callback,
 * from m_progressMaker when one is set and from progressDialog otherwise.
 */
#include "ui/statistics/TfrmStatBase.h"

#include "core/common/Clock.h"
#include "core/common/Dialogs.h"
#include "core/common/ExportTarget.h"
#include "core/common/XlsxExport.h"
#include "core/settings/AppPaths.h"
#include "core/statistics/DocxExport.h"
#include "core/statistics/HtmlExport.h"
#include "ui/common/GuardedHandler.h"
#include "ui/statistics/StatChartView.h"
#include "ui/statistics/StatConditionPanel.h"
#include "ui/statistics/StatGridView.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QVBoxLayout>
#include <memory>

// dbcht1 and the panel are created without a parent. The splitter takes the panel here, and the
// subclass's layout takes dbcht1.
TfrmStatBase::TfrmStatBase(const QString& caption, QWidget* parent)
    : QWidget(parent), dbcht1(new StatChartView), m_panel(new StatConditionPanel),
      m_result(new QGroupBox(QStringLiteral("统计结果"))), m_splitter(new QSplitter(Qt::Vertical, this))
{
    setWindowTitle(caption);
    m_result->setObjectName(QStringLiteral("gbResult"));
    m_splitter->setObjectName(QStringLiteral("splitterCondition"));
    m_splitter->addWidget(m_panel);
    m_splitter->addWidget(m_result);
    // Extra height goes to the result group, and neither pane can be collapsed to nothing.
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setChildrenCollapsible(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_splitter);
    dbcht1->hide(); // the grid is shown until a chart run

    connectGuarded(m_panel->btnStat, &QPushButton::clicked, this, [this] { btnStatClick(); });
    connectGuarded(m_panel->btnExportExcel, &QPushButton::clicked, this, [this] { btnExportExcelClick(); });
    connectGuarded(m_panel->btnExportDoc, &QPushButton::clicked, this, [this] { btnExportDocClick(); });
    connectGuarded(m_panel->btnExportHtml, &QPushButton::clicked, this, [this] { btnExportHtmlClick(); });
    // The chart's listWanted signal switches the window back to the list.
    connectGuarded(dbcht1, &StatChartView::listWanted, this, [this] { showListInstead(); });
}

void TfrmStatBase::setResultArea(StatGridView* grid, QWidget* area)
{
    // btnStatClick and exportGrid use m_grid without a null check, so every subclass constructor
    // calls this before any button can be clicked.
    m_grid = grid;
    auto* layout = new QVBoxLayout(m_result);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(area);
}

void TfrmStatBase::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Loaded when first shown only: returning to the tab keeps conditions and results.
    if (!m_shown && !event->spontaneous()) {
        // m_shown is set before FormShow runs, so a FormShow that fails is not tried again on a
        // later show.
        m_shown = true;
        RunGuarded([this] { FormShow(); });
    }
}

void TfrmStatBase::FormShow()
{
    // The grids get their headings first, and then the panel restores the remembered conditions
    // and fills its lists.
    initGrids();
    m_panel->loadSettings();
}

void TfrmStatBase::keyPressEvent(QKeyEvent* event)
{
    // "统计" is the default button; a button that has the focus takes Enter itself.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        auto* focused = qobject_cast<QPushButton*>(focusWidget());
        // A focused button outside this window does not count, and Enter then goes to "统计". If the
        // chosen button is disabled, the key falls through to QWidget.
        QPushButton* target = focused && isAncestorOf(focused) ? focused : m_panel->btnStat;
        if (target->isEnabled()) {
            target->click();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void TfrmStatBase::btnStatClick()
{
    const StatConditions conditions = m_panel->conditions();
    const QString style = m_panel->showStyleText();
    // Only this exact text gives a list run. Any other text, including the empty text when no
    // style is chosen, gives a chart run. For example, a remembered style of 9 leaves the index at
    // -1 and the text empty, so the result is a chart.
    if (style == QStringLiteral("数值显示")) {
        const QString caption = listRun(conditions); // a failed statement ends here, changing nothing
        m_result->setTitle(caption);
        dbcht1->hide();
        m_grid->show();
        return;
    }
    // This callback decides when the progress dialog appears and whether the run is cancelled;
    // tests replace it through setProgressMaker.
    ExportProgress progress =
        m_progressMaker ? m_progressMaker() : progressDialog(QStringLiteral("正在读取图表数据……"));
    const StatChart points = chartRun(conditions, progress);
    progress = nullptr; // closes the progress dialog
    if (points.cancelled)
        return; // the view stays as it was
    // The result group's title is left alone, so a chart run keeps the caption of the last list
    // run.
    dbcht1->showChart(windowTitle(), StatChartView::kindOf(style), points);
    m_grid->hide();
    dbcht1->show();
}

void TfrmStatBase::showListInstead()
{
    m_panel->cbShowStyle->setCurrentIndex(0); // remembered, and the exports enabled, as by hand
    btnStatClick();
}

void TfrmStatBase::btnExportExcelClick()
{
    exportGrid(ExportKind::Excel);
}

void TfrmStatBase::btnExportDocClick()
{
    exportGrid(ExportKind::Word);
}

void TfrmStatBase::btnExportHtmlClick()
{
    exportGrid(ExportKind::Html);
}

void TfrmStatBase::exportGrid(ExportKind kind)
{
    Dialogs::FileRequest request;
    request.title = QStringLiteral("另存为");
    switch (kind) {
    case ExportKind::Excel:
        request.filter = QStringLiteral("Excel文件 (*.xlsx)");
        request.defaultSuffix = QStringLiteral("xlsx");
        break;
    case ExportKind::Word:
        request.filter = QStringLiteral("Word文件 (*.docx)");
        request.defaultSuffix = QStringLiteral("docx");
        break;
    case ExportKind::Html:
        request.filter = QStringLiteral("Html文件 (*.html)");
        request.defaultSuffix = QStringLiteral("html");
        break;
    }
    request.folder = AppPaths::saveFolder();
    // The proposed file name is built from the window title, today's date and the suffix. For
    // example, the receipt window exporting to Excel on 2026-12-13 gives
    // "收据统计(统计时间2026年12月13日).xlsx".
    request.fileName = QDir(request.folder)
                           .filePath(Statistics::ExportFileName(windowTitle(), Clock::today()) +
                                     QStringLiteral(".") + request.defaultSuffix);
    const QString path = Dialogs::current().saveFile(request);
    // An empty or blank answer means the save dialog was cancelled: the method returns before any
    // progress callback is made or any message is shown.
    if (path.trimmed().isEmpty())
        return;

    ExportProgress progress =
        m_progressMaker ? m_progressMaker() : progressDialog(QStringLiteral("正在导出……"));
    // The sheet is taken after the dialog closes, in the order the grid shows.
    const StatSheet sheet = m_grid->sheet(windowTitle(), numericColumns());
    // An export function returns false when it is stopped through the progress callback, so no
    // success message follows.
    bool written = false;
    try {
        switch (kind) {
        case ExportKind::Excel:
            written = ExportXlsx(sheet, path, progress);
            break;
        case ExportKind::Word:
            written = ExportDocx(sheet, path, progress);
            break;
        case ExportKind::Html:
            written = ExportHtml(sheet, path, progress);
            break;
        }
    } catch (const ExportError& e) {
        progress = nullptr; // closes the progress dialog before the message
        ShowError(e.message());
        return;
    }
    // The progress dialog is closed before the success message appears.
    progress = nullptr;
    if (written)
        ShowDone(QStringLiteral("导出成功！"));
}

ExportProgress TfrmStatBase::progressDialog(const QString& label)
{
    // A long export or chart run shows its progress after a second and can be cancelled; a
    // cancelled export leaves nothing behind. The dialog lives as long as the report does.
    struct State
    {
        QElapsedTimer clock;
        std::unique_ptr<QProgressDialog> box;
    };
    // The state is held by a shared_ptr, so every copy of the returned callback shares one timer
    // and one dialog. The dialog is destroyed with the last copy.
    auto state = std::make_shared<State>();
    state->clock.start();
    return [this, state, label](qsizetype done, qsizetype total) {
        if (!state->box) {
            // For the first second the work goes on without a dialog, so short runs never show
            // one.
            if (state->clock.elapsed() < 1000)
                return true;
            state->box =
                std::make_unique<QProgressDialog>(label, QStringLiteral("取消"), 0, int(total), this);
            state->box->setWindowTitle(windowTitle());
            state->box->setWindowModality(Qt::WindowModal);
            // The second has already passed by this point, so a zero minimum duration makes the
            // dialog appear at once.
            state->box->setMinimumDuration(0);
        }
        state->box->setValue(int(done)); // lets the window repaint and the cancel button work
        // Returning false asks the running export or chart run to stop.
        return !state->box->wasCanceled();
    };
}
