/*
 * Supplies the entry grid's cell editors and keeps track of the one open editor in m_editor and
 * its cell in m_editing. createEditor sets both and destroyEditor clears them. Unit and remark
 * cells get editable drop-downs whose entries are read again on each open. Quantity, price and
 * product get line edits that commit to the model at every keystroke and then emit cellEdited. The
 * key filter commits and closes the editor through closeOpenEditor before turning Tab, Enter,
 * Escape or Up/Down into signals, so the listener decides where the cursor goes next.
 */
#include "ui/receipts/ReceiptLineDelegate.h"

#include "core/common/AppError.h"
#include "core/masterdata/ProductSearch.h"
#include "core/receipts/ReceiptLinesModel.h"
#include "ui/common/InputNames.h"
#include "ui/receipts/NumberTextValidator.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

using C = ReceiptLinesModel;

/// The names of a drop-down, read again each time; a failing query (already reported) gives none.
QStringList namesOf(int column)
{
    // An AppError from the query becomes an empty list rather than escaping, so the editor still
    // opens, only without entries.
    try {
        // Only the unit column reads product unit names; any other column passed in reads the
        // remark names.
        return column == C::UnitColumn ? GetProductUnitNames() : GetRemarkNames();
    } catch (const AppError&) {
        return {};
    }
}

} // namespace

ReceiptLineDelegate::ReceiptLineDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void ReceiptLineDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    // Every way an editor ends (Enter, Tab, a click elsewhere, moving the current cell) comes here.
    if (editor == m_editor) {
        // The tracked state is cleared only when the closing editor is the tracked one, so
        // destroying an older editor after a newer one opened leaves the newer one's cell intact.
        m_editor = nullptr;
        m_editing = QPersistentModelIndex();
    }
    QStyledItemDelegate::destroyEditor(editor, index);
    // The signal follows the base class's destroy, and an invalid index sends no signal.
    if (index.isValid())
        Q_EMIT const_cast<ReceiptLineDelegate*>(this)->cellEditorClosed(index);
}

void ReceiptLineDelegate::closeOpenEditor()
{
    if (!m_editor)
        return;
    // m_editor is a QPointer that destroyEditor resets once the close goes through, so the widget
    // is kept in a local for both signals.
    QWidget* editor = m_editor;
    // The commit comes first so setModelData stores the typed text before closeEditor makes the
    // view drop the editor.
    Q_EMIT commitData(editor);
    Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// Any column not listed, such as the amount, gets nullptr, so the view opens no editor there.
QWidget* ReceiptLineDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                           const QModelIndex& index) const
{
    QWidget* editor = nullptr;
    const QString heading = C::heading(index.column());
    switch (index.column()) {
    case C::UnitColumn:
    case C::RemarkColumn: {
        auto* box = new QComboBox(parent);
        box->setEditable(true);
        // Typed text is not added to the list; setModelData reads it back through currentText.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->addItems(namesOf(index.column()));
        editor = box;
        break;
    }
    case C::QuantityColumn:
    case C::PriceColumn:
    case C::ProductColumn: {
        auto* edit = new QLineEdit(parent);
        if (index.column() != C::ProductColumn) {
            // A sign, digits and one point: what a signed decimal number may look like while typed.
            // Ten whole digits and four decimals keep every product within exact arithmetic.
            edit->setValidator(new NumberTextValidator(edit));
            const int column = index.column();
            connect(edit, &QLineEdit::inputRejected, this,
                    [this, column] { Q_EMIT const_cast<ReceiptLineDelegate*>(this)->numberRefused(column); });
        }
        // createEditor is const, but emitting and connecting need a non-const receiver.
        auto* self = const_cast<ReceiptLineDelegate*>(this);
        // textEdited fires only for operator typing, not for setText, so filling the editor does
        // not trigger a commit.
        connect(edit, &QLineEdit::textEdited, self, [self, edit] {
            // The persistent index is copied before the commit; it turns invalid if its row is
            // removed, and then no cellEdited is sent.
            const QModelIndex edited = self->m_editing;
            Q_EMIT self->commitData(edit);
            if (edited.isValid())
                Q_EMIT self->cellEdited(edited);
        });
        editor = edit;
        break;
    }
    default:
        return nullptr;
    }
    SetAccessibleName(editor, heading);
    // eventFilter uses these to recognise the open editor and its column, and isEditing reads
    // m_editor.
    m_editor = editor;
    m_editing = index;
    return editor;
}

void ReceiptLineDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QString text = index.data(Qt::EditRole).toString();
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        box->setEditText(text);
        box->lineEdit()->selectAll(); // typing replaces the cell's text, as in the other cells
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        // Identical text is skipped because setText would move the cursor to the end. Since every
        // keystroke commits, the cell's value usually already equals the text.
        if (edit->text() != text)
            edit->setText(text);
    }
}

void ReceiptLineDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                       const QModelIndex& index) const
{
    // With an editable box, currentText is the typed text even when it matches no entry.
    if (auto* box = qobject_cast<QComboBox*>(editor))
        model->setData(index, box->currentText());
    else if (auto* edit = qobject_cast<QLineEdit*>(editor))
        model->setData(index, edit->text());
}

bool ReceiptLineDelegate::eventFilter(QObject* object, QEvent* event)
{
    // Only key presses aimed at the open editor are handled here; everything else goes to the base
    // filter.
    if (event->type() == QEvent::KeyPress && object == m_editor) {
        // Tab and Enter commit the cell; where the cursor goes next is the grid's owner's choice.
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        const int key = keyEvent->key();
        // Returning true keeps the view from making its own focus move; a held Ctrl is reported as
        // the leave flag.
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            closeOpenEditor();
            Q_EMIT tabPressed(key == Qt::Key_Tab, keyEvent->modifiers() & Qt::ControlModifier);
            return true;
        }
        // Enter in the product column is excluded here and handled by the block below, which emits
        // productEnterPressed instead.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_editing.column() != C::ProductColumn) {
            closeOpenEditor();
            Q_EMIT enterPressed();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && object == m_editor && m_editing.column() == C::ProductColumn) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            closeOpenEditor();
            Q_EMIT productEnterPressed();
            return true;
        }
        // Escape emits before closing, the reverse of Enter. It also commits the typed text
        // through closeOpenEditor instead of leaving Escape to the base filter.
        if (key == Qt::Key_Escape) {
            Q_EMIT productEscapePressed();
            closeOpenEditor();
            return true;
        }
        // Up and Down are consumed only when movePicker is set and reports a move; otherwise they
        // reach the base filter.
        if ((key == Qt::Key_Up || key == Qt::Key_Down) && movePicker &&
            movePicker(key == Qt::Key_Up ? -1 : 1))
            return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}
