/*
 * Edits one name list chosen by a NameListFamily, which gives the object name, title, table, grid
 * heading and whether a rename or delete turns the change buttons off. Each button restarts the
 * message countdown, hands the input to a core editing call and shows its EntryOutcome through
 * shown(). Only a done outcome reloads the grid and clears the name box. A grid click stores the
 * row's ID, which stays the target of later renames and deletes until another click replaces it.
 */
#include "ui/masterdata/TfrmNameList.h"

#include "core/masterdata/MasterDataExport.h"
#include "core/masterdata/NameListEditing.h"
#include "core/masterdata/NameLists.h"
#include "ui/common/GuardedHandler.h"
#include "ui/masterdata/MasterDataTransfer.h"
#include "ui/masterdata/TfrmImportPreview.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

TfrmNameList::TfrmNameList(const NameListFamily& family, QWidget* parent)
    : TfrmBaseForm(parent), m_family(family)
{
    setObjectName(family.className);
    setWindowTitle(family.caption);
    const auto [btnImportFile, btnExportFile] = MasterDataTransfer::addButtons(gbList);
    connectGuarded(btnImportFile, &QPushButton::clicked, this, [this] { btnImportFileClick(); });
    connectGuarded(btnExportFile, &QPushButton::clicked, this, [this] { btnExportFileClick(); });
}

void TfrmNameList::btnImportFileClick()
{
    MasterDataTransfer::importFile(
        this,
        [this](SheetContent content, const QString& path) {
            return new TfrmImportPreview(std::move(content), path, m_family, this);
        },
        [this] { refresh(); });
}

void TfrmNameList::btnExportFileClick()
{
    MasterDataTransfer::exportFile(this, m_family.caption, [this] { return NameListSheet(m_family); });
}

void TfrmNameList::FormShow()
{
    // Three headings with three widths, one to one. The ID sits in column 1, which sgListClick
    // reads, and gets -1 instead of a width.
    InitGrid({QStringLiteral("序号"), QStringLiteral("ID"), m_family.caption}, {60, -1, 1020});
    refresh();
}

void TfrmNameList::refresh()
{
    const std::optional<QList<NameEntry>> entries = ReadNameList(m_family.table);
    if (!entries)
        return; // reported; the grid keeps what it showed
    QList<QStringList> rows;
    rows.reserve(entries->size());
    for (const NameEntry& entry : *entries)
        rows.append({entry.id, entry.name});
    showRows(rows, QStringLiteral("记录总数: ") + QString::number(rows.size()));
}

bool TfrmNameList::shown(const EntryOutcome& outcome)
{
    showMessage(outcome.message);
    if (outcome.missing == EntryOutcome::Input::Name)
        edtName->setFocus();
    return outcome.done;
}

void TfrmNameList::ClearInput()
{
    edtName->clear();
}

void TfrmNameList::btnAddClick()
{
    restartMessageCountdown();
    // When the add is refused, the grid and the typed name stay as they were, so the operator can
    // correct the name.
    if (!shown(AddListEntry(m_family.table, edtName->text())))
        return;
    refresh();
    ClearInput();
}

void TfrmNameList::btnUpdateClick()
{
    restartMessageCountdown();
    // m_selectedID outlives ClearInput and 清空, so a rename after clearing still targets the row
    // last clicked.
    if (shown(RenameListEntry(m_family.table, m_selectedID, edtName->text())))
        afterChange();
}

void TfrmNameList::btnDeleteClick()
{
    restartMessageCountdown();
    if (shown(DeleteListEntry(m_family.table, m_selectedID)))
        afterChange();
}

void TfrmNameList::afterChange()
{
    refresh();
    if (m_family.disablesButtonsAfterChange)
        setChangeButtonsEnabled(false);
    ClearInput();
}

void TfrmNameList::btnCleanClick()
{
    ClearInput();
}

void TfrmNameList::sgListClick(int row)
{
    m_selectedID = cellText(row, 1);
    edtName->setText(cellText(row, 2));
    setChangeButtonsEnabled(true);
}
