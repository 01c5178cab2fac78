#include "ui/masterdata/TfrmNameList.h"

#include "core/common/TextRules.h"
#include "core/masterdata/NameLists.h"
#include "ui/masterdata/EditorMessages.h"

#include <QLineEdit>

TfrmNameList::TfrmNameList(const NameListFamily& family, QWidget* parent)
    : TfrmBaseForm(parent), m_family(family)
{
    setObjectName(family.className);
    setWindowTitle(family.caption);
}

void TfrmNameList::FormShow()
{
    InitGrid({QStringLiteral("序号"), QStringLiteral("ID"), m_family.caption}, {60, -1, 1020});
    refresh();
}

void TfrmNameList::refresh()
{
    refreshGrid([this](TextTableModel& grid, QString& caption) {
        return FillNameGrid(m_family.table, grid, caption);
    });
}

bool TfrmNameList::CheckInput()
{
    m_enteredName = TrimBlanks(edtName->text());
    if (m_enteredName.isEmpty()) {
        showMessage(EditorMessages::nameMissing());
        edtName->setFocus();
        return false;
    }
    return true;
}

void TfrmNameList::ClearInput()
{
    edtName->clear();
}

void TfrmNameList::btnAddClick()
{
    restartMessageCountdown();
    if (!CheckInput())
        return;
    if (NameExists(m_family.table, m_enteredName)) {
        showMessage(EditorMessages::nameExists(m_enteredName));
        return;
    }
    if (!InsertName(m_family.table, m_enteredName)) {
        showMessage(EditorMessages::addFailed());
        return;
    }
    showMessage(EditorMessages::added());
    refresh();
    ClearInput();
}

void TfrmNameList::btnUpdateClick()
{
    restartMessageCountdown();
    if (!CheckInput())
        return;
    if (!UpdateName(m_family.table, m_selectedID, m_enteredName)) {
        showMessage(EditorMessages::updateFailed());
        return;
    }
    showMessage(EditorMessages::updated());
    afterChange();
}

void TfrmNameList::btnDeleteClick()
{
    restartMessageCountdown();
    if (!DeleteName(m_family.table, m_selectedID)) {
        showMessage(EditorMessages::deleteFailed());
        return;
    }
    showMessage(EditorMessages::deleted());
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
    m_enteredName = cellText(row, 2);
    edtName->setText(m_enteredName);
    setChangeButtonsEnabled(true);
}
