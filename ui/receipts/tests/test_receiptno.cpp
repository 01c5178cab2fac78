/*
 * Tests for the receipt numbering window. Each test builds a TestEnvironment, fixes the clock,
 * writes the three numbering settings and then creates and shows the window through
 * NumberingWindow, because showing it loads those settings. The tests then check the widgets, the
 * live preview, what saving writes back, the auto-hiding message line, and the two ways the window
 * is opened. The preview is checked against GetNewReceiptNO, so the window and the numbering code
 * must build the same number from the same settings. fixToday and store have to run before the
 * window is shown, since a shown window does not load the settings a second time.
 */
#include "core/common/Clock.h"
#include "core/receipts/ReceiptNumberEvents.h"
#include "core/receipts/ReceiptNumbering.h"
#include "core/settings/AppPaths.h"
#include "core/settings/IniHelper.h"
#include "tests/support/GuiTestMain.h"
#include "tests/support/TestEnvironment.h"
#include "ui/common/AutoHideMessageLine.h"
#include "ui/common/ReceiptsApplication.h"
#include "ui/common/ScreenRegistry.h"
#include "ui/receipts/ReceiptScreens.h"
#include "ui/receipts/TfrmReceiptNO.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

/// 12 June 2015: the date prefix is 150612.
void fixToday()
{
    // Every test calls this before building a window, so the read-only date field and each
    // expected preview use a known date instead of today's.
    Clock::setFixed(QDateTime(QDate(2015, 6, 12), QTime(9, 30)));
}

// Reads a numbering setting back after a save. The "<missing>" default keeps an absent key apart
// from a stored empty string, which saveStoresAnEmptyRunningNumberAsItIs depends on.
QString setting(const QString& key)
{
    return ReadIniString(kNumberingSection, key, QStringLiteral("<missing>"));
}

// usesDate is stored as text, so the data rows can feed the loader values such as "-1", "true",
// "5" or "yes" and check how each one is read.
void store(const QString& prefix, const QString& usesDate, const QString& beginNum)
{
    QVERIFY(WriteIniString(kNumberingSection, kKeyPreCustom, prefix));
    QVERIFY(WriteIniString(kNumberingSection, kKeyPreDate, usesDate));
    QVERIFY(WriteIniString(kNumberingSection, kKeyBeginNum, beginNum));
}

/// The numbering window as the navigation creates it, shown (which loads the settings).
struct NumberingWindow
{
    NumberingWindow()
    {
        window.reset(new TfrmReceiptNO);
        window->show();
    }
    // Looks a child widget up by object name. findChild returns null when no child has that name,
    // so a renamed widget fails here at its first use.
    template <class T> T* get(const char* name) const { return window->findChild<T*>(QLatin1String(name)); }
    QCheckBox* chkNOPreCustom() const { return get<QCheckBox>("chkNOPreCustom"); }
    QCheckBox* chkNOPreDate() const { return get<QCheckBox>("chkNOPreDate"); }
    QLineEdit* edtNOPreCustom() const { return get<QLineEdit>("edtNOPreCustom"); }
    QLineEdit* edtNOPreDate() const { return get<QLineEdit>("edtNOPreDate"); }
    QLineEdit* edtBeginNum() const { return get<QLineEdit>("edtBeginNum"); }
    QString preview() const { return get<QLabel>("lblPreview")->text(); }
    QString message() const { return get<QLabel>("lblMsg")->text(); }
    void save() const { QTest::mouseClick(get<QPushButton>("btnSave"), Qt::LeftButton); }

    // Each test declares this after its TestEnvironment, so the window is destroyed before the
    // environment. It is public so tests can hide and show the window directly.
    std::unique_ptr<TfrmReceiptNO> window;
};

} // namespace

