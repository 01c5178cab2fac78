#include "ui/masterdata/TypedCharFilter.h"

#include "core/common/NumberInput.h"

#include <QKeyEvent>
#include <QLineEdit>

TypedCharFilter::TypedCharFilter(QLineEdit* box, Rule accepts, std::function<void(QChar)> refused)
    : QObject(box), m_box(box), m_accepts(std::move(accepts)), m_refused(std::move(refused))
{
    box->installEventFilter(this);
}

void TypedCharFilter::install(QLineEdit* box, Rule accepts, std::function<void(QChar refused)> refused)
{
    new TypedCharFilter(box, std::move(accepts), std::move(refused));
}

bool TypedCharFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_box || event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
        return false; // keys of the window, not characters of the box
    case Qt::Key_Delete:
        return false; // an editing key, although some platforms give it the text DEL (0x7F)
    default:
        break;
    }
    QChar typed;
    if (key->key() == Qt::Key_Backspace)
        typed = QLatin1Char('\b');
    else if (key->text().size() == 1)
        typed = key->text().at(0);
    else
        return false; // types nothing (or a whole composed text, which is not a single key)
    const QChar plain = NormalizeNumberInput(QString(typed)).at(0);
    if (!m_accepts(m_box->text(), plain)) {
        if (m_refused && typed.isPrint())
            m_refused(typed); // never silently: the operator is told what the box takes
        return true;
    }
    if (plain != typed) {
        m_box->insert(QString(plain)); // the full-width character goes in as its plain form
        return true;
    }
    return false;
}
