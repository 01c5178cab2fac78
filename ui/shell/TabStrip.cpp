/*
 * Sets up a QTabBar with closable, movable, right-elided tabs at a fixed strip height, and clamps
 * each tab's size hint.
 */
#include "ui/shell/TabStrip.h"

namespace {
constexpr int kMinTabWidth = 180;
constexpr int kMaxTabWidth = 200;
constexpr int kStripHeight = 30;
} // namespace

TabStrip::TabStrip(QWidget* parent) : QTabBar(parent)
{
    setTabsClosable(true);
    setMovable(true);
    setExpanding(false);
    setDocumentMode(true);
    setElideMode(Qt::ElideRight);
    setUsesScrollButtons(true);
    setSelectionBehaviorOnRemove(QTabBar::SelectLeftTab);
    setFixedHeight(kStripHeight);
    setAccessibleName(QStringLiteral("已打开的窗口"));
}

QSize TabStrip::tabSizeHint(int index) const
{
    const QSize hint = QTabBar::tabSizeHint(index);
    // The width is clamped to 180..200, so a 120-wide hint becomes 180 and a 260-wide one becomes
    // 200. The height never exceeds the 30-pixel strip.
    return {qBound(kMinTabWidth, hint.width(), kMaxTabWidth), qMin(hint.height(), kStripHeight)};
}
