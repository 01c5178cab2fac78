#pragma once

#include "core/report/PreparedReport.h"

#include <QPointF>
#include <QString>

namespace report {

/// How far a printer puts everything off its place, corrected by moving every item the other way.
/// Kept per printer name in the settings file's own section; applies to printers only, never to PDFs.
struct PrinterOffset
{
    int x = 0; ///< 0.1 mm to the right
    int y = 0; ///< 0.1 mm down

    QPointF millimetres() const { return QPointF(x / 10.0, y / 10.0); }
    bool isNull() const { return x == 0 && y == 0; }
    bool operator==(const PrinterOffset&) const = default;
};

inline const QString kCalibrationSection = QStringLiteral("PrinterCalibration");

/// The largest offset a printer may get either way, in 0.1 mm (50 mm).
inline constexpr int kMaxOffsetTenths = 500;

/// The offset stored for a printer; none when nothing is stored. A value that is not two whole
/// numbers of 0.1 mm within ±50 mm (edited by hand) gives none and, in `error`, a message naming
/// the printer and the value; `error` is emptied when the value was usable.
PrinterOffset ReadPrinterOffset(const QString& printerName, QString* error = nullptr);

/// The offset that corrects a printer from the calibration sheet printed without one: `label` is
/// where the sheet puts a cross (mm from the paper's left and top edges), `measured` where the
/// printer put it. Offset = label − measured: a printer that prints 2 mm too far right gets −2 mm.
PrinterOffset OffsetFromMeasurement(const QPointF& label, const QPointF& measured);

/// Why printing `report` moved by `offset` cannot be done: items that would leave the paper
/// wholly, or an offset beyond ±50 mm; empty when it can. `printerName` names the printer.
QString OffsetFault(const PreparedReport& report, PrinterOffset offset, const QString& printerName);

/// The cross of the calibration sheet the operator measures, in mm from the paper's left and top.
inline const QPointF kCalibrationCross(30, 30);
/// Stores the offset of a printer; false when the settings file cannot be written.
bool WritePrinterOffset(const QString& printerName, PrinterOffset offset);

/// The calibration sheet: an A4 page with crosses at known places (their positions printed beside
/// them), millimetre rulers along the top and left edges, and the rule to turn a measurement into
/// an offset with a worked example. It is printed without any offset, so that what is measured is
/// the printer's own error.
PreparedReport CalibrationSheet();

} // namespace report
