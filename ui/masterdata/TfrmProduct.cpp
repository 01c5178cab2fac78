/*
 * Edits the product catalogue in the shared list-editor frame, adding price, code, unit and remark
 * inputs beside the name. Unit and remark are free-text drop-downs, filled from their name lists
 * whenever the window shows and again from the refresh pictures beside them. Keys typed into the
 * price box pass through TypedCharFilter, and each refused printable key is reported on the
 * message line. Add, rename and delete build a ProductInput from all inputs and show the
 * EntryOutcome, reloading the grid on success; rename and delete then always disable the change
 * buttons.
 */
#include "ui/masterdata/TfrmProduct.h"

#include "core/masterdata/EditorMessages.h"
#include "core/masterdata/KeyRules.h"
#include "core/masterdata/MasterDataExport.h"
#include "core/masterdata/ProductCatalogue.h"
#include "core/masterdata/ProductEditing.h"
#include "ui/common/ComboHelpers.h"
#include "ui/common/GuardedHandler.h"
#include "ui/common/ScreenNames.h"
#include "ui/masterdata/MasterDataTransfer.h"
#include "ui/masterdata/NameCombo.h"
#include "ui/masterdata/TfrmImportPreview.h"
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

// The name-list tables whose entries fill cbUnit and cbRemark.
const QString kUnitTable = QStringLiteral("tb_ProductUnit");
const QString kRemarkTable = QStringLiteral("tb_Remark");

// Editable, so any unit or remark can be typed. NoInsert keeps a typed text out of the drop-down
// list. Index -1 leaves the box empty until a row click or the operator fills it.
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
    // NoFocus keeps the picture out of the Tab chain, so Tab goes straight from cbUnit to
    // cbRemark.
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
    // Stretch 1 gives the box all spare width while the picture keeps its own size.
    row->addWidget(box, 1);
    row->addWidget(picture);
    return holder;
}

} // namespace

TfrmProduct::TfrmProduct(QWidget* parent) : TfrmBaseForm(parent)
{
    setObjectName(QStringLiteral("TfrmProduct"));
    setWindowTitle(ScreenNames::kProduct);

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

    // Row 0 gets price at columns 2 and 3 and code at 4 and 5. Row 1 gets unit at 0 and 1, and
    // remark spanning columns 3 to 5. Columns 3 and 5 take the spare width.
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

    // Tab runs name, price, code, unit, remark, then the buttons 增加, 修改, 删除, 清空.
    setTabOrder(edtName, edtPrice);
    setTabOrder(edtPrice, edtCode);
    setTabOrder(edtCode, cbUnit);
    setTabOrder(cbUnit, cbRemark);
    setTabOrder(cbRemark, btnAdd);
    setTabOrder(btnAdd, btnUpdate);
    setTabOrder(btnUpdate, btnDelete);
    setTabOrder(btnDelete, btnClean);

    // AcceptPriceKey judges each typed key against the box's whole text. A refusal restarts the
    // countdown, so the message naming the refused character stays for its full time.
    TypedCharFilter::install(edtPrice, AcceptPriceKey, [this](QChar typed) {
        restartMessageCountdown();
        showMessage(EditorMessages::priceKeyRefused(typed));
    });
    connectGuarded(imgRefreshProUnit, &QToolButton::clicked, this, [this] { imgRefreshProUnitClick(); });
    connectGuarded(imgRefreshRemark, &QToolButton::clicked, this, [this] { imgRefreshRemarkClick(); });
    const auto [btnImportFile, btnExportFile] = MasterDataTransfer::addButtons(gbList);
    connectGuarded(btnImportFile, &QPushButton::clicked, this, [this] { btnImportFileClick(); });
    connectGuarded(btnExportFile, &QPushButton::clicked, this, [this] { btnExportFileClick(); });
}

