/*
 * Filters the key presses of a table view so that Ctrl+Tab acts as Tab and Space runs a row-taking
 * callback. install creates the filter as a child of the grid, so it lives exactly as long as the
 * grid.
 */
#include "ui/common/ListGridKeys.h"

#include "ui/common/GuardedHandler.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTableView>

ListGridKeys::ListGridKeys(QTableView* grid, std::function<void()> takeRow)
    : QObject(grid), m_grid(grid), m_takeRow(std::move(takeRow))
{
    // With tab navigation inside the grid turned off, Tab moves the focus out of the grid instead
    // of from cell to cell.
    grid->setTabKeyNavigation(false);
    grid->installEventFilter(this);
}

void ListGridKeys::install(QTableView* grid, std::function<void()> takeRow)
{
    new ListGridKeys(grid, std::move(takeRow));
}

bool ListGridKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_grid || event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    if (ctrl && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
        // Ctrl+Tab leaves the grid as Tab does (the receipt grid teaches the operator that key).
        const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
        QKeyEvent plain(QEvent::KeyPress, back ? Qt::Key_Backtab : Qt::Key_Tab,
                        back ? Qt::ShiftModifier : Qt::NoModifier);
        // The rebuilt event carries no Ctrl, so when it passes back through this filter it falls
        // through to the view's normal Tab handling.
        QCoreApplication::sendEvent(m_grid, &plain);
        return true;
    }
    // Space takes the row only when no modifier is held and there is a current index; otherwise
    // the view gets the key.
    if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier &&
        m_grid->currentIndex().isValid()) {
        // RunGuarded reports a failing callback instead of letting the error unwind through the
        // event filter, and the key is consumed either way.
        RunGuarded([this] { m_takeRow(); });
        return true;
    }
    // Arrows and all other keys go on to the view unchanged.
    return false;
}
