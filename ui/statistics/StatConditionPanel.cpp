/*
 * Builds the statistics conditions group box: one check box per condition with its editors,
 * refresh buttons that refill the name lists from their tables, a display-style list, and the
 * statistics and export buttons. Ticking a condition goes through applyCondition, which sets the
 * tick and enables or disables that condition's inputs, and conditionClicked also stores the tick
 * in StatSettings. Changing the style stores its index and enables the export buttons only for the
 * first style. loadSettings restores the style and ticks, sets the dates to the month up to today
 * and fills the four name lists; conditions() reads every widget back into a StatConditions.
 */
#include "ui/statistics/StatConditionPanel.h"

#include "core/common/Clock.h"
#include "core/common/TextRules.h"
#include "core/statistics/StatSettings.h"
#include "ui/common/GuardedHandler.h"
#include "ui/common/InputNames.h"
#include "ui/masterdata/NameCombo.h"
#include "ui/statistics/StatDateEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>

namespace {

// The blank stretch in this caption is where the begin date stands. The constructor sizes the
// check box to its first five characters and takes the last character, "至", as the label between
// the two dates.
const QString kDateCaption = QStringLiteral("开单日期:                       至");

/// The refresh picture: a round arrow drawn at run time.
QIcon refreshIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x2e, 0x7d, 0x32), 2));
    // Qt measures arcs in sixteenths of a degree. The arc starts at 60° and runs 280°
    // counter-clockwise, which leaves an 80° gap at the upper right; the arrowhead triangle drawn
    // below sits in that gap.
    p.drawArc(QRectF(2.5, 2.5, 11, 11), 60 * 16, 280 * 16);
    p.setBrush(QColor(0x2e, 0x7d, 0x32));
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF{QPointF(9, 0), QPointF(14, 3.5), QPointF(9, 6.5)});
    return QIcon(pixmap);
}

QDateEdit* dateEdit(const QString& name, QWidget* parent)
{
    // Both date editors are StatDateEdit objects handed back as QDateEdit, each with its calendar
    // popup turned on.
    auto* edit = new StatDateEdit(parent);
    edit->setObjectName(name);
    edit->setCalendarPopup(true);
    return edit;
}

QComboBox* listBox(const QString& name, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(false); // pick only, no free typing
    box->setMinimumWidth(160);
    return box;
}

} // namespace

