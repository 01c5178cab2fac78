#pragma once

#include <QGroupBox>

class QComboBox;
class QDoubleSpinBox;
class QPushButton;

/// "打印校准" in the print settings: per printer (by its name) how far to move every print to the
/// right and down, in 0.1 mm; a button that prints the calibration sheet (crosses at known places
/// and millimetre rulers, printed without any offset) to measure it, and the two distances measured
/// on it, from which the offset is computed. PDF files are never moved.
class PrinterCalibrationBox : public QGroupBox
{
    Q_OBJECT
    Q_DISABLE_COPY(PrinterCalibrationBox)

public:
    explicit PrinterCalibrationBox(QWidget* parent = nullptr);

public Q_SLOTS:
    void cbPrinterChange();
    void btnSaveCalibrationClick();
    void btnPrintCalibrationClick();
    void btnComputeOffsetClick();

private:
    QComboBox* cbPrinter;
    QDoubleSpinBox* edtOffsetX;
    QDoubleSpinBox* edtOffsetY;
    QDoubleSpinBox* edtMeasuredX;
    QDoubleSpinBox* edtMeasuredY;
    QPushButton* btnComputeOffset;
    QPushButton* btnSaveCalibration;
    QPushButton* btnPrintCalibration;
};
