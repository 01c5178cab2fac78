#pragma once

#include <QDateEdit>

/// The date boxes of the condition panel ("yyyy/MM/dd"). Typing works section by section as
/// people type a date: with the whole text selected, the typed digits start a new date from
/// its year ("2024/02/10" gives that date); a digit typed into a full section, or at its start,
/// replaces that section; a separator right after a section filled itself is not taken as a
/// move to yet another section.
class StatDateEdit : public QDateEdit
{
    Q_OBJECT
    Q_DISABLE_COPY(StatDateEdit)

public:
    explicit StatDateEdit(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    /// Where the current section's text starts and how long it is in the shown text.
    int sectionStart() const;
    bool m_sectionFilled = false;
};
