#pragma once

#include <QPlainTextEdit>

namespace report {

/// A text box of several lines that hands its text over once the user is done with it: when it loses
/// the focus or on Ctrl + Enter, and only when the text changed. Tab moves on instead of typing a tab.
class CommitTextEdit : public QPlainTextEdit
{
    Q_OBJECT
    Q_DISABLE_COPY(CommitTextEdit)

public:
    explicit CommitTextEdit(QWidget* parent = nullptr);

    /// Shows a text as the one last handed over.
    void setCommittedText(const QString& text);

Q_SIGNALS:
    void editingFinished();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void commit();

    QString m_committed;
};

} // namespace report
