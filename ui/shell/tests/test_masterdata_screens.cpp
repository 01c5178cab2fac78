/*
 * GUI tests that open the master-data screens from the "基础数据" navigation item of the main window
 * and check their captions, their tabs and their editors. Each test builds a TestEnvironment first
 * and a MainWindow second, so the window is destroyed before the environment it runs in.
 * EditorDriver stands between the tests and each screen: it types into named inputs, presses named
 * buttons and reads back the message, the rows and the cells. The numbering window is driven on
 * its own, without the main window. Pictures are written only when the screenshot folder variable
 * is set, so a plain run writes no files.
 */
#include "core/receipts/ReceiptNumbering.h"
#include "tests/support/GuiTestMain.h"
#include "tests/support/TestEnvironment.h"
#include "ui/common/ReceiptsApplication.h"
#include "ui/masterdata/MasterDataScreens.h"
#include "ui/masterdata/tests/EditorDriver.h"
#include "ui/receipts/ReceiptScreens.h"
#include "ui/receipts/TfrmReceiptNO.h"
#include "ui/shell/NavigationBar.h"
#include "ui/shell/NavigationFrame.h"
#include "ui/shell/TfrmMain.h"

#include <QCheckBox>
#include <QDir>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>

namespace {

/// Pictures of the windows are written only when RECEIPTS_SCREENSHOT_DIR names a folder.
void picture(QWidget* window, const QString& name)
{
    // With the variable unset the helper returns at once, so ordinary runs neither grab nor save
    // anything.
    const QString folder = qEnvironmentVariable("RECEIPTS_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    // Pending paint events run first, so the grab shows the state the test just produced rather
    // than the previous frame.
    QCoreApplication::processEvents();
    // QVERIFY inside this void helper marks the test failed and returns from the helper only, so
    // the calling test goes on after a failed save.
    QVERIFY(window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png"))));
}

// The captions of all tabs in order, so a test can count how often one caption appears.
QStringList tabTexts(const QTabBar* tabs)
{
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts.append(tabs->tabText(i));
    return texts;
}

/// The main window with the "基础数据" navigation item open.
struct MainWindow
{
    MainWindow()
    {
        // The static initialiser runs the two registrations once per process, however many
        // MainWindow objects the tests build.
        static const bool registered = [] {
            RegisterMasterDataScreens();
            RegisterReceiptScreens();
            return true;
        }();
        Q_UNUSED(registered);
        // A fixed size gives every picture the same dimensions.
        main.resize(1280, 760);
        main.show();
        // A window that never appears stops the whole run, because none of the following steps
        // could work without it.
        if (!QTest::qWaitForWindowExposed(&main))
            qFatal("main window not exposed");
        // Every navigation button is checked; if several carried this caption, the last one would
        // be left open. open() depends on this item being the open one.
        for (int i = 0; i < main.navigationBar()->count(); ++i)
            if (main.navigationBar()->titleButton(i)->text() == QStringLiteral("基础数据"))
                main.navigationBar()->setOpenIndex(i);
    }
    // Clicks an entry in the frame of the open navigation item and returns whatever page is
    // current afterwards. If the click does not switch pages, the previously current page is
    // returned.
    QWidget* open(const QString& entry)
    {
        auto* frame =
            qobject_cast<NavigationFrame*>(main.navigationBar()->frame(main.navigationBar()->openIndex()));
        if (!frame)
            qFatal("no navigation frame");
        frame->clickEntry(entry);
        return main.pages()->currentWidget();
    }

    // Constructed before the constructor body runs, so the body can size, show and navigate it.
    TfrmMain main;
};

} // namespace

class TestMasterDataScreens : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The numbering entry is the only row whose window caption differs from its entry text. Every
    // other row expects the caption to equal the entry.
    void everyEntryOpensItsScreenInATab_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("caption");
        QTest::newRow("numbering") << "设置单号"
                                   << "设置收据编号";
        // The row name doubles as the entry and the expected caption.
        for (const char* entry : {"产品管理", "产品单位", "交款单位", "收款方式", "会计", "收款人", "备注"})
            QTest::newRow(entry) << entry << entry;
    }
    void everyEntryOpensItsScreenInATab()
    {
        QFETCH(QString, entry);
        QFETCH(QString, caption);
        // Declared before the window so it is destroyed after it.
        TestEnvironment env;
        MainWindow w;
        QWidget* screen = w.open(entry);
        QVERIFY(screen);
        QCOMPARE(screen->windowTitle(), caption);
        // The caption must appear both as the screen's title and on the tab that is now current.
        QCOMPARE(w.main.tabStrip()->tabText(w.main.tabStrip()->currentIndex()), caption);
        // Opening a screen must not raise any dialog.
        QVERIFY(env.dialogs.shown.isEmpty());
    }

