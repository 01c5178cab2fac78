/*
 * Shows a page's size and margins and turns user changes into an edited copy of the page, keeping
 * the paper-size and orientation lists in step with width and height. showPage fills the boxes
 * while m_loading is set. Each user change of a box, a paper size or an orientation ends in
 * emitEdited. That method copies m_page, overwrites size and margins, re-derives both lists from
 * the boxes and emits the result. Choosing a paper size or orientation rewrites the width and
 * height boxes under m_loading and then emits once. The background image is only described here
 * and passed on as choose and clear requests.
 */
#include "ui/report/PagePropertyPanel.h"

#include "ui/common/GuardedHandler.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <iterator>

namespace report {

namespace {

// One entry of the paper list, given upright; orientation decides which side becomes the width.
struct PaperSize
{
    const char* caption;
    double width; // mm, upright
    double height;
};

// The papers receipts are printed on: office sizes and the continuous forms of dot-matrix printers.
const PaperSize kPaperSizes[] = {
    {"A4（210 × 297 毫米）", 210, 297},   {"A5（148 × 210 毫米）", 148, 210},
    {"B5（176 × 250 毫米）", 176, 250},   {"二等分（241 × 140 毫米）", 241, 140},
    {"三等分（241 × 93 毫米）", 241, 93},
};
// Index of the "自定义" entry, one past the last table entry (5 with the five sizes), and the answer
// when no table size matches.
constexpr int kCustomSize = int(std::size(kPaperSizes));

// Like the object panel's boxes: 0.1 mm grain, and values are taken only once the number is
// entered.
QDoubleSpinBox* millimetres(const QString& name, const QString& accessibleName, double minimum,
                            double maximum)
{
    auto* box = new QDoubleSpinBox;
    box->setObjectName(name);
    box->setAccessibleName(accessibleName);
    box->setDecimals(1);
    box->setSingleStep(0.1);
    box->setRange(minimum, maximum);
    box->setSuffix(QStringLiteral(" 毫米"));
    box->setKeyboardTracking(false);
    return box;
}

// Sizes within 0.05 mm count as equal, half the boxes' 0.1 mm step; for example 210.04 still
// matches 210.
bool same(double a, double b)
{
    return qAbs(a - b) < 0.05;
}

} // namespace

// Page sides are kept between 10 and 2000 mm and margins between 0 and 500 mm.
PagePropertyPanel::PagePropertyPanel(QWidget* parent)
    : QWidget(parent), cbPaperSize(new QComboBox), cbOrientation(new QComboBox),
      edtPageWidth(millimetres(QStringLiteral("edtPageWidth"), QStringLiteral("纸张宽度"), 10, 2000)),
      edtPageHeight(millimetres(QStringLiteral("edtPageHeight"), QStringLiteral("纸张高度"), 10, 2000)),
      edtMarginLeft(millimetres(QStringLiteral("edtMarginLeft"), QStringLiteral("左边距"), 0, 500)),
      edtMarginTop(millimetres(QStringLiteral("edtMarginTop"), QStringLiteral("上边距"), 0, 500)),
      edtMarginRight(millimetres(QStringLiteral("edtMarginRight"), QStringLiteral("右边距"), 0, 500)),
      edtMarginBottom(millimetres(QStringLiteral("edtMarginBottom"), QStringLiteral("下边距"), 0, 500)),
      lblBackground(new QLabel), btnChooseBackground(new QPushButton(QStringLiteral("选择…"))),
      btnClearBackground(new QPushButton(QStringLiteral("清除")))
{
    setObjectName(QStringLiteral("PagePropertyPanel"));
    cbPaperSize->setObjectName(QStringLiteral("cbPaperSize"));
    cbPaperSize->setAccessibleName(QStringLiteral("纸张大小"));
    // The list follows the table's order, so an entry's index is its table index, and "自定义" comes
    // last at kCustomSize.
    for (const PaperSize& size : kPaperSizes)
        cbPaperSize->addItem(QString::fromUtf8(size.caption));
    cbPaperSize->addItem(QStringLiteral("自定义"));
    cbOrientation->setObjectName(QStringLiteral("cbOrientation"));
    cbOrientation->setAccessibleName(QStringLiteral("方向"));
    // Index 0 is portrait and 1 is landscape, the convention every orientation check below uses.
    cbOrientation->addItems({QStringLiteral("纵向"), QStringLiteral("横向")});
    lblBackground->setObjectName(QStringLiteral("lblBackground"));
    btnChooseBackground->setObjectName(QStringLiteral("btnChooseBackground"));
    btnChooseBackground->setToolTip(
        QStringLiteral("放一张预印表单的扫描图（PNG/JPG）在页面后面，只在设计器中显示，不会打印"));
    btnClearBackground->setObjectName(QStringLiteral("btnClearBackground"));

    auto* background = new QHBoxLayout;
    background->addWidget(lblBackground, 1);
    background->addWidget(btnChooseBackground);
    background->addWidget(btnClearBackground);
    // The rows stay at the top however tall the panel is.
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    outer->addLayout(form);
    outer->addStretch(1);
    auto* title = new QLabel(QStringLiteral("页面"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    form->addRow(title);
    form->addRow(QStringLiteral("纸张:"), cbPaperSize);
    form->addRow(QStringLiteral("方向:"), cbOrientation);
    form->addRow(QStringLiteral("宽度:"), edtPageWidth);
    form->addRow(QStringLiteral("高度:"), edtPageHeight);
    form->addRow(QStringLiteral("左边距:"), edtMarginLeft);
    form->addRow(QStringLiteral("上边距:"), edtMarginTop);
    form->addRow(QStringLiteral("右边距:"), edtMarginRight);
    form->addRow(QStringLiteral("下边距:"), edtMarginBottom);
    form->addRow(QStringLiteral("背景图片:"), background);

    // activated fires only for the user's choice, so the setCurrentIndex calls in showPaperSize do
    // not rewrite the size.
    connectGuarded(cbPaperSize, &QComboBox::activated, this, [this] { cbPaperSizeChange(); });
    connectGuarded(cbOrientation, &QComboBox::activated, this, [this] { cbOrientationChange(); });
    // valueChanged also fires for the setValue calls in showPage and the list handlers; m_loading
    // makes emitEdited ignore those.
    for (QDoubleSpinBox* box :
         {edtPageWidth, edtPageHeight, edtMarginLeft, edtMarginTop, edtMarginRight, edtMarginBottom})
        connectGuarded(box, &QDoubleSpinBox::valueChanged, this, [this] { emitEdited(); });
    // Return in a margin box enters the number; it never presses a button of the panel.
    btnChooseBackground->setAutoDefault(false);
    btnClearBackground->setAutoDefault(false);
    connectGuarded(btnChooseBackground, &QPushButton::clicked, this,
                   [this] { Q_EMIT chooseBackgroundRequested(); });
    connectGuarded(btnClearBackground, &QPushButton::clicked, this,
                   [this] { Q_EMIT clearBackgroundRequested(); });
    // The panel starts on a default page until the designer shows its own.
    showPage(ReportPage());
}

void PagePropertyPanel::showPage(const ReportPage& page)
{
    m_loading = true;
    // Kept so emitEdited can carry the background and any other page fields the panel does not
    // edit.
    m_page = page;
    // A value outside a box's range is shown clamped to it, and that clamped value is what a later
    // edit sends.
    edtPageWidth->setValue(page.width);
    edtPageHeight->setValue(page.height);
    edtMarginLeft->setValue(page.leftMargin);
    edtMarginTop->setValue(page.topMargin);
    edtMarginRight->setValue(page.rightMargin);
    edtMarginBottom->setValue(page.bottomMargin);
    // The label gives the image's size in pixels, or "无" with no background.
    lblBackground->setText(
        page.background.isNull()
            ? QStringLiteral("无")
            : QStringLiteral("%1 × %2 像素").arg(page.background.width()).arg(page.background.height()));
    btnClearBackground->setEnabled(!page.background.isNull());
    // The lists are derived from the values just shown, not stored with the page.
    showPaperSize();
    m_loading = false;
}

void PagePropertyPanel::showPaperSize()
{
    // Matches in either orientation: 297 × 210 finds A4 (index 0), and the orientation below reads
    // landscape because 297 > 210.
    const double w = edtPageWidth->value();
    const double h = edtPageHeight->value();
    int index = kCustomSize;
    for (int i = 0; i < kCustomSize; ++i) {
        const PaperSize& size = kPaperSizes[i];
        // No two table sizes match each other's sides, so at most one entry matches; with none,
        // index stays at "自定义".
        if ((same(w, size.width) && same(h, size.height)) || (same(w, size.height) && same(h, size.width)))
            index = i;
    }
    cbPaperSize->setCurrentIndex(index);
    // A square page shows as portrait.
    cbOrientation->setCurrentIndex(w > h ? 1 : 0);
}

void PagePropertyPanel::cbPaperSizeChange()
{
    const int index = cbPaperSize->currentIndex();
    // With "自定义" the boxes keep what they hold; the user types the size there.
    if (index < 0 || index >= kCustomSize)
        return; // a size of one's own is typed into width and height
    const PaperSize& size = kPaperSizes[index];
    // Orientation decides which side is the width: for 二等分 (241 × 140), portrait gives width 140
    // and height 241, landscape gives 241 × 140.
    const bool landscape = cbOrientation->currentIndex() == 1;
    // Both boxes change under m_loading so no half-changed page is emitted; one emit follows with
    // both sides set.
    m_loading = true;
    edtPageWidth->setValue(landscape ? qMax(size.width, size.height) : qMin(size.width, size.height));
    edtPageHeight->setValue(landscape ? qMin(size.width, size.height) : qMax(size.width, size.height));
    m_loading = false;
    emitEdited();
}

void PagePropertyPanel::cbOrientationChange()
{
    const bool landscape = cbOrientation->currentIndex() == 1;
    const double w = edtPageWidth->value();
    const double h = edtPageHeight->value();
    // Nothing to do when the page already has the chosen shape or is square; otherwise the sides
    // swap, for example 210 × 297 with landscape becomes 297 × 210.
    if ((w > h) == landscape || w == h)
        return;
    m_loading = true;
    edtPageWidth->setValue(h);
    edtPageHeight->setValue(w);
    m_loading = false;
    emitEdited();
}

void PagePropertyPanel::emitEdited()
{
    if (m_loading)
        return;
    // Starting from m_page keeps the background as it was.
    ReportPage p = m_page;
    p.width = edtPageWidth->value();
    p.height = edtPageHeight->value();
    p.leftMargin = edtMarginLeft->value();
    p.topMargin = edtMarginTop->value();
    p.rightMargin = edtMarginRight->value();
    p.bottomMargin = edtMarginBottom->value();
    // Re-deriving the lists makes a typed size pick its paper, for example typing 148 and 210
    // switches the list to A5.
    m_loading = true;
    showPaperSize();
    m_loading = false;
    Q_EMIT edited(p);
}

} // namespace report
