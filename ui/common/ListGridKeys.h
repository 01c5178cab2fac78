#pragma once

#include <QObject>
#include <functional>

class QTableView;

/// The keys of a list grid whose rows fill an editor's inputs: Tab and Ctrl+Tab leave the grid
/// (Shift for backwards), the arrows only move the highlight, and Space takes the highlighted
/// row as a click would, so walking through the rows never loads each of them.
class ListGridKeys : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(ListGridKeys)

public:
    static void install(QTableView* grid, std::function<void()> takeRow);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ListGridKeys(QTableView* grid, std::function<void()> takeRow);

    QTableView* m_grid;
    std::function<void()> m_takeRow;
};
