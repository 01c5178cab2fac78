#include "core/report/PrinterCalibration.h"

#include "core/settings/IniHelper.h"

#include <QUrl>

namespace report {

namespace {

/// Printer names may hold characters the settings file gives a meaning ("=", "[", ";").
QString keyOf(const QString& printerName)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(printerName, " ()-_.+"));
}

PlacedObject lineObject(double x1, double y1, double x2, double y2, double width = 0.15)
{
    PlacedObject item;
    item.object.kind = ObjectKind::Line;
    item.object.rect = QRectF(QPointF(x1, y1), QPointF(x2, y2));
    item.object.lineWidth = width;
    return item;
}

PlacedObject label(double x, double y, double w, const QString& text, HAlign align = HAlign::Left)
{
    PlacedObject item;
    item.object.kind = ObjectKind::Text;
    item.object.rect = QRectF(x, y, w, 4);
    item.object.text = text;
    item.object.fontSize = 7;
    item.object.hAlign = align;
    item.fitted = fitText(item.object);
    return item;
}

} // namespace

PrinterOffset ReadPrinterOffset(const QString& printerName)
{
    const QStringList parts =
        ReadIniString(kCalibrationSection, keyOf(printerName), QString()).split(QLatin1Char(','));
    PrinterOffset offset;
    bool okX = false;
    bool okY = false;
    if (parts.size() == 2) {
        offset.x = parts.at(0).trimmed().toInt(&okX);
        offset.y = parts.at(1).trimmed().toInt(&okY);
    }
    return okX && okY ? offset : PrinterOffset();
}

bool WritePrinterOffset(const QString& printerName, PrinterOffset offset)
{
    return WriteIniString(kCalibrationSection, keyOf(printerName),
                          QStringLiteral("%1,%2").arg(offset.x).arg(offset.y));
}

PreparedReport CalibrationSheet()
{
    PreparedReport sheet;
    sheet.pageWidth = 210;
    sheet.pageHeight = 297;
    PreparedPage page;
    // Rulers: a tick every millimetre, longer every 5 and 10, numbered every 10.
    for (int mm = 0; mm <= 200; ++mm) {
        const double tick = mm % 10 == 0 ? 5 : mm % 5 == 0 ? 3.5 : 2;
        page.objects.append(lineObject(mm, 0, mm, tick, 0.1));
        if (mm % 10 == 0 && mm > 0)
            page.objects.append(label(mm - 5, 5.5, 10, QString::number(mm), HAlign::Center));
    }
    for (int mm = 0; mm <= 287; ++mm) {
        const double tick = mm % 10 == 0 ? 5 : mm % 5 == 0 ? 3.5 : 2;
        page.objects.append(lineObject(0, mm, tick, mm, 0.1));
        if (mm % 10 == 0 && mm > 0)
            page.objects.append(label(5.5, mm - 2, 10, QString::number(mm)));
    }
    // Crosses at known places, each 10 mm wide, its position written beside it.
    for (const QPointF& at :
         {QPointF(30, 30), QPointF(180, 30), QPointF(105, 148.5), QPointF(30, 267), QPointF(180, 267)}) {
        page.objects.append(lineObject(at.x() - 5, at.y(), at.x() + 5, at.y(), 0.2));
        page.objects.append(lineObject(at.x(), at.y() - 5, at.x(), at.y() + 5, 0.2));
        page.objects.append(
            label(at.x() + 1.5, at.y() + 1, 30, QStringLiteral("(%1, %2) mm").arg(at.x()).arg(at.y())));
    }
    PlacedObject note = label(20, 60, 170,
                              QStringLiteral("打印校准页：用尺量出十字中心到纸张左边和上边的实际距离，"
                                             "与标注相减，即为该打印机需要的 X/Y 偏移（向右、向下为正）。"));
    note.object.rect.setHeight(12);
    note.object.fontSize = 9;
    note.fitted = fitText(note.object);
    page.objects.append(note);
    sheet.pages.append(page);
    return sheet;
}

} // namespace report
