/*
 * Stores, reads and checks the offsets of each printer in tenths of a millimetre, and builds the
 * sheet they are measured from. The operator prints CalibrationSheet with no offset and measures
 * one cross. OffsetFromMeasurement turns that measurement into an offset, and WritePrinterOffset
 * stores it under the encoded printer name. At print time ReadPrinterOffset reads the offset back,
 * and OffsetFault refuses it when it is too large or pushes items off the paper.
 */
#include "core/report/PrinterCalibration.h"

#include "core/settings/IniHelper.h"

#include <QUrl>

namespace report {

namespace {

/// Printer names may hold characters the settings file gives a meaning ("=", "[", ";").
QString keyOf(const QString& printerName)
{
    // Percent-encodes every character but letters, digits and " ()-_.+". For example "HP=1"
    // becomes "HP%3D1", and the same name always gives the same key for both reading and writing.
    return QString::fromLatin1(QUrl::toPercentEncoding(printerName, " ()-_.+"));
}

PlacedObject lineObject(double x1, double y1, double x2, double y2, double width = 0.15)
{
    PlacedObject item;
    item.object.kind = ObjectKind::Line;
    // The two end points become the rect's corners, so a horizontal or vertical line gives a rect
    // of zero height or zero width.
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
    // Fitted here so that painting and overflowCount see the text already laid out in its 4 mm
    // box.
    item.fitted = fitText(item.object);
    return item;
}

} // namespace

PrinterOffset ReadPrinterOffset(const QString& printerName, QString* error)
{
    if (error)
        error->clear();
    const QString stored = ReadIniString(kCalibrationSection, keyOf(printerName), QString());
    // When nothing is stored, the result is no offset and no error.
    if (stored.trimmed().isEmpty())
        return {};
    const QStringList parts = stored.split(QLatin1Char(','));
    PrinterOffset offset;
    bool okX = false;
    bool okY = false;
    // The value must have exactly two parts. "12,-5" gives x 12 and y -5, that is 1.2 mm right and
    // 0.5 mm up. Any other count leaves both flags false.
    if (parts.size() == 2) {
        offset.x = parts.at(0).trimmed().toInt(&okX);
        offset.y = parts.at(1).trimmed().toInt(&okY);
    }
    // Both limits are inclusive: 500 and -500 pass, 501 does not.
    if (okX && okY && qAbs(offset.x) <= kMaxOffsetTenths && qAbs(offset.y) <= kMaxOffsetTenths)
        return offset;
    if (error)
        *error = QStringLiteral("设置文件中打印机“%1”的校准值“%2”无效：应为用逗号隔开的两个整数"
                                "（单位 0.1 毫米，各在 -500 到 500 之间，即 ±50 毫米），例如“12,-5”。"
                                "请在“打印设置”的“打印校准”中重新保存。")
                     .arg(printerName, stored);
    // An invalid value gives a zero offset, never half of one.
    return {};
}

PrinterOffset OffsetFromMeasurement(const QPointF& label, const QPointF& measured)
{
    // Turns millimetres into tenths and rounds. A label at 30 measured at 32.04 gives
    // qRound(-20.4) = -20, that is -2.0 mm.
    return PrinterOffset{qRound((label.x() - measured.x()) * 10), qRound((label.y() - measured.y()) * 10)};
}

QString OffsetFault(const PreparedReport& report, PrinterOffset offset, const QString& printerName)
{
    // The range check is repeated here, so offsets built directly are also held to ±50 mm.
    if (qAbs(offset.x) > kMaxOffsetTenths || qAbs(offset.y) > kMaxOffsetTenths)
        return QStringLiteral("打印机“%1”的校准偏移（%2, %3 毫米）超出了 ±50 毫米，没有打印。")
            .arg(printerName)
            .arg(offset.x / 10.0)
            .arg(offset.y / 10.0);
    const QRectF paper(0, 0, report.pageWidth, report.pageHeight);
    int lost = 0;
    for (const PreparedPage& page : report.pages)
        for (const PlacedObject& item : page.objects) {
            // A line's rect may run backwards or have no width; its span is what counts.
            const QRectF span = item.object.rect.normalized().translated(offset.millimetres());
            // An item counts as lost only when it lies wholly outside the paper. One that touches
            // or crosses an edge still prints. An item spanning x 0 to 10 moved by -15 mm spans
            // -15 to -5; its right edge is below 0, so it is lost.
            if (span.right() < paper.left() || span.left() > paper.right() || span.bottom() < paper.top() ||
                span.top() > paper.bottom())
                ++lost;
        }
    if (lost == 0)
        return {};
    return QStringLiteral(
               "打印机“%1”的校准偏移（向右 %2 毫米，向下 %3 毫米）会把 %4 处内容移出纸张，没有打印。"
               "请检查“打印校准”中的偏移。")
        .arg(printerName)
        .arg(offset.x / 10.0)
        .arg(offset.y / 10.0)
        .arg(lost);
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
        // Ticks at 0, 10, 20 … are 5 mm long, those at 5, 15 … are 3.5 mm, and all others are 2
        // mm.
        const double tick = mm % 10 == 0 ? 5 : mm % 5 == 0 ? 3.5 : 2;
        page.objects.append(lineObject(mm, 0, mm, tick, 0.1));
        // There is no label at 0, where its box would start 5 mm off the paper's left edge.
        if (mm % 10 == 0 && mm > 0)
            page.objects.append(label(mm - 5, 5.5, 10, QString::number(mm), HAlign::Center));
    }
    // The left ruler ends at 287 of 297 mm, as the top ruler ends at 200 of 210.
    for (int mm = 0; mm <= 287; ++mm) {
        const double tick = mm % 10 == 0 ? 5 : mm % 5 == 0 ? 3.5 : 2;
        page.objects.append(lineObject(0, mm, tick, mm, 0.1));
        if (mm % 10 == 0 && mm > 0)
            page.objects.append(label(5.5, mm - 2, 10, QString::number(mm)));
    }
    // Crosses at known places, each 10 mm wide, its position written beside it.
    for (const QPointF& at :
         {QPointF(30, 30), QPointF(180, 30), QPointF(105, 148.5), QPointF(30, 267), QPointF(180, 267)}) {
        // The two arms cross at the position written in the label, which is the point to measure.
        page.objects.append(lineObject(at.x() - 5, at.y(), at.x() + 5, at.y(), 0.2));
        page.objects.append(lineObject(at.x(), at.y() - 5, at.x(), at.y() + 5, 0.2));
        page.objects.append(
            label(at.x() + 1.5, at.y() + 1, 30, QStringLiteral("(%1, %2) mm").arg(at.x()).arg(at.y())));
    }
    PlacedObject note =
        label(20, 60, 170,
              QStringLiteral(
                  "打印校准页（打印时不加任何偏移）：用尺量出左上角十字 (%1, %2) mm 的中心到纸张左边和上边的"
                  "实际距离，填入“打印设置”→“打印校准”的“量得距离”，程序会算出偏移。\n"
                  "规则：偏移 = 标注距离 − 量得距离（向右、向下为正）。\n"
                  "例：十字标注在距左边 30 mm 处，量得 32 mm，说明打印机偏右 2 mm，"
                  "向右偏移应为 30 − 32 = −2.0 mm（即向左移 2 mm）。")
                  .arg(kCalibrationCross.x())
                  .arg(kCalibrationCross.y()));
    // The text is fitted again because the first fit was made for a 4 mm box at 7 pt.
    note.object.rect.setHeight(24);
    note.object.fontSize = 9;
    note.fitted = fitText(note.object);
    page.objects.append(note);
    sheet.pages.append(page);
    return sheet;
}

} // namespace report
