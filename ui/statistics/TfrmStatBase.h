#pragma once

#include "core/statistics/StatResults.h"
#include "core/statistics/StatSheet.h"

#include <QWidget>
#include <functional>

class QGroupBox;
class QSplitter;
class StatChartView;
class StatConditionPanel;
class StatGridView;

/// What both statistics windows share: the condition panel over the result group with a
/// movable splitter, "统计" with its list and chart runs, and the three exports of the grid.
/// A window supplies its caption, its grid and its two runs.
class TfrmStatBase : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(TfrmStatBase)

public:
    StatConditionPanel* panel() const { return m_panel; }
    QGroupBox* resultGroup() const { return m_result; }
    StatChartView* chart() const { return dbcht1; }
    StatGridView* grid() const { return m_grid; }

    void btnStatClick();
    void btnExportExcelClick();
    void btnExportDocClick();
    void btnExportHtmlClick();

    /// Makes the progress report of one export or chart run. The window's own shows a cancellable
    /// progress dialog once the work has run for a second; tests put in a scripted one.
    using ProgressMaker = std::function<ExportProgress()>;
    void setProgressMaker(ProgressMaker maker) { m_progressMaker = std::move(maker); }

protected:
    TfrmStatBase(const QString& caption, QWidget* parent);

    /// Builds the result area around the grid and the chart (called once by the window).
    void setResultArea(StatGridView* grid, QWidget* area);
    /// Fills the grid with a list run and gives the totals caption; throws, changing nothing,
    /// when the statement fails.
    virtual QString listRun(const StatConditions& conditions) = 0;
    /// Reads the points of a chart run; `progress` may cancel it.
    virtual StatChart chartRun(const StatConditions& conditions, const ExportProgress& progress) = 0;
    /// Which grid columns hold numbers, for the spreadsheet export.
    virtual QList<bool> numericColumns() const = 0;
    /// Headings and widths of the grids, written when the window is first shown.
    virtual void initGrids() = 0;
    void FormShow();

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    StatChartView* dbcht1;

private:
    enum class ExportKind
    {
        Excel,
        Word,
        Html
    };
    void exportGrid(ExportKind kind);
    ExportProgress progressDialog(const QString& label);
    /// Shows the list instead of a chart too large to draw: "数值显示", then "统计".
    void showListInstead();

    StatConditionPanel* m_panel;
    QGroupBox* m_result;
    QSplitter* m_splitter;
    StatGridView* m_grid = nullptr;
    ProgressMaker m_progressMaker;
    bool m_shown = false;
};