StatConditionPanel::StatConditionPanel(QWidget* parent) : QGroupBox(QStringLiteral("统计条件"), parent)
{
    setObjectName(QStringLiteral("gbCondition"));
    // Check boxes are appended to m_checks in creation order. That order must follow the
    // StatSettings condition numbers, because applyCondition, conditionClicked and both loops
    // index m_checks by condition number.
    const auto check = [this](const QString& name, const QString& caption) {
        auto* box = new QCheckBox(caption, this);
        box->setObjectName(name);
        m_checks.append(box);
        return box;
    };
    chkReceiptDate = check(QStringLiteral("chkReceiptDate"), kDateCaption);
    // Only the date condition starts ticked; the loop after the accessible names unticks the
    // others and disables their inputs.
    chkReceiptDate->setChecked(true);
    deBegein = dateEdit(QStringLiteral("deBegein"), this);
    deEnd = dateEdit(QStringLiteral("deEnd"), this);
    chkReceiptNO = check(QStringLiteral("chkReceiptNO"), QStringLiteral("收据编号:"));
    edtReceiptNO = new QLineEdit(this);
    edtReceiptNO->setObjectName(QStringLiteral("edtReceiptNO"));
    chkPayUnit = check(QStringLiteral("chkPayUnit"), QStringLiteral("交款单位:"));
    cbPayUnit = listBox(QStringLiteral("cbPayUnit"), this);
    // The combo must already exist here, because the refresh button's click handler refills that
    // combo from the named table.
    imgRefreshPayUnit =
        refreshPicture(QStringLiteral("imgRefreshPayUnit"), QStringLiteral("刷新交款单位列表"), cbPayUnit,
                       QStringLiteral("tb_PayUnit"));
    chkPayType = check(QStringLiteral("chkPayType"), QStringLiteral("付款方式:"));
    cbPayType = listBox(QStringLiteral("cbPayType"), this);
    imgRefreshPayType =
        refreshPicture(QStringLiteral("imgRefreshPayType"), QStringLiteral("刷新付款方式列表"), cbPayType,
                       QStringLiteral("tb_PayType"));
    chkAccountant = check(QStringLiteral("chkAccountant"), QStringLiteral("会       计:"));
    cbAccountant = listBox(QStringLiteral("cbAccountant"), this);
    imgRefreshAccountant =
        refreshPicture(QStringLiteral("imgRefreshAccountant"), QStringLiteral("刷新会计列表"), cbAccountant,
                       QStringLiteral("tb_Accountant"));
    chkPayee = check(QStringLiteral("chkPayee"), QStringLiteral("收  款  人:"));
    cbPayee = listBox(QStringLiteral("cbPayee"), this);
    imgRefreshPayee = refreshPicture(QStringLiteral("imgRefreshPayee"), QStringLiteral("刷新收款人列表"),
                                     cbPayee, QStringLiteral("tb_Payee"));
    lblShowStyle = new QLabel(QStringLiteral("显示方式:"), this);
    cbShowStyle = listBox(QStringLiteral("cbShowStyle"), this);
    for (const QString& text : StatShowStyleTexts())
        cbShowStyle->addItem(text);
    cbShowStyle->setCurrentIndex(0);
    lblShowStyle->setBuddy(cbShowStyle);
    btnStat = new QPushButton(QStringLiteral("统计"), this);
    btnStat->setObjectName(QStringLiteral("btnStat"));
    QFont bold = btnStat->font();
    bold.setBold(true);
    btnStat->setFont(bold);
    btnStat->setDefault(true);
    btnExportExcel = new QPushButton(QStringLiteral("导出Excel"), this);
    btnExportExcel->setObjectName(QStringLiteral("btnExportExcel"));
    btnExportDoc = new QPushButton(QStringLiteral("导出Word"), this);
    btnExportDoc->setObjectName(QStringLiteral("btnExportDoc"));
    btnExportHtml = new QPushButton(QStringLiteral("导出Html"), this);
    btnExportHtml->setObjectName(QStringLiteral("btnExportHtml"));
    // Screen readers name each input after its condition, as the eye reads the panel.
    deBegein->setAccessibleName(QStringLiteral("开单日期从"));
    deEnd->setAccessibleName(QStringLiteral("开单日期至"));
    // Each input is named from its check box caption. Spaces are then stripped so padded captions
    // such as "收  款  人:" are not read with gaps.
    const std::pair<QWidget*, QCheckBox*> named[] = {{edtReceiptNO, chkReceiptNO},
                                                     {cbPayUnit, chkPayUnit},
                                                     {cbPayType, chkPayType},
                                                     {cbAccountant, chkAccountant},
                                                     {cbPayee, chkPayee}};
    for (const auto& [input, box] : named)
        input->setAccessibleName(AccessibleNameOf(box->text()).remove(QLatin1Char(' ')));
    // The loop starts after the date condition, so the date condition keeps its tick and its
    // editors stay enabled.
    for (int which = StatSettings::ReceiptNO; which < StatSettings::ConditionCount; ++which)
        applyCondition(which, false); // design state: only the date condition ticked

    // The begin date sits in the blank stretch of the date caption, before "至", and the end
    // date after it: the box shows its caption up to the blanks, the editors and "至" follow.
    auto* dateRow = new QWidget(this);
    // The indicator width plus its spacing, plus 6 and the width of the first five caption
    // characters, lets the check box show its caption up to the colon and clip the blank stretch.
    // The begin date then follows directly after the colon.
    const int indicator = style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                          style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
    chkReceiptDate->setFixedWidth(indicator + 6 +
                                  chkReceiptDate->fontMetrics().horizontalAdvance(kDateCaption.left(5)));
    auto* lblTo = new QLabel(kDateCaption.right(1), dateRow);
    auto* dateLayout = new QHBoxLayout(dateRow);
    dateLayout->setContentsMargins(0, 0, 0, 0);
    dateLayout->setSpacing(4);
    // These widgets are moved into dateRow so that its layout holds them in reading order: check
    // box, begin date, "至", end date.
    chkReceiptDate->setParent(dateRow);
    deBegein->setParent(dateRow);
    deEnd->setParent(dateRow);
    deBegein->setMinimumWidth(110);
    deEnd->setMinimumWidth(110);
    for (QWidget* w : {static_cast<QWidget*>(chkReceiptDate), static_cast<QWidget*>(deBegein),
                       static_cast<QWidget*>(lblTo), static_cast<QWidget*>(deEnd)})
        dateLayout->addWidget(w);

    auto* grid = new QGridLayout;
    // The date row spans the first three columns (check box, list, refresh button), so the two
    // rows below line up beneath it. Column 7 takes all spare width, which keeps the grid pushed
    // to the left.
    grid->addWidget(dateRow, 0, 0, 1, 3);
    grid->addWidget(chkReceiptNO, 0, 3);
    grid->addWidget(edtReceiptNO, 0, 4, 1, 2);
    grid->addWidget(chkPayUnit, 1, 0);
    grid->addWidget(cbPayUnit, 1, 1);
    grid->addWidget(imgRefreshPayUnit, 1, 2);
    grid->addWidget(chkPayType, 1, 3);
    grid->addWidget(cbPayType, 1, 4);
    grid->addWidget(imgRefreshPayType, 1, 5);
    grid->addWidget(chkAccountant, 2, 0);
    grid->addWidget(cbAccountant, 2, 1);
    grid->addWidget(imgRefreshAccountant, 2, 2);
    grid->addWidget(chkPayee, 2, 3);
    grid->addWidget(cbPayee, 2, 4);
    grid->addWidget(imgRefreshPayee, 2, 5);
    chkIncludeVoid = new QCheckBox(QStringLiteral("包括作废收据"), this);
    chkIncludeVoid->setObjectName(QStringLiteral("chkIncludeVoid"));
    grid->addWidget(chkIncludeVoid, 0, 6);
    grid->setColumnStretch(7, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblShowStyle);
    buttons->addWidget(cbShowStyle);
    buttons->addSpacing(12);
    for (QPushButton* b : {btnStat, btnExportExcel, btnExportDoc, btnExportHtml})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // These use clicked rather than toggled, so the setChecked calls in applyCondition and
    // loadSettings never write ticks back to settings. Only an operator's click does.
    for (int which = 0; which < StatSettings::ConditionCount; ++which)
        connectGuarded(m_checks.at(which), &QCheckBox::clicked, this,
                       [this, which] { conditionClicked(which); });
    // currentIndexChanged also fires on programmatic changes, which is why loadSettings blocks it
    // while restoring the style.
    connectGuarded(cbShowStyle, &QComboBox::currentIndexChanged, this, [this] { cbShowStyleChange(); });
}

