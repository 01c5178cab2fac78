/*
 * Makes edits surface as one editingFinished signal per real change. m_committed holds the last
 * handed-over text, setCommittedText resets it from outside without signalling, and commit
 * compares against it on focus loss or Ctrl + Enter.
 */
#include "ui/report/CommitTextEdit.h"

#include <QKeyEvent>

namespace report {

CommitTextEdit::CommitTextEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
}

void CommitTextEdit::setCommittedText(const QString& text)
{
    m_committed = text;
    // Skipping an equal setPlainText keeps the cursor and the undo history where they are.
    if (toPlainText() != text)
        setPlainText(text);
}

void CommitTextEdit::commit()
{
    if (toPlainText() == m_committed)
        return;
    m_committed = toPlainText();
    Q_EMIT editingFinished();
}

void CommitTextEdit::focusOutEvent(QFocusEvent* event)
{
    commit();
    QPlainTextEdit::focusOutEvent(event);
}

void CommitTextEdit::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & Qt::ControlModifier)) {
        commit();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

} // namespace report