void TfrmProduct::btnImportFileClick()
{
    MasterDataTransfer::importFile(
        this,
        [this](SheetContent content, const QString& path) {
            return new TfrmImportPreview(std::move(content), path, this);
        },
        [this] { refresh(); });
}

void TfrmProduct::btnExportFileClick()
{
    // The window title names the export; the lambda builds ProductSheet only when exportFile calls
    // it.
    MasterDataTransfer::exportFile(this, windowTitle(), [] { return ProductSheet(); });
}

void TfrmProduct::FormShow()
{
    // Seven headings and seven widths, one to one. refresh supplies six cells per row, starting at
    // ID, so 序号 has no cell of its own.
    InitGrid({QStringLiteral("序号"), QStringLiteral("ID"), QStringLiteral("助记码"),
              QStringLiteral("产品名称"), QStringLiteral("单位"), QStringLiteral("单价"),
              QStringLiteral("备注")},
             {60, -1, 120, 400, 135, 135, 190});
    // Refilled on every show, so unit and remark entries added since the last show appear.
    FillNameCombo(kUnitTable, cbUnit);
    FillNameCombo(kRemarkTable, cbRemark);
    refresh();
}

void TfrmProduct::refresh()
{
    const std::optional<QList<ProductEntry>> products = ReadProducts();
    if (!products)
        return; // reported; the grid keeps what it showed
    QList<QStringList> rows;
    rows.reserve(products->size());
    for (const ProductEntry& p : *products)
        rows.append({p.id, p.code, p.name, p.unit, p.price, p.remark});
    showRows(rows,
             QStringLiteral("产品列表 （产品总数: ") + QString::number(rows.size()) + QStringLiteral(" ）"));
}

void TfrmProduct::imgRefreshProUnitClick()
{
    FillNameCombo(kUnitTable, cbUnit);
}

void TfrmProduct::imgRefreshRemarkClick()
{
    FillNameCombo(kRemarkTable, cbRemark);
}

ProductInput TfrmProduct::typedInput() const
{
    // currentText takes what each combo shows, typed text included. The order code, name, unit,
    // price, remark must follow ProductInput's fields.
    return {edtCode->text(), edtName->text(), cbUnit->currentText(), edtPrice->text(),
            cbRemark->currentText()};
}

bool TfrmProduct::shown(const EntryOutcome& outcome)
{
    showMessage(outcome.message);
    // Name and price are the only inputs this window moves the focus to.
    if (outcome.missing == EntryOutcome::Input::Name)
        edtName->setFocus();
    else if (outcome.missing == EntryOutcome::Input::Price)
        edtPrice->setFocus();
    return outcome.done;
}

void TfrmProduct::ClearInput()
{
    // Unit and remark are left as chosen for the next entry.
    edtCode->clear();
    edtName->clear();
    edtPrice->clear();
}

void TfrmProduct::btnAddClick()
{
    restartMessageCountdown();
    if (!shown(AddProductEntry(typedInput())))
        return;
    refresh();
    ClearInput();
}

void TfrmProduct::btnUpdateClick()
{
    restartMessageCountdown();
    // Unlike the name lists, where the family decides, a successful rename here always disables 修改
    // and 删除 until another row is clicked.
    if (!shown(ChangeProductEntry(m_selectedID, typedInput())))
        return;
    refresh();
    setChangeButtonsEnabled(false);
    ClearInput();
}

void TfrmProduct::btnDeleteClick()
{
    restartMessageCountdown();
    if (!shown(DeleteProductEntry(m_selectedID)))
        return;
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
    edtCode->setText(cellText(row, 2));
    edtName->setText(cellText(row, 3));
    edtPrice->setText(cellText(row, 5));
    // Unit and remark are set through SetComboBoxItemIndex with the cell text, not written in as
    // free text.
    SetComboBoxItemIndex(cbUnit, cellText(row, 4));
    SetComboBoxItemIndex(cbRemark, cellText(row, 6));
    setChangeButtonsEnabled(true);
}
