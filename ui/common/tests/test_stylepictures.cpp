/*
 * Checks that drawing a group box makes the style look up its frame picture under the pixmap-cache
 * key that StylePictures computes. It also checks that a frame preloaded into that cache entry
 * draws a box pixel-identical to one drawn after the style read the frame itself.
 */
#include "tests/support/GuiTestMain.h"
#include "ui/common/StylePictures.h"

#include <QGroupBox>
#include <QImage>
#include <QPixmap>
#include <QPixmapCache>
#include <QTest>

namespace {

// The fixed 120 by 80 size keeps every grab the same, so two drawn images can be compared pixel
// for pixel.
QImage drawnGroupBox()
{
    QGroupBox box;
    box.resize(120, 80);
    return box.grab().toImage();
}

bool cached(const QString& key)
{
    QPixmap pixmap;
    return QPixmapCache::find(key, &pixmap);
}

} // namespace

class TestStylePictures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The style finds the frame under the key the preload puts it: Fusion's own reading leaves
    // it there too.
    void theStyleReadsTheFrameUnderThatKey()
    {
        const QString key = StylePictures::pixmapCacheKey(StylePictures::groupBoxFramePath());
        // Clearing first means a hit afterwards can only come from the drawing below.
        QPixmapCache::clear();
        QVERIFY(!cached(key));
        drawnGroupBox();
        QVERIFY(cached(key));
    }

    void aPreloadedFrameDrawsTheSameGroupBox()
    {
        QPixmapCache::clear();
        const QImage readByTheStyle = drawnGroupBox();
        // Cleared again so the second drawing can find only the preloaded frame, not the one the
        // first drawing left behind.
        QPixmapCache::clear();
        StylePictures::preloadGroupBoxFrame();
        QVERIFY(cached(StylePictures::pixmapCacheKey(StylePictures::groupBoxFramePath())));
        QCOMPARE(drawnGroupBox(), readByTheStyle);
    }
};

RECEIPTS_GUI_TEST_MAIN(TestStylePictures)
#include "test_stylepictures.moc"