    void openingProductsTwiceGivesOneTab()
    {
        TestEnvironment env;
        MainWindow w;
        QWidget* first = w.open("产品管理");
        // Counted after the first opening: the other screen adds one tab and reopening products
        // must add none, so the total ends at tabs + 1.
        const int tabs = w.main.tabStrip()->count();
        w.open("产品单位");
        QWidget* second = w.open("产品管理");
        // Reopening returns the same widget instead of building a second one.
        QCOMPARE(second, first);
        QCOMPARE(w.main.tabStrip()->count(), tabs + 1);
        QCOMPARE(tabTexts(w.main.tabStrip()).count("产品管理"), 1);
        picture(&w.main, "masterdata-product-one-tab");
    }

    // The pictures of the documentation: a list editor and the product window at work.
    void listEditorAtWork()
    {
        TestEnvironment env;
        MainWindow w;
        // The driver keeps the screen widget and finds its inputs and buttons by object name.
        const EditorDriver editor(w.open("交款单位"));
        // Three names are added in turn, and a fourth follows with surrounding spaces, which makes
        // four records. Only the message of the last add is checked.
        for (const char* name : {"北京澄川商贸有限公司", "上海明远文具店", "O'Neil & Co."}) {
            editor.type("edtName", name);
            editor.press("btnAdd");
        }
        editor.type("edtName", "  广州南方电子 ");
        editor.press("btnAdd");
        QCOMPARE(editor.message(), QStringLiteral("提示: 增加成功！"));
        picture(&w.main, "masterdata-list-add");
        // rowOf searches column 2 for the name. After the rename, that record is expected at row
        // 2, column 2.
        editor.clickRow(editor.rowOf("上海明远文具店", 2));
        editor.type("edtName", "上海明远文具有限公司");
        editor.press("btnUpdate");
        QCOMPARE(editor.message(), QStringLiteral("提示: 修改成功！"));
        QCOMPARE(editor.cell(2, 2), QStringLiteral("上海明远文具有限公司"));
        picture(&w.main, "masterdata-list-rename");
        editor.clickRow(editor.rowOf("O'Neil & Co.", 2));
        editor.press("btnDelete");
        QCOMPARE(editor.message(), QStringLiteral("提示: 删除成功！"));
        // Four records added and one deleted leave 3.
        QCOMPARE(editor.listCaption(), QStringLiteral("记录总数: 3"));
        picture(&w.main, "masterdata-list-delete");
    }