class TestReceiptNO : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void controlsAndDefaults()
    {
        TestEnvironment env;
        fixToday();
        TfrmReceiptNO window; // not shown yet: the designed defaults
        auto text = [&window](const char* name) {
            if (auto* label = window.findChild<QLabel*>(name))
                return label->text();
            if (auto* edit = window.findChild<QLineEdit*>(name))
                return edit->text();
            if (auto* button = window.findChild<QAbstractButton*>(name))
                return button->text();
            return QStringLiteral("<none>");
        };
        QCOMPARE(window.windowTitle(), QStringLiteral("设置收据编号"));
        QCOMPARE(text("lbl1"), QStringLiteral("注意: 收据编号不允许出现重复！"));
        QCOMPARE(text("chkNOPreCustom"), QStringLiteral("自定义前缀:"));
        QCOMPARE(text("edtNOPreCustom"), QStringLiteral("A"));
        QCOMPARE(text("chkNOPreDate"), QStringLiteral("加日期前缀:"));
        QCOMPARE(text("edtNOPreDate"), QStringLiteral("150612"));
        QCOMPARE(text("lbl2"), QStringLiteral("自定义起始数:"));
        QCOMPARE(text("edtBeginNum"), QStringLiteral("0000001"));
        QCOMPARE(text("lbl3"), QStringLiteral("最终编号预览:"));
        QCOMPARE(text("lblPreview"), QStringLiteral("A0000001"));
        QCOMPARE(text("lblMsg"), QStringLiteral("提示:"));
        QCOMPARE(text("btnSave"), QStringLiteral("保存"));
        QVERIFY(window.findChild<QLineEdit*>("edtNOPreDate")->isReadOnly());
        QVERIFY(window.findChild<QLabel*>("lblPreview")->font().bold());
        // Equal minimum and maximum sizes mean the window cannot be resized.
        QCOMPARE(window.minimumSize(), window.maximumSize());
        QCOMPARE(window.findChild<QLineEdit*>("edtNOPreCustom")->accessibleName(),
                 QStringLiteral("自定义前缀"));
        QCOMPARE(window.findChild<QLineEdit*>("edtNOPreDate")->accessibleName(),
                 QStringLiteral("加日期前缀"));
        QCOMPARE(window.findChild<QLineEdit*>("edtBeginNum")->accessibleName(),
                 QStringLiteral("自定义起始数"));
    }

    // "-1", "true" and other numbers such as "5" tick the date box, and "0" leaves it unticked. In
    // these rows the prefix box is ticked exactly when the stored prefix is not empty. For
    // example, "B" + "150612" + "000042" gives B150612000042.
    void showingLoadsTheSettings_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("usesDate");
        QTest::addColumn<bool>("prefixTicked");
        QTest::addColumn<bool>("dateTicked");
        QTest::addColumn<QString>("preview");
        QTest::newRow("prefix and date") << "B"
                                         << "-1" << true << true << "B150612000042";
        QTest::newRow("no prefix, no date") << ""
                                            << "0" << false << false << "000042";
        QTest::newRow("date as a word") << ""
                                        << "true" << false << true << "150612000042";
        QTest::newRow("other number means on") << "收"
                                               << "5" << true << true << "收150612000042";
    }
    void showingLoadsTheSettings()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, usesDate);
        QFETCH(bool, prefixTicked);
        QFETCH(bool, dateTicked);
        QFETCH(QString, preview);
        TestEnvironment env;
        fixToday();
        store(prefix, usesDate, "000042");
        NumberingWindow w;
        QCOMPARE(w.edtNOPreCustom()->text(), prefix);
        QCOMPARE(w.chkNOPreCustom()->isChecked(), prefixTicked);
        // A ticked box enables its field and an unticked one disables it, for the prefix and the
        // date alike.
        QCOMPARE(w.edtNOPreCustom()->isEnabled(), prefixTicked);
        QCOMPARE(w.chkNOPreDate()->isChecked(), dateTicked);
        QCOMPARE(w.edtNOPreDate()->isEnabled(), dateTicked);
        QCOMPARE(w.edtNOPreDate()->text(), QStringLiteral("150612"));
        QCOMPARE(w.edtBeginNum()->text(), QStringLiteral("000042"));
        QCOMPARE(w.preview(), preview);
        QCOMPARE(w.preview(), GetNewReceiptNO());
        // Valid settings load without any dialog.
        QVERIFY(env.dialogs.shown.isEmpty());
    }

    // "yes" is not read as a boolean. One plain dialog names the bad value, and the load stops at
    // the date setting. The prefix, read before it, is already "C", while the running number, read
    // after it, keeps its designed 0000001.
    void aDateSettingThatIsNoBooleanStopsTheLoad()
    {
        TestEnvironment env;
        fixToday();
        store("C", "yes", "000042");
        NumberingWindow w;
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Plain).size(), 1);
        QVERIFY(env.dialogs.texts(Dialogs::Kind::Plain).at(0).contains("yes"));
        QCOMPARE(w.edtNOPreCustom()->text(), QStringLiteral("C"));
        QCOMPARE(w.edtBeginNum()->text(), QStringLiteral("0000001")); // the load stopped before it
    }

    /// Loaded once: coming back to the window (another tab, a second double-click on the number
    /// field) keeps what the operator entered and has not saved yet.
    void showingAgainKeepsTheEdits()
    {
        TestEnvironment env;
        fixToday();
        store("A", "0", "0000001");
        NumberingWindow w;
        // The edit is made, the window is hidden, and the stored settings are changed to Z and
        // 0000009. After the window is shown again it still shows 77 and the old prefix A, so no
        // reload took place.
        w.edtBeginNum()->setText("77");
        w.window->hide();
        store("Z", "0", "0000009");
        w.window->show();
        QCOMPARE(w.edtBeginNum()->text(), QStringLiteral("77"));
        QCOMPARE(w.preview(), QStringLiteral("A77"));
    }

    /// Full-width digits typed in a Chinese input method's full-width mode count as digits.
    void fullWidthDigitsInTheRunningNumber()
    {
        TestEnvironment env;
        fixToday();
        store("", "0", "");
        NumberingWindow w;
        w.edtBeginNum()->clear();
        w.edtBeginNum()->setFocus();
        // Each full-width character is sent as a key press carrying its own text. The four
        // full-width digits are accepted and stored as ASCII "0012", and the letter a is rejected.
        for (const QChar c : QStringLiteral("００１２a")) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key(c.unicode()), Qt::NoModifier, QString(c));
            QApplication::sendEvent(w.edtBeginNum(), &press);
        }
        QCOMPARE(w.edtBeginNum()->text(), QStringLiteral("0012"));
        QCOMPARE(w.preview(), QStringLiteral("0012"));
    }

    void previewFollowsEveryChange()
    {
        TestEnvironment env;
        fixToday();
        store("A", "0", "0000001");
        NumberingWindow w;
        QCOMPARE(w.preview(), QStringLiteral("A0000001"));
        // The prefix is trimmed: "  NO- " becomes "NO-". Ticking the date box then inserts 150612
        // between the prefix and the running number.
        w.edtNOPreCustom()->setText("  NO- ");
        QCOMPARE(w.preview(), QStringLiteral("NO-0000001"));
        QTest::mouseClick(w.chkNOPreDate(), Qt::LeftButton);
        QVERIFY(w.edtNOPreDate()->isEnabled());
        QCOMPARE(w.preview(), QStringLiteral("NO-1506120000001"));
        QTest::mouseClick(w.chkNOPreCustom(), Qt::LeftButton);
        QVERIFY(!w.edtNOPreCustom()->isEnabled());
        QCOMPARE(w.preview(), QStringLiteral("1506120000001"));
        // " 0100 " is trimmed to 0100, so the preview is 150612 followed by 0100.
        w.edtBeginNum()->setText(" 0100 ");
        QCOMPARE(w.preview(), QStringLiteral("1506120100"));
    }

    void runningNumberTakesOnlyDigits()
    {
        TestEnvironment env;
        fixToday();
        store("", "0", "");
        NumberingWindow w;
        // keyClicks types one character at a time. Only 0, 1, 2 and 3 pass the digit filter,
        // giving "0123", and Backspace then removes the last digit.
        QTest::keyClicks(w.edtBeginNum(), "0a1-2. 3x");
        QCOMPARE(w.edtBeginNum()->text(), QStringLiteral("0123"));
        QTest::keyClick(w.edtBeginNum(), Qt::Key_Backspace);
        QCOMPARE(w.edtBeginNum()->text(), QStringLiteral("012"));
        QCOMPARE(w.preview(), QStringLiteral("012"));
    }

    void deleteKeyWorksInTheRunningNumber()
    {
        TestEnvironment env;
        fixToday();
        store("", "0", "90001");
        NumberingWindow w;
        w.edtBeginNum()->setCursorPosition(0);
        // With the cursor at 0, Delete removes the leading 9 of 90001 and leaves 0001. The event
        // carries the text "\x7f", so the digit filter must let Delete through instead of
        // rejecting it as a non-digit.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f"));
        QApplication::sendEvent(w.edtBeginNum(), &press);
        QCOMPARE(w.edtBeginNum()->text(), QStringLiteral("0001"));
        QCOMPARE(w.preview(), QStringLiteral("0001"));
    }

    // An unticked prefix is stored as an empty string whatever the field holds. The date flag is
    // stored as "-1" when ticked and "0" when unticked.
    void saveWritesTheThreeSettings_data()
    {
        QTest::addColumn<bool>("prefixTicked");
        QTest::addColumn<bool>("dateTicked");
        QTest::addColumn<QString>("storedPrefix");
        QTest::addColumn<QString>("storedDate");
        QTest::newRow("both ticked, blanks trimmed") << true << true << "NO"
                                                     << "-1";
        QTest::newRow("prefix unticked is not kept") << false << false << ""
                                                     << "0";
        QTest::newRow("prefix only") << true << false << "NO"
                                     << "0";
    }
    void saveWritesTheThreeSettings()
    {
        QFETCH(bool, prefixTicked);
        QFETCH(bool, dateTicked);
        QFETCH(QString, storedPrefix);
        QFETCH(QString, storedDate);
        TestEnvironment env;
        fixToday();
        store("A", "0", "0000001");
        NumberingWindow w;
        QSignalSpy saved(ReceiptNumberEvents::instance(), &ReceiptNumberEvents::saved);
        // " NO " and " 000500 " are typed with blanks so that the rows can check that saving trims
        // them to "NO" and "000500".
        w.edtNOPreCustom()->setText(" NO ");
        w.chkNOPreCustom()->setChecked(prefixTicked);
        w.chkNOPreDate()->setChecked(dateTicked);
        w.edtBeginNum()->setText(" 000500 ");
        w.save();
        QCOMPARE(setting(kKeyPreCustom), storedPrefix);
        QCOMPARE(setting(kKeyPreDate), storedDate);
        QCOMPARE(setting(kKeyBeginNum), QStringLiteral("000500"));
        QCOMPARE(w.message(), QStringLiteral("提示: 保存成功！"));
        // A successful save emits ReceiptNumberEvents::saved exactly once.
        QCOMPARE(saved.count(), 1);
        QCOMPARE(GetNewReceiptNO(), w.preview());
        QCOMPARE(GetReceiptNOBeginNum(), QStringLiteral("000500")); // saving does not advance it
    }

    void saveStoresAnEmptyRunningNumberAsItIs()
    {
        TestEnvironment env;
        fixToday();
        store("A", "0", "0000001");
        NumberingWindow w;
        w.edtBeginNum()->clear();
        w.save();
        // An emptied running number is stored as an empty string rather than replaced by a
        // default, so the next number is the prefix "A" alone.
        QCOMPARE(setting(kKeyBeginNum), QString());
        QCOMPARE(GetNewReceiptNO(), QStringLiteral("A"));
    }

    void aSettingsFileThatCannotBeWrittenIsReported()
    {
        TestEnvironment env;
        fixToday();
        store("A", "0", "0000001");
        NumberingWindow w;
        // A folder where the settings file should be: nothing can be written.
        const QString config = AppPaths::configPath();
        QVERIFY(QFile::remove(config));
        QVERIFY(QDir().mkpath(config));
        QSignalSpy saved(ReceiptNumberEvents::instance(), &ReceiptNumberEvents::saved);
        w.save();
        // A failed write is reported twice: in the message line and in one error dialog.
        QCOMPARE(w.message(), QStringLiteral("提示: 保存失败！"));
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Error).size(), 1);
    }

    void saveDoesNotRestartTheMessageCount()
    {
        TestEnvironment env;
        fixToday();
        store("A", "0", "0000001");
        NumberingWindow w;
        // The timer ticks the message line once a second. The test stops it and calls tick() by
        // hand so the countdown is exact.
        auto* timer = w.window->findChild<QTimer*>("tmrAutoHideMsg");
        QVERIFY(timer && timer->isActive());
        QCOMPARE(timer->interval(), 1000);
        timer->stop(); // the test gives the ticks itself
        AutoHideMessageLine* line = w.window->messageLine();
        line->tick();
        line->tick();
        w.save();
        QCOMPARE(line->countdown(), 3);
        line->tick();
        line->tick();
        QCOMPARE(w.message(), QStringLiteral("提示: 保存成功！"));
        // This fifth tick in total clears the message back to "提示:" and resets the count to 5.
        line->tick();
        QCOMPARE(w.message(), QStringLiteral("提示:"));
        QCOMPARE(line->countdown(), 5);
    }

    void standaloneWindowIsOneAndApartFromTheTab()
    {
        TestEnvironment env;
        fixToday();
        store("A", "0", "0000001");
        // No standalone window exists until showAsWindow is called. After it is closed, calling
        // showAsWindow again shows the same instance rather than creating a second one.
        QVERIFY(!TfrmReceiptNO::standaloneWindow());
        TfrmReceiptNO::showAsWindow();
        TfrmReceiptNO* first = TfrmReceiptNO::standaloneWindow();
        QVERIFY(first);
        QVERIFY(first->isWindow());
        QVERIFY(first->isVisible());
        QVERIFY(!first->isModal());
        QVERIFY(!(first->windowFlags() & Qt::WindowMaximizeButtonHint));
        first->close();
        TfrmReceiptNO::showAsWindow();
        QCOMPARE(TfrmReceiptNO::standaloneWindow(), first);
        QVERIFY(first->isVisible());

        // The registry's "设置单号" factory creates a new TfrmReceiptNO for a tab, separate from the
        // standalone window but with the same title.
        RegisterReceiptScreens();
        const ScreenRegistry::Factory create = ScreenRegistry::find(QStringLiteral("设置单号"));
        QVERIFY(create);
        std::unique_ptr<QWidget> tab(create());
        QVERIFY(qobject_cast<TfrmReceiptNO*>(tab.get()));
        QVERIFY(tab.get() != first);
        QCOMPARE(tab->windowTitle(), QStringLiteral("设置收据编号"));
        delete first;
    }
};

RECEIPTS_GUI_TEST_MAIN(TestReceiptNO)
#include "test_receiptno.moc"
