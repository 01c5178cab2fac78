/*
 * Edits the height and paging options of one report band. showBand copies a band into m_band and
 * sets the widgets while m_loading is true, so the resulting change signals do not count as edits.
 * Each later user change goes through emitEdited, which writes every widget value into a copy of
 * m_band, stores it and emits edited. A null band clears and disables the panel, which is how the
 * constructor leaves it.
 */
#include "ui/report/BandPropertyPanel.h"

#include "ui/common/GuardedHandler.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace report {

BandPropertyPanel::BandPropertyPanel(QWidget* parent)
    : QWidget(parent), lblBand(new QLabel), edtBandHeight(new QDoubleSpinBox), edtRowsPerPage(new QSpinBox),
      chkFillEmptyRows(new QCheckBox(QStringLiteral("最后一页补足空行"))),
      chkKeepTogether(new QCheckBox(QStringLiteral("与上方的行同页（不单独起页）"))),
      chkRepeatOnEveryPage(new QCheckBox(QStringLiteral("每页都打印")))
{
    setObjectName(QStringLiteral("BandPropertyPanel"));
    lblBand->setObjectName(QStringLiteral("lblBand"));
    lblBand->setWordWrap(true);
    edtBandHeight->setObjectName(QStringLiteral("edtBandHeight"));
    edtBandHeight->setAccessibleName(QStringLiteral("高度"));
    edtBandHeight->setDecimals(1);
    edtBandHeight->setSingleStep(0.1);
    // Heights run from 0.1 to 1000 millimetres in steps of 0.1, with one decimal.
    edtBandHeight->setRange(0.1, 1000);
    edtBandHeight->setSuffix(QStringLiteral(" 毫米"));
    // With keyboard tracking off, typing "12" sends one valueChanged when the entry is finished,
    // not one for "1" and then another for "12".
    edtBandHeight->setKeyboardTracking(false);
    edtRowsPerPage->setObjectName(QStringLiteral("edtRowsPerPage"));
    edtRowsPerPage->setAccessibleName(QStringLiteral("每页行数"));
    edtRowsPerPage->setRange(0, 999);
    // A value of 0 shows the special text instead of a number, so the automatic setting is stored
    // as zero rows per page.
    edtRowsPerPage->setSpecialValueText(QStringLiteral("自动（排满为止）"));
    edtRowsPerPage->setKeyboardTracking(false);
    chkFillEmptyRows->setObjectName(QStringLiteral("chkFillEmptyRows"));
    chkFillEmptyRows->setToolTip(QStringLiteral("用空行带把最后一页的表格补足到每页行数"));
    chkKeepTogether->setObjectName(QStringLiteral("chkKeepTogether"));
    chkKeepTogether->setToolTip(QStringLiteral("合计和签名不会单独出现在新的一页上，至少带上最后一行"));
    chkRepeatOnEveryPage->setObjectName(QStringLiteral("chkRepeatOnEveryPage"));
    chkRepeatOnEveryPage->setToolTip(QStringLiteral("每一页都带标题、收据号和表头"));

    // The rows stay at the top however tall the panel is.
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    outer->addLayout(form);
    outer->addStretch(1);
    form->addRow(lblBand);
    form->addRow(QStringLiteral("高度:"), edtBandHeight);
    form->addRow(QStringLiteral("每页行数:"), edtRowsPerPage);
    form->addRow(QString(), chkFillEmptyRows);
    form->addRow(QString(), chkKeepTogether);
    form->addRow(QString(), chkRepeatOnEveryPage);

    connectGuarded(edtBandHeight, &QDoubleSpinBox::valueChanged, this, [this] { emitEdited(); });
    connectGuarded(edtRowsPerPage, &QSpinBox::valueChanged, this, [this] { emitEdited(); });
    for (QCheckBox* box : {chkFillEmptyRows, chkKeepTogether, chkRepeatOnEveryPage})
        connectGuarded(box, &QCheckBox::toggled, this, [this] { emitEdited(); });
    // Called last, so the panel starts empty and disabled until a band is shown.
    showBand(nullptr);
}

void BandPropertyPanel::showBand(const ReportBand* band)
{
    // Suppresses emitEdited while the widgets below are set from the band.
    m_loading = true;
    setEnabled(band != nullptr);
    // Keeping the whole band, not just the shown values, lets emitEdited carry kind and name over
    // unchanged.
    m_band = band ? *band : ReportBand();
    const ReportBand& b = m_band;
    lblBand->setText(band ? QStringLiteral("%1：%2").arg(bandCaption(b.kind), b.name) : QString());
    edtBandHeight->setValue(b.height);
    edtRowsPerPage->setValue(b.rowsPerPage);
    chkFillEmptyRows->setChecked(b.fillEmptyRows);
    chkKeepTogether->setChecked(b.keepTogether);
    chkRepeatOnEveryPage->setChecked(b.repeatOnEveryPage);
    // What each kind of band takes: rows per page for the data rows, keeping together for the
    // footer, repeating for the title.
    const bool rows = band && b.kind == BandKind::MasterData;
    edtRowsPerPage->setEnabled(rows);
    chkFillEmptyRows->setEnabled(rows);
    chkKeepTogether->setEnabled(band && b.kind == BandKind::Footer);
    chkRepeatOnEveryPage->setEnabled(band && b.kind == BandKind::ReportTitle);
    m_loading = false;
}

void BandPropertyPanel::emitEdited()
{
    // Ignores the signals raised while showBand loads and any raised while no band is shown.
    if (m_loading || !isEnabled())
        return;
    ReportBand b = m_band;
    b.height = edtBandHeight->value();
    b.rowsPerPage = edtRowsPerPage->value();
    b.fillEmptyRows = chkFillEmptyRows->isChecked();
    b.keepTogether = chkKeepTogether->isChecked();
    b.repeatOnEveryPage = chkRepeatOnEveryPage->isChecked();
    // Stored so that the next edit builds on this one and not on the band as first shown.
    m_band = b;
    Q_EMIT edited(b);
}

} // namespace report
