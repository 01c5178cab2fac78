#pragma once

#include "core/masterdata/EntryOutcome.h"
#include "core/masterdata/NameListFamily.h"
#include "ui/masterdata/TfrmBaseForm.h"

/// The editor of one name list (产品单位, 收款方式, 交款单位, 收款人, 会计 or 备注): add a name,
/// rename or delete the entry last clicked. Its family decides table, caption and whether the
/// change buttons are disabled after a successful rename or delete.
class TfrmNameList : public TfrmBaseForm
{
    Q_OBJECT
    Q_DISABLE_COPY(TfrmNameList)

public:
    explicit TfrmNameList(const NameListFamily& family, QWidget* parent = nullptr);

    const NameListFamily& family() const { return m_family; }
    QString selectedID() const { return m_selectedID; }

protected:
    void FormShow() override;
    void sgListClick(int row) override;
    void btnAddClick() override;
    void btnUpdateClick() override;
    void btnDeleteClick() override;
    void btnCleanClick() override;

private:
    /// Writes the outcome's message, puts the cursor into a missing input; true when done.
    bool shown(const EntryOutcome& outcome);
    void ClearInput();
    void refresh();
    void afterChange();
    void btnImportFileClick();
    void btnExportFileClick();

    NameListFamily m_family;
    QString m_selectedID;
};