QToolButton* StatConditionPanel::refreshPicture(const QString& name, const QString& hint, QComboBox* box,
                                                const QString& table)
{
    auto* picture = new QToolButton(this);
    picture->setObjectName(name);
    picture->setToolTip(hint);
    picture->setAccessibleName(hint);
    picture->setIcon(refreshIcon());
    picture->setAutoRaise(true);
    picture->setCursor(Qt::PointingHandCursor);
    // The lambda keeps its own copy of the combo pointer and table name, so each click reloads
    // exactly that combo from its table.
    connectGuarded(picture, &QToolButton::clicked, this, [box, table] { FillNameCombo(table, box); });
    return picture;
}

QList<QWidget*> StatConditionPanel::editorsOf(int which) const
{
    switch (which) {
    case StatSettings::Date:
        return {deBegein, deEnd};
    case StatSettings::ReceiptNO:
        return {edtReceiptNO};
    case StatSettings::PayUnit:
        return {cbPayUnit, imgRefreshPayUnit};
    case StatSettings::PayType:
        return {cbPayType, imgRefreshPayType};
    case StatSettings::Accountant:
        return {cbAccountant, imgRefreshAccountant};
    default:
        return {cbPayee, imgRefreshPayee};
    }
}

void StatConditionPanel::applyCondition(int which, bool ticked)
{
    m_checks.at(which)->setChecked(ticked);
    // Refresh buttons are skipped here and stay enabled whatever the tick; only the input widgets
    // follow the tick.
    for (QWidget* editor : editorsOf(which))
        if (!qobject_cast<QToolButton*>(editor))
            editor->setEnabled(ticked);
}

