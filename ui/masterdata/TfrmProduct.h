#pragma once

#include "core/masterdata/EntryOutcome.h"
#include "core/masterdata/ProductEditing.h"
#include "ui/masterdata/TfrmBaseForm.h"

class QComboBox;
class QToolButton;

/// The product window "产品管理": the list editor of the catalogue, with price, code, unit and
/// remark inputs beside the name and a seven-column grid.
class TfrmProduct : public TfrmBaseForm
{
    Q_OBJECT
    Q_DISABLE_COPY(TfrmProduct)

public:
    explicit TfrmProduct(QWidget* parent = nullptr);

    QString selectedID() const { return m_selectedID; }

protected:
    void FormShow() override;
    void sgListClick(int row) override;
    void btnAddClick() override;
    void btnUpdateClick() override;
    void btnDeleteClick() override;
    void btnCleanClick() override;

private:
    ProductInput typedInput() const;
    /// Writes the outcome's message, puts the cursor into a missing input; true when done.
    bool shown(const EntryOutcome& outcome);
    void ClearInput();
    void refresh();
    void imgRefreshProUnitClick();
    void imgRefreshRemarkClick();
    void btnImportFileClick();
    void btnExportFileClick();

    QLabel* lblPrice;
    QLineEdit* edtPrice;
    QLabel* lblCode;
    QLineEdit* edtCode;
    QLabel* lblUnit;
    QComboBox* cbUnit;
    QLabel* lbl1;
    QComboBox* cbRemark;
    QToolButton* imgRefreshProUnit;
    QToolButton* imgRefreshRemark;

    QString m_selectedID;
};
