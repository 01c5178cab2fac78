#pragma once

#include <QWidget>
#include <functional>

class QToolButton;
class QVBoxLayout;

/// The navigation bar along the left of the main window: titled items stacked from the top,
/// each opening the frame below its title. At most one item is open; a click on the open
/// item's title closes it, so all may be closed at once. A frame is created when its item
/// first opens.
class NavigationBar : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(NavigationBar)

public:
    using FrameFactory = std::function<QWidget*()>;

    explicit NavigationBar(QWidget* parent = nullptr);

    void addItem(const QString& title, FrameFactory createFrame);
    int count() const;
    /// The index of the open item, -1 when all are closed.
    int openIndex() const;
    void setOpenIndex(int index);
    QToolButton* titleButton(int index) const;
    /// The frame of an item; nullptr until the item was first opened.
    QWidget* frame(int index) const;

private:
    struct Item;
    void toggle(int index);
    QVBoxLayout* m_layout;
    QList<Item*> m_items;
    int m_open = -1;
};