void StatConditionPanel::conditionClicked(int which)
{
    // clicked is emitted after the check box has toggled, so isChecked already returns the new
    // state.
    const bool ticked = m_checks.at(which)->isChecked();
    applyCondition(which, ticked);
    StatSettings::setCondition(StatSettings::Condition(which), ticked);
}

void StatConditionPanel::cbShowStyleChange()
{
    const int index = cbShowStyle->currentIndex();
    StatSettings::setShowStyle(index);
    // Exports are available only for style index 0; choosing any other style disables all three
    // export buttons.
    for (QPushButton* b : {btnExportExcel, btnExportDoc, btnExportHtml})
        b->setEnabled(index == 0);
}

void StatConditionPanel::loadSettings()
{
    {
        // With the signal blocked, cbShowStyleChange does not run, so restoring the style does not
        // write it straight back to settings.
        const QSignalBlocker quiet(cbShowStyle);
        const int style = StatSettings::showStyle();
        // A stored index outside the list, for example 5 when there are fewer items, leaves no
        // style chosen (-1). showStyleText then returns empty text.
        cbShowStyle->setCurrentIndex(style >= 0 && style < cbShowStyle->count() ? style : -1);
    }
    // The dates are not restored from settings; every load resets them to the month ending on
    // Clock::today().
    const QDate today = Clock::today();
    deBegein->setDate(today.addMonths(-1)); // a day the earlier month lacks becomes its last day
    deEnd->setDate(today);
    // tables and boxes are indexed by condition number. The two empty entries belong to the date
    // and receipt number conditions, which have no name list, so only the four combos are filled.
    static const QStringList tables{QString(),
                                    QString(),
                                    QStringLiteral("tb_PayUnit"),
                                    QStringLiteral("tb_PayType"),
                                    QStringLiteral("tb_Accountant"),
                                    QStringLiteral("tb_Payee")};
    const QList<QComboBox*> boxes{nullptr, nullptr, cbPayUnit, cbPayType, cbAccountant, cbPayee};
    for (int which = 0; which < StatSettings::ConditionCount; ++which) {
        applyCondition(which, StatSettings::condition(StatSettings::Condition(which)));
        if (boxes.at(which))
            FillNameCombo(tables.at(which), boxes.at(which));
    }
}

// Every value is read whether or not its condition is ticked, because disabled editors still hold
// their values. The use flags tell which values apply.
StatConditions StatConditionPanel::conditions() const
{
    StatConditions c;
    c.useDate = chkReceiptDate->isChecked();
    c.begin = deBegein->date();
    c.end = deEnd->date();
    c.useReceiptNO = chkReceiptNO->isChecked();
    c.receiptNO = edtReceiptNO->text();
    c.usePayUnit = chkPayUnit->isChecked();
    c.payUnit = cbPayUnit->currentText();
    c.usePayType = chkPayType->isChecked();
    c.payType = cbPayType->currentText();
    c.useAccountant = chkAccountant->isChecked();
    c.accountant = cbAccountant->currentText();
    c.usePayee = chkPayee->isChecked();
    c.payee = cbPayee->currentText();
    c.includeVoid = chkIncludeVoid->isChecked();
    return c;
}

QString StatConditionPanel::showStyleText() const
{
    // Returns empty text while no style is chosen, as happens after loadSettings meets an
    // out-of-range stored index.
    return cbShowStyle->currentIndex() < 0 ? QString() : cbShowStyle->currentText();
}