    void productWindowAtWork()
    {
        TestEnvironment env;
        MainWindow w;
        const EditorDriver editor(w.open("产品管理"));
        // Each entry holds a code, a name and a price, typed into the three inputs of the same
        // names.
        const QList<QStringList> products{
            {"DYZ", "A4 打印纸 70克", "12.5"}, {"MH", "墨盒 (黑色)", "80"}, {"BB", "白板笔", "2.8"}};
        for (const QStringList& p : products) {
            editor.type("edtCode", p.at(0));
            editor.type("edtName", p.at(1));
            editor.type("edtPrice", p.at(2));
            editor.press("btnAdd");
        }
        QCOMPARE(editor.message(), QStringLiteral("提示: 增加成功！"));
        QCOMPARE(editor.listCaption(), QStringLiteral("产品列表 （产品总数: 3 ）"));
        picture(&w.main, "masterdata-product-add");
        editor.clickRow(editor.rowOf("墨盒 (黑色)", 3));
        editor.type("edtPrice", "76.5");
        editor.press("btnUpdate");
        QCOMPARE(editor.message(), QStringLiteral("提示: 修改成功！"));
        // The price is read from column 5 of the edited product's row.
        QCOMPARE(editor.cell(editor.rowOf("墨盒 (黑色)", 3), 5), QStringLiteral("76.5"));
        picture(&w.main, "masterdata-product-rename");
        editor.clickRow(editor.rowOf("白板笔", 3));
        editor.press("btnDelete");
        QCOMPARE(editor.message(), QStringLiteral("提示: 删除成功！"));
        // Three products added and one deleted leave 2 rows.
        QCOMPARE(editor.rows(), 2);
        picture(&w.main, "masterdata-product-delete");
    }

    void productWindowKeepsItsInputsAcrossTabs()
    {
        TestEnvironment env;
        // The row is written straight into the table before the window exists, so the product
        // screen loads it when first built.
        env.exec(
            "insert into tb_Product(Code, Name, Unit, Price, Remark) values('ZX', '纸箱', '箱', 5, 'r1')");
        MainWindow w;
        const EditorDriver editor(w.open("产品管理"));
        // Selecting the row fills the inputs; the unit combo must show the stored unit.
        editor.clickRow(editor.rowOf("纸箱", 3));
        QCOMPARE(editor.combo("cbUnit")->currentText(), QStringLiteral("箱"));
        // Switching to another screen hides the product screen but keeps it, so the driver still
        // points at the same widget when it comes back.
        w.open("收款方式");
        QVERIFY(!editor.combo("cbUnit")->isVisible());
        w.open("产品管理");
        QVERIFY(editor.combo("cbUnit")->isVisible());
        QCOMPARE(editor.combo("cbUnit")->currentText(), QStringLiteral("箱"));
        QCOMPARE(editor.combo("cbRemark")->currentText(), QStringLiteral("r1"));
        // After the round trip the selection is still live: the update button stays enabled, and
        // saving writes the same code, unit and remark back.
        QVERIFY(editor.enabled("btnUpdate"));
        editor.press("btnUpdate");
        QCOMPARE(editor.message(), QStringLiteral("提示: 修改成功！"));
        QCOMPARE(env.scalar("select Code || '|' || Unit || '|' || Remark from tb_Product"),
                 QStringLiteral("ZX|箱|r1"));
    }

    void numberingWindowStandsAlone()
    {
        TestEnvironment env;
        // No main window is involved: the static call builds and shows the window, and
        // standaloneWindow hands it to the test.
        TfrmReceiptNO::showAsWindow();
        TfrmReceiptNO* window = TfrmReceiptNO::standaloneWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Turns on the custom prefix with its text and the date prefix, then saves. The next
        // receipt number from the core must then equal the preview label.
        window->findChild<QCheckBox*>("chkNOPreCustom")->click();
        window->findChild<QLineEdit*>("edtNOPreCustom")->setText("SK-");
        window->findChild<QCheckBox*>("chkNOPreDate")->click();
        QTest::mouseClick(window->findChild<QPushButton*>("btnSave"), Qt::LeftButton);
        QCOMPARE(GetNewReceiptNO(), window->findChild<QLabel*>("lblPreview")->text());
        QCOMPARE(window->findChild<QLabel*>("lblMsg")->text(), QStringLiteral("提示: 保存成功！"));
        picture(window, "masterdata-numbering");
        // The test owns this window and deletes it before the environment goes out of scope.
        delete window;
    }
};

RECEIPTS_GUI_TEST_MAIN(TestMasterDataScreens)
#include "test_masterdata_screens.moc"
