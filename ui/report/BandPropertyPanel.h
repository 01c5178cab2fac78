#pragma once

#include "core/report/ReportModel.h"

#include <QWidget>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;

namespace report {

/// The designer's property panel of a selected band: its height to 0.1 mm, and by its kind the rows
/// per page and the filling of empty rows (data rows), keeping with the rows before (footer) and
/// repeating on every page (title). Every change the user makes comes out as the edited band.
class BandPropertyPanel : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(BandPropertyPanel)

public:
    explicit BandPropertyPanel(QWidget* parent = nullptr);

    /// Shows a band's values; nullptr empties and disables the panel.
    void showBand(const ReportBand* band);

Q_SIGNALS:
    void edited(const report::ReportBand& band);

private:
    void emitEdited();

    ReportBand m_band;
    bool m_loading = false;
    QLabel* lblBand;
    QDoubleSpinBox* edtBandHeight;
    QSpinBox* edtRowsPerPage;
    QCheckBox* chkFillEmptyRows;
    QCheckBox* chkKeepTogether;
    QCheckBox* chkRepeatOnEveryPage;
};

} // namespace report
