#pragma once

#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>
#include <functional>

/// The cell editors of the entry grid: free text for the product (every keystroke reaches the
/// grid at once, so the picker can follow), drop-downs refilled from the database each time for
/// the unit and the remark, signed decimal numbers for quantity and price (also passed on at
/// every keystroke so the totals follow). The amount is not edited.
class ReceiptLineDelegate : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY(ReceiptLineDelegate)

public:
    explicit ReceiptLineDelegate(QObject* parent = nullptr);

    /// Asked when Up or Down is pressed in the product editor; true when the picker moved.
    std::function<bool(int delta)> movePicker;

    bool isEditing() const { return m_editor != nullptr; }
    /// Closes the open editor, if any, keeping what was typed.
    void closeOpenEditor();

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;

Q_SIGNALS:
    /// The text of a cell changed while its editor is open.
    void cellEdited(const QModelIndex& index);
    /// A character typed into a quantity or price cell was refused (a letter, a second point).
    void numberRefused(int column);
    /// An editor of the cell was closed.
    void cellEditorClosed(const QModelIndex& index);
    /// Enter or Esc in the product cell's editor.
    void productEnterPressed();
    void productEscapePressed();
    /// Enter in any other cell's editor, after the cell was committed and its editor closed.
    void enterPressed();
    /// Tab or Shift+Tab in an editor, after the cell was committed and its editor closed;
    /// `leave` with Ctrl held (leave the grid).
    void tabPressed(bool forward, bool leave);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    mutable QPointer<QWidget> m_editor;
    mutable QPersistentModelIndex m_editing;
};
