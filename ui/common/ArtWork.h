#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

/// The program's own pictures, drawn at run time: the quick buttons, the navigation entries and
/// the sign-in window's background, panel and buttons.
namespace ArtWork {

QIcon quickPrintIcon();
QIcon quickStatReceiptIcon();
QIcon quickStatSaleIcon();
/// The small picture before every navigation entry.
QIcon entryIcon();

QPixmap loginBackground(const QSize& size);
QPixmap loginPanel(const QSize& size);
QIcon loginButtonIcon();
QIcon exitButtonIcon();

} // namespace ArtWork
