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

/// The offset stored for a printer; none when nothing is stored or the value is unreadable.
PrinterOffset ReadPrinterOffset(const QString& printerName);
/// Stores the offset of a printer; false when the settings file cannot be written.
bool WritePrinterOffset(const QString& printerName, PrinterOffset offset);

/// The calibration sheet: an A4 page with crosses at known places (their positions printed beside
/// them) and millimetre rulers along the top and left edges, to measure what the printer shifts.
PreparedReport CalibrationSheet();

} // namespace report
