/*
 * Edits one printer's print offset. The spin boxes show millimetres with one decimal, while the
 * stored offset is in tenths of a millimetre, so values are divided by ten when read and
 * multiplied and rounded when saved. Choosing or typing a printer name reloads its stored offset.
 * The compute button derives an offset from the two distances measured on a printed calibration
 * sheet, and nothing is stored until the save button is pressed. The sheet goes through the report
 * output with the offset turned off, so what is measured is the printer's own error.
 */
#include "ui/receipts/PrinterCalibrationBox.h"

#include "core/common/Dialogs.h"
#include "core/report/PrinterCalibration.h"
#include "ui/common/GuardedHandler.h"
#include "ui/common/InputNames.h"
#include "ui/report/ReportOutput.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>

namespace {

// A millimetre box with one decimal and 0.1 mm steps. The default range of ±50 mm serves the
// offsets; the measured distances are given 0 to 100 mm.
QDoubleSpinBox* offsetBox(const QString& name, const QString& accessibleName, double low = -50,
                          double high = 50)
{
    auto* box = new QDoubleSpinBox;
    box->setObjectName(name);
    box->setAccessibleName(accessibleName);
    box->setDecimals(1);
    box->setSingleStep(0.1);
    box->setRange(low, high);
    box->setSuffix(QStringLiteral(" 毫米"));
    return box;
}

/// Two boxes on one row: the first, then the second with its caption.
QHBoxLayout* pairRow(QWidget* first, const QString& secondCaption, QWidget* second)
{
    auto* row = new QHBoxLayout;
    row->addWidget(first, 1);
    auto* caption = new QLabel(secondCaption);
    // The caption is the second box's buddy, so its shortcut and its label belong to that box;
    // both boxes stretch equally.
    caption->setBuddy(second);
    row->addWidget(caption);
    row->addWidget(second, 1);
    return row;
}

} // namespace

PrinterCalibrationBox::PrinterCalibrationBox(QWidget* parent)
    : QGroupBox(QStringLiteral("打印校准"), parent), cbPrinter(new QComboBox),
      edtOffsetX(offsetBox(QStringLiteral("edtOffsetX"), QStringLiteral("向右偏移"))),
      edtOffsetY(offsetBox(QStringLiteral("edtOffsetY"), QStringLiteral("向下偏移"))),
      edtMeasuredX(offsetBox(QStringLiteral("edtMeasuredX"), QStringLiteral("量得距左边"), 0, 100)),
      edtMeasuredY(offsetBox(QStringLiteral("edtMeasuredY"), QStringLiteral("量得距上边"), 0, 100)),
      btnComputeOffset(new QPushButton(QStringLiteral("按量得距离计算偏移"))),
      btnSaveCalibration(new QPushButton(QStringLiteral("保存校准"))),
      btnPrintCalibration(new QPushButton(QStringLiteral("打印校准页")))
{
    setObjectName(QStringLiteral("gbCalibration"));
    cbPrinter->setObjectName(QStringLiteral("cbPrinter"));
    cbPrinter->setEditable(true); // a printer that is not connected now can still be set up
    SetAccessibleName(cbPrinter, QStringLiteral("打印机"));
    cbPrinter->addItems(QPrinterInfo::availablePrinterNames());
    // The default printer is set before any connection exists, so no handler runs here;
    // cbPrinterChange is called once by hand at the end of the constructor.
    cbPrinter->setCurrentText(QPrinterInfo::defaultPrinterName());
    btnSaveCalibration->setObjectName(QStringLiteral("btnSaveCalibration"));
    btnComputeOffset->setObjectName(QStringLiteral("btnComputeOffset"));
    // The measured boxes start at the cross's nominal place, so pressing compute at once gives a
    // zero offset.
    edtMeasuredX->setValue(report::kCalibrationCross.x());
    edtMeasuredY->setValue(report::kCalibrationCross.y());
    btnPrintCalibration->setObjectName(QStringLiteral("btnPrintCalibration"));

    // Pairs share a row and the three buttons one more, so the window fits a small screen.
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("打印机:"), cbPrinter);
    form->addRow(QStringLiteral("向右偏移:"), pairRow(edtOffsetX, QStringLiteral("向下偏移:"), edtOffsetY));
    auto* advice = new QLabel(
        QStringLiteral("按所选打印机移动全部打印内容（只对打印机有效，不影响 PDF 文件）。"
                       "校准页打印时不加偏移：量出左上角十字 (%1, %2) mm 的中心到纸张左边和上边的实际距离，"
                       "填在下面，程序按“偏移 = 标注 − 量得”算出偏移。例：标注 30 mm、量得 32 mm，"
                       "打印机偏右 2 mm，向右偏移为 −2.0 mm。")
            .arg(report::kCalibrationCross.x())
            .arg(report::kCalibrationCross.y()));
    advice->setWordWrap(true);
    form->addRow(advice);
    form->addRow(QStringLiteral("量得距左边:"),
                 pairRow(edtMeasuredX, QStringLiteral("量得距上边:"), edtMeasuredY));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnComputeOffset);
    buttons->addWidget(btnPrintCalibration);
    buttons->addWidget(btnSaveCalibration);
    form->addRow(buttons);

    connectGuarded(cbPrinter, &QComboBox::currentTextChanged, this, [this] { cbPrinterChange(); });
    connectGuarded(btnSaveCalibration, &QPushButton::clicked, this, [this] { btnSaveCalibrationClick(); });
    connectGuarded(btnComputeOffset, &QPushButton::clicked, this, [this] { btnComputeOffsetClick(); });
    connectGuarded(btnPrintCalibration, &QPushButton::clicked, this, [this] { btnPrintCalibrationClick(); });
    // Loads the stored offset of the printer preselected above, which fired no signal while it was
    // unconnected.
    cbPrinterChange();
}

