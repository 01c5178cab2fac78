#include "ui/common/StylePictures.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QPixmapCache>
#include <cstddef>

namespace {

/// A number as QPixmap writes it into its cache keys: byte after byte in memory order, the low
/// digit of each byte first.
template <typename T> QString keyDigits(T value)
{
    static const char digits[] = "0123456789abcdef";
    QString text;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        text += QLatin1Char(digits[bytes[i] & 0xf]);
        text += QLatin1Char(digits[bytes[i] >> 4]);
    }
    return text;
}

} // namespace

namespace StylePictures {

QString groupBoxFramePath()
{
    return QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png");
}

QString pixmapCacheKey(const QString& path)
{
    const QFileInfo info(path);
    constexpr uint kPixmapType = 0; // a pixmap, not a bitmap
    return QStringLiteral("qt_pixmap") + info.absoluteFilePath() +
           keyDigits(uint(info.lastModified().toSecsSinceEpoch())) + keyDigits(quint64(info.size())) +
           keyDigits(kPixmapType);
}

void preloadGroupBoxFrame()
{
    const QString path = groupBoxFramePath();
    const QString key = pixmapCacheKey(path);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return;
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false); // no plugin is asked: the built-in PNG reader reads it
    const QImage image = reader.read();
    if (!image.isNull())
        QPixmapCache::insert(key, QPixmap::fromImage(image));
}

} // namespace StylePictures
