#pragma once

#include <QString>

/// Pictures the program's Fusion style draws some widgets with. Fusion reads them as files
/// of unnamed format, which makes the image reader load every image format plugin to ask it
/// first; read here as the PNGs they are, they land in the same cache without that.
namespace StylePictures {

/// The picture Fusion frames a group box with.
QString groupBoxFramePath();

/// The key QPixmap keeps a picture read from the file `path` under in QPixmapCache.
QString pixmapCacheKey(const QString& path);

/// Puts the group box frame into the pixmap cache, read as a PNG, unless it is there already.
void preloadGroupBoxFrame();

} // namespace StylePictures