void PrinterCalibrationBox::cbPrinterChange()
{
    QString unreadable;
    const report::PrinterOffset offset =
        report::ReadPrinterOffset(cbPrinter->currentText().trimmed(), &unreadable);
    // Tenths to millimetres: a stored −20 shows as −2.0 mm.
    edtOffsetX->setValue(offset.x / 10.0);
    edtOffsetY->setValue(offset.y / 10.0);
    if (!unreadable.isEmpty())
        ShowError(unreadable);
}

void PrinterCalibrationBox::btnComputeOffsetClick()
{
    // The offset is the nominal place minus the measured one, in tenths. For example, a cross at
    // 30 mm measured at 32 mm gives −20, shown as −2.0 mm.
    const report::PrinterOffset offset = report::OffsetFromMeasurement(
        report::kCalibrationCross, QPointF(edtMeasuredX->value(), edtMeasuredY->value()));
    // A difference past the largest allowed offset is taken as a measurement of the wrong mark;
    // the offset boxes keep their previous values.
    if (qAbs(offset.x) > report::kMaxOffsetTenths || qAbs(offset.y) > report::kMaxOffsetTenths) {
        ShowTip(QStringLiteral("量得的距离与标注相差超过 50 毫米，请检查是否量的是左上角十字 (%1, %2) mm。")
                    .arg(report::kCalibrationCross.x())
                    .arg(report::kCalibrationCross.y()));
        return;
    }
    edtOffsetX->setValue(offset.x / 10.0);
    edtOffsetY->setValue(offset.y / 10.0);
}

void PrinterCalibrationBox::btnSaveCalibrationClick()
{
    const QString printer = cbPrinter->currentText().trimmed();
    // A blank name cannot identify the printer the offset is stored for, so nothing is written.
    if (printer.isEmpty()) {
        ShowTip(QStringLiteral("请先选择或输入打印机名称。"));
        return;
    }
    // Millimetres back to tenths, rounded to whole tenths: −2.0 mm is stored as −20.
    const report::PrinterOffset offset{qRound(edtOffsetX->value() * 10), qRound(edtOffsetY->value() * 10)};
    if (!report::WritePrinterOffset(printer, offset)) {
        ShowError(QStringLiteral("无法保存打印机“%1”的校准：设置文件不能写入。").arg(printer));
        return;
    }
    ShowDone(QStringLiteral("已保存打印机“%1”的校准。").arg(printer));
}

void PrinterCalibrationBox::btnPrintCalibrationClick()
{
    const report::PreparedReport sheet = report::CalibrationSheet();
    QPrinter printer(QPrinter::HighResolution);
    // With no name given, the printer stays at the system default.
    if (!cbPrinter->currentText().trimmed().isEmpty())
        printer.setPrinterName(cbPrinter->currentText().trimmed());
    // The printer is set up from the sheet before the dialog, so the dialog opens with the sheet's
    // page settings.
    report::ReportOutput::setupPrinter(printer, sheet);
    // A cancelled dialog prints nothing.
    if (!Dialogs::current().print(&printer))
        return;
    // Printed without any offset: what is measured on it is the printer's own error.
    if (const report::PrintSubmission sent = report::ReportOutput::printOn(printer, sheet, false); !sent.ok())
        ShowError(sent.error);
}
