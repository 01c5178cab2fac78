/*
 * Builds a flat, read-only entry list in a QTreeWidget and turns mouse releases on its viewport
 * and Return or Enter on the tree into a guarded call of the virtual sTreeView1Click. The base
 * version emits entryClicked with the selected entry's text, and subclasses override it to act
 * themselves. clickEntry selects an entry by exact text and goes the same way.
 */
#include "ui/shell/NavigationFrame.h"

#include "ui/common/ArtWork.h"
#include "ui/common/GuardedHandler.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

NavigationFrame::NavigationFrame(const QString& objectName, const QStringList& entries, QWidget* parent)
    : QWidget(parent), m_tree(new QTreeWidget(this))
{
    setObjectName(objectName);
    m_tree->setObjectName(QStringLiteral("sTreeView1"));
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(false);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setIconSize(QSize(16, 16));
    const QIcon icon = ArtWork::entryIcon();
    for (const QString& entry : entries) {
        auto* item = new QTreeWidgetItem(m_tree, QStringList{entry});
        item->setIcon(0, icon);
        item->setSizeHint(0, QSize(0, 26));
    }
    // The viewport gets the mouse events over the items, while key presses go to the tree itself,
    // so both need the filter.
    m_tree->viewport()->installEventFilter(this);
    m_tree->installEventFilter(this);
    // Focus given to the frame passes on to the tree.
    setFocusProxy(m_tree);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
}

void NavigationFrame::clickEntry(const QString& entry)
{
    const QList<QTreeWidgetItem*> found = m_tree->findItems(entry, Qt::MatchExactly);
    if (found.isEmpty())
        return;
    m_tree->setCurrentItem(found.constFirst());
    RunGuarded([this] { sTreeView1Click(); });
}

bool NavigationFrame::eventFilter(QObject* watched, QEvent* event)
{
    // The entry's handler (a screen to open, a backup to run) runs under the guard.
    if (watched == m_tree->viewport() && event->type() == QEvent::MouseButtonRelease) {
        RunGuarded([this] { sTreeView1Click(); });
    } else if (watched == m_tree && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            RunGuarded([this] { sTreeView1Click(); });
    }
    // The event is never consumed, so the tree still handles it as usual.
    return QWidget::eventFilter(watched, event);
}

void NavigationFrame::sTreeView1Click()
{
    const QList<QTreeWidgetItem*> selected = m_tree->selectedItems();
    if (selected.isEmpty())
        return;
    Q_EMIT entryClicked(selected.constFirst()->text(0));
}
