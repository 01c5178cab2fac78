#include "ui/masterdata/TfrmProduct.h"

#include "core/common/TextRules.h"
#include "core/masterdata/KeyRules.h"
#include "core/masterdata/NameLists.h"
#include "core/masterdata/ProductCatalogue.h"
#include "ui/common/ComboHelpers.h"
#include "ui/masterdata/EditorMessages.h"
#include "ui/masterdata/NameCombo.h"
#include "ui/masterdata/TypedCharFilter.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace {

const QString kProductTable = QStringLiteral("tb_Product");
const QString kUnitTable = QStringLiteral("tb_ProductUnit");
const QString kRemarkTable = QStringLiteral("tb_Remark");

QComboBox* freeTextCombo(const QString& name, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCurrentIndex(-1);
    return box;
}

/// A small clickable picture that reloads the entries of the box beside it.
QToolButton* refreshPicture(const QString& name, const QString& hint, QWidget* parent)
{
    auto* picture = new QToolButton(parent);
    picture->setObjectName(name);
    picture->setIcon(parent->style()->standardIcon(QStyle::SP_BrowserReload));
    picture->setAutoRaise(true);
    picture->setFocusPolicy(Qt::NoFocus);
    picture->setToolTip(hint);
    picture->setAccessibleName(hint);
    return picture;
}

QWidget* beside(QWidget* box, QWidget* picture, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(box, 1);
    row->addWidget(picture);
    return holder;
}

} // namespace

TfrmProduct::TfrmProduct(QWidget* parent) : TfrmBaseForm(parent)
{
    setObjectName(QStringLiteral("TfrmProduct"));
    setWindowTitle(QStringLiteral("产品管理"));

    lblPrice = new QLabel(QStringLiteral("单价:"), grpCtrl);
    lblPrice->setObjectName(QStringLiteral("lblPrice"));
    edtPrice = new QLineEdit(grpCtrl);
    edtPrice->setObjectName(QStringLiteral("edtPrice"));
    nameAfterLabel(edtPrice, lblPrice);
    lblCode = new QLabel(QStringLiteral("助记码:"), grpCtrl);
    lblCode->setObjectName(QStringLiteral("lblCode"));
    edtCode = new QLineEdit(grpCtrl);
    edtCode->setObjectName(QStringLiteral("edtCode"));
    nameAfterLabel(edtCode, lblCode);
    lblUnit = new QLabel(QStringLiteral("单位:"), grpCtrl);
    lblUnit->setObjectName(QStringLiteral("lblUnit"));
    cbUnit = freeTextCombo(QStringLiteral("cbUnit"), grpCtrl);
    nameAfterLabel(cbUnit, lblUnit);
    lbl1 = new QLabel(QStringLiteral("备注:"), grpCtrl);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    cbRemark = freeTextCombo(QStringLiteral("cbRemark"), grpCtrl);
    nameAfterLabel(cbRemark, lbl1);
    imgRefreshProUnit =
        refreshPicture(QStringLiteral("imgRefreshProUnit"), QStringLiteral("刷新单位列表"), grpCtrl);
    imgRefreshRemark =
        refreshPicture(QStringLiteral("imgRefreshRemark"), QStringLiteral("刷新备注列表"), grpCtrl);

    QGridLayout* grid = inputs();
    grid->addWidget(lblPrice, 0, 2);
    grid->addWidget(edtPrice, 0, 3);
    grid->addWidget(lblCode, 0, 4);
    grid->addWidget(edtCode, 0, 5);
    grid->addWidget(lblUnit, 1, 0);
    grid->addWidget(beside(cbUnit, imgRefreshProUnit, grpCtrl), 1, 1);
    grid->addWidget(lbl1, 1, 2);
    grid->addWidget(beside(cbRemark, imgRefreshRemark, grpCtrl), 1, 3, 1, 3);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(5, 1);

    setTabOrder(edtName, edtPrice);
    setTabOrder(edtPrice, edtCode);
    setTabOrder(edtCode, cbUnit);
    setTabOrder(cbUnit, cbRemark);
    setTabOrder(cbRemark, btnAdd);
    setTabOrder(btnAdd, btnUpdate);
    setTabOrder(btnUpdate, btnDelete);
    setTabOrder(btnDelete, btnClean);

    TypedCharFilter::install(edtPrice, AcceptPriceKey);
    connect(imgRefreshProUnit, &QToolButton::clicked, this, &TfrmProduct::imgRefreshProUnitClick);
    connect(imgRefreshRemark, &QToolButton::clicked, this, &TfrmProduct::imgRefreshRemarkClick);
}

