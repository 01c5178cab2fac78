#pragma once

#include <QGroupBox>

class QComboBox;
class QDoubleSpinBox;
class QPushButton;

/// "打印校准" in the print settings: per printer (by its name) how far to move every print to the
/// right and down, in 0.1 mm, and a button that prints the calibration sheet (crosses at known
/// places and millimetre rulers) to measure it. PDF files are never moved.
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

private:
    QComboBox* cbPrinter;
    QDoubleSpinBox* edtOffsetX;
    QDoubleSpinBox* edtOffsetY;
    QPushButton* btnSaveCalibration;
    QPushButton* btnPrintCalibration;
};
