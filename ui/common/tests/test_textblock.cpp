/*
 * Checks that TextBlock measures plain text within two pixels of a plain-text QLabel, returns its
 * text unchanged, paints visible glyphs and grows its size hint when its font grows.
 */
#include "tests/support/GuiTestMain.h"
#include "ui/common/TextBlock.h"

#include <QImage>
#include <QLabel>
#include <QTest>

namespace {

/// Pixels of the widget drawn in its text colour's darkness.
int inkedPixels(QWidget& widget)
{
    // Counts each pixel whose grey level is below 128, dark enough to be ink on a light
    // background; a blank grab counts 0.
    const QImage image = widget.grab().toImage();
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            inked += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    return inked;
}

} // namespace

class TestTextBlock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Sized like the plain-text label it stands in for.
    void sizeIsALabels_data()
    {
        // The rows cover CR LF and LF breaks, a trailing break, an empty line, leading and inner
        // spaces, and Chinese mixed with ASCII and symbols.
        QTest::addColumn<QString>("text");
        QTest::newRow("one line") << QStringLiteral("收据");
        QTest::newRow("CR LF, last line ended") << QStringLiteral("甲\r\n乙乙乙\r\n");
        QTest::newRow("LF, empty line kept") << QStringLiteral("甲甲\n\n   丙");
        QTest::newRow("mixed scripts")
            << QStringLiteral("3、设置【基础数据】->【登录用户】\r\n   （2） 打  √:  下次");
    }
    void sizeIsALabels()
    {
        QFETCH(QString, text);
        TextBlock block(text);
        QLabel label(text);
        label.setTextFormat(Qt::PlainText);
        const QSize size = block.sizeHint();
        const QSize expected = label.sizeHint();
        // Two pixels of slack in each direction: against a 100x40 label, any block from 98x38 to
        // 102x42 passes, and the message prints both sizes.
        QVERIFY2(qAbs(size.width() - expected.width()) <= 2 && qAbs(size.height() - expected.height()) <= 2,
                 qPrintable(QStringLiteral("%1x%2, a label %3x%4")
                                .arg(size.width())
                                .arg(size.height())
                                .arg(expected.width())
                                .arg(expected.height())));
        // The text must come back exactly as given, line breaks included.
        QCOMPARE(block.text(), text);
    }

    void drawsItsText()
    {
        TextBlock block(QStringLiteral("1、普通用户、未登录\r\n     只能添加收据\r\n"));
        block.adjustSize();
        // More than 50 dark pixels shows that glyphs were painted, not just a background.
        QVERIFY(inkedPixels(block) > 50);
    }

    void followsAFontChange()
    {
        TextBlock block(QStringLiteral("收据通\r\n收据通"));
        const QSize before = block.sizeHint();
        QFont font = block.font();
        font.setPointSize(font.pointSize() * 2);
        block.setFont(font);
        // Doubling the point size must grow both dimensions by more than half: a hint 100 wide
        // must reach above 150.
        QVERIFY(block.sizeHint().width() > before.width() * 3 / 2);
        QVERIFY(block.sizeHint().height() > before.height() * 3 / 2);
    }
};

RECEIPTS_GUI_TEST_MAIN(TestTextBlock)
#include "test_textblock.moc"