void TfrmProduct::FormShow()
{
    InitGrid({QStringLiteral("序号"), QStringLiteral("ID"), QStringLiteral("助记码"),
              QStringLiteral("产品名称"), QStringLiteral("单位"), QStringLiteral("单价"),
              QStringLiteral("备注")},
             {60, -1, 120, 400, 135, 135, 190});
    FillNameCombo(kUnitTable, cbUnit);
    FillNameCombo(kRemarkTable, cbRemark);
    refresh();
}

void TfrmProduct::refresh()
{
    refreshGrid([](TextTableModel& grid, QString& caption) { return FillProductGrid(grid, caption); });
}

void TfrmProduct::imgRefreshProUnitClick()
{
    FillNameCombo(kUnitTable, cbUnit);
}

void TfrmProduct::imgRefreshRemarkClick()
{
    FillNameCombo(kRemarkTable, cbRemark);
}

bool TfrmProduct::CheckInput()
{
    m_enteredCode = TrimBlanks(edtCode->text());
    m_enteredName = TrimBlanks(edtName->text());
    m_enteredUnit = cbUnit->currentText(); // a unit keeps its blanks
    m_enteredPrice = TrimBlanks(edtPrice->text());
    m_enteredRemark = TrimBlanks(cbRemark->currentText());
    if (m_enteredName.isEmpty()) {
        showMessage(EditorMessages::nameMissing());
        edtName->setFocus();
        return false;
    }
    if (m_enteredPrice.isEmpty()) {
        showMessage(QStringLiteral("提示: 请填写单价！"));
        edtPrice->setFocus();
        return false;
    }
    return true;
}

void TfrmProduct::ClearInput()
{
    edtCode->clear();
    edtName->clear();
    edtPrice->clear();
}

void TfrmProduct::btnAddClick()
{
    restartMessageCountdown();
    if (!CheckInput())
        return;
    if (NameExists(kProductTable, m_enteredName)) {
        showMessage(EditorMessages::nameExists(m_enteredName));
        return;
    }
    if (!InsertProduct(m_enteredCode, m_enteredName, m_enteredUnit, m_enteredPrice, m_enteredRemark)) {
        showMessage(EditorMessages::addFailed());
        return;
    }
    showMessage(EditorMessages::added());
    refresh();
    ClearInput();
}

void TfrmProduct::btnUpdateClick()
{
    restartMessageCountdown();
    if (!CheckInput())
        return;
    if (!UpdateProduct(m_selectedID, m_enteredCode, m_enteredName, m_enteredUnit, m_enteredPrice,
                       m_enteredRemark)) {
        showMessage(EditorMessages::updateFailed());
        return;
    }
    showMessage(EditorMessages::updated());
    refresh();
    setChangeButtonsEnabled(false);
    ClearInput();
}

void TfrmProduct::btnDeleteClick()
{
    restartMessageCountdown();
    if (!DeleteProduct(m_selectedID)) {
        showMessage(EditorMessages::deleteFailed());
        return;
    }
    showMessage(EditorMessages::deleted());
    refresh();
    setChangeButtonsEnabled(false);
    ClearInput();
}

void TfrmProduct::btnCleanClick()
{
    ClearInput();
}

void TfrmProduct::sgListClick(int row)
{
    m_selectedID = cellText(row, 1);
    m_enteredCode = cellText(row, 2);
    m_enteredName = cellText(row, 3);
    m_enteredUnit = cellText(row, 4);
    m_enteredPrice = cellText(row, 5);
    m_enteredRemark = cellText(row, 6);
    edtCode->setText(m_enteredCode);
    edtName->setText(m_enteredName);
    edtPrice->setText(m_enteredPrice);
    SetComboBoxItemIndex(cbUnit, m_enteredUnit);
    SetComboBoxItemIndex(cbRemark, m_enteredRemark);
    setChangeButtonsEnabled(true);
}
