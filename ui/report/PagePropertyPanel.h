#pragma once

#include "core/report/ReportModel.h"

#include <QWidget>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;

namespace report {

/// The designer's page panel, shown while nothing is selected: paper size (a list of the usual sizes
/// or any width and height), orientation, the four margins to 0.1 mm, and the scan of the pre-printed
/// form behind the design. Every change of size or margins comes out as the edited page.
class PagePropertyPanel : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(PagePropertyPanel)

public:
    explicit PagePropertyPanel(QWidget* parent = nullptr);

    void showPage(const ReportPage& page);

Q_SIGNALS:
    /// Size or margins changed; the background is left as it was.
    void edited(const report::ReportPage& page);
    void chooseBackgroundRequested();
    void clearBackgroundRequested();

private:
    void cbPaperSizeChange();
    void cbOrientationChange();
    void emitEdited();
    void showPaperSize();

    ReportPage m_page;
    bool m_loading = false;
    QComboBox* cbPaperSize;
    QComboBox* cbOrientation;
    QDoubleSpinBox* edtPageWidth;
    QDoubleSpinBox* edtPageHeight;
    QDoubleSpinBox* edtMarginLeft;
    QDoubleSpinBox* edtMarginTop;
    QDoubleSpinBox* edtMarginRight;
    QDoubleSpinBox* edtMarginBottom;
    QLabel* lblBackground;
    QPushButton* btnChooseBackground;
    QPushButton* btnClearBackground;
};

} // namespace report
