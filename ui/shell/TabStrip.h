#pragma once

#include <QTabBar>

/// The main window's tab strip: closable tabs that may be dragged to reorder, 180 to 200 wide,
/// 30 high, and no button for adding tabs.
class TabStrip : public QTabBar
{
    Q_OBJECT
    Q_DISABLE_COPY(TabStrip)

public:
    explicit TabStrip(QWidget* parent = nullptr);

protected:
    QSize tabSizeHint(int index) const override;
};
