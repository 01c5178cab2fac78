#include "ui/shell/NavigationBar.h"

#include "ui/common/GuardedHandler.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kBarWidth = 185;
constexpr int kTitleHeight = 40;
} // namespace

struct NavigationBar::Item
{
    QToolButton* title = nullptr;
    QWidget* holder = nullptr; ///< takes the frame once it exists
    QWidget* frame = nullptr;
    FrameFactory create;
};

NavigationBar::NavigationBar(QWidget* parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    setFixedWidth(kBarWidth);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(1);
    m_layout->addStretch(1); // keeps the titles at the top while every item is closed
}

void NavigationBar::addItem(const QString& title, FrameFactory createFrame)
{
    auto* item = new Item;
    item->create = std::move(createFrame);
    item->title = new QToolButton(this);
    item->title->setText(title);
    item->title->setCheckable(true);
    item->title->setFixedHeight(kTitleHeight);
    item->title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    item->title->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QFont font = item->title->font();
    font.setBold(true);
    // The titles are Chinese words, which draw the same unshaped; the shaper would first read
    // the bold face's large tables for them.
    font.setStyleStrategy(QFont::PreferNoShaping);
    item->title->setFont(font);
    item->holder = new QWidget(this);
    auto* holderLayout = new QVBoxLayout(item->holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    item->holder->hide();
    const int index = int(m_items.size());
    m_items.append(item);
    const int at = m_layout->count() - 1; // before the stretch
    m_layout->insertWidget(at, item->title);
    m_layout->insertWidget(at + 1, item->holder, 1);
    connectGuarded(item->title, &QToolButton::clicked, this, [this, index] { toggle(index); });
}

int NavigationBar::count() const
{
    return int(m_items.size());
}

int NavigationBar::openIndex() const
{
    return m_open;
}

QToolButton* NavigationBar::titleButton(int index) const
{
    return m_items.value(index) ? m_items.value(index)->title : nullptr;
}

QWidget* NavigationBar::frame(int index) const
{
    return m_items.value(index) ? m_items.value(index)->frame : nullptr;
}

void NavigationBar::toggle(int index)
{
    setOpenIndex(index == m_open ? -1 : index);
}

void NavigationBar::setOpenIndex(int index)
{
    if (index < -1 || index >= count())
        return;
    m_open = index;
    for (int i = 0; i < count(); ++i) {
        Item* item = m_items.at(i);
        const bool open = i == index;
        if (open && !item->frame) {
            item->frame = item->create();
            item->holder->layout()->addWidget(item->frame);
            // The keyboard reaches the entries right after their title, not after every other control.
            QWidget* entries = item->frame->focusProxy();
            QWidget::setTabOrder(item->title, entries ? entries : item->frame);
            // A screen reader names the entries after their item ("打印收据"), as the eye does.
            (entries ? entries : item->frame)->setAccessibleName(item->title->text());
        }
        item->title->setChecked(open);
        item->holder->setVisible(open);
    }
    m_layout->setStretch(m_layout->count() - 1, index < 0 ? 1 : 0);
}
