#include "ui/statistics/StatDateEdit.h"

#include <QKeyEvent>
#include <QLineEdit>

StatDateEdit::StatDateEdit(QWidget* parent) : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
}

int StatDateEdit::sectionStart() const
{
    // The shown text follows the format: the sections are separated by one character each.
    const QString shown = text();
    int start = 0;
    for (int i = 0; i < currentSectionIndex(); ++i) {
        const qsizetype separator = shown.indexOf(QLatin1Char('/'), start);
        if (separator < 0)
            return -1;
        start = int(separator) + 1;
    }
    return start;
}

void StatDateEdit::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    const bool digit = typed.size() == 1 && typed.at(0).isDigit();
    const bool separator = typed.size() == 1 && QStringLiteral("/-. ").contains(typed.at(0));
    QLineEdit* line = lineEdit();
    if (separator && m_sectionFilled) {
        // The section before it was full and moved on by itself: the separator only confirms it.
        m_sectionFilled = false;
        event->accept();
        return;
    }
    if (digit) {
        if (line->hasSelectedText() && line->selectedText() == line->text()) {
            setSelectedSection(QDateTimeEdit::YearSection); // a whole new date, from its year
        } else if (!line->hasSelectedText()) {
            const int start = sectionStart();
            const QString section = sectionText(currentSection());
            const int width = currentSection() == QDateTimeEdit::YearSection ? 4 : 2;
            if (start >= 0 && (line->cursorPosition() == start || section.size() >= width))
                setSelectedSection(currentSection()); // overwritten rather than refused
        }
    }
    const int before = currentSectionIndex();
    QDateEdit::keyPressEvent(event);
    m_sectionFilled = digit && currentSectionIndex() != before;
}

void StatDateEdit::focusInEvent(QFocusEvent* event)
{
    m_sectionFilled = false;
    QDateEdit::focusInEvent(event);
}

void StatDateEdit::mousePressEvent(QMouseEvent* event)
{
    m_sectionFilled = false;
    QDateEdit::mousePressEvent(event);
}
