/*
 * Drives the receipt window TfrmPrint with the keyboard and mouse, as an operator would. Input
 * goes into the line grid sgAdd, the product picker sgSelectProduct, the header combo boxes and
 * the receipt list sgList, and the tests then check the stored tb_ReceiptMain and tb_ReceiptDetail
 * rows through TestEnvironment's SQL helpers and the messages the scripted dialogs recorded.
 * Fixture signs a user in with a given power, fills products and name lists, and shows the window
 * active so that typing into the focused widget reaches it. In the Fixture helpers lines are
 * 1-based, while lines()->index and listText take 0-based rows.
 */
#include "core/common/Clock.h"
#include "core/receipts/ReceiptEditRules.h"
#include "core/receipts/ReceiptLinesModel.h"
#include "core/receipts/ReceiptListModel.h"
#include "core/receipts/ReceiptNumberEvents.h"
#include "core/receipts/ReceiptNumbering.h"
#include "core/report/PreparedReport.h"
#include "core/settings/AppPaths.h"
#include "core/settings/IniHelper.h"
#include "core/users/Session.h"
#include "tests/support/GuiTestMain.h"
#include "tests/support/ScriptedModalRunner.h"
#include "tests/support/TestEnvironment.h"
#include "ui/common/LineQuestion.h"
#include "ui/common/ReceiptsApplication.h"
#include "ui/common/ScreenRegistry.h"
#include "ui/common/UnsavedWork.h"
#include "ui/receipts/ReceiptPrinting.h"
#include "ui/receipts/ReceiptScreens.h"
#include "ui/receipts/TfrmPrint.h"
#include "ui/receipts/TfrmReceiptNO.h"
#include "ui/report/ReportOutput.h"

#include <QAction>
#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QQueue>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

using C = ReceiptLinesModel;

namespace {

/// A database with products and name lists, and the receipt window shown on it.
struct Fixture
{
    // Administrator by default. A null power signs nobody in, which the rights test uses for its
    // "nobody signed in" rows.
    explicit Fixture(const QString& power = kPowerAdministrator)
    {
        // isNull rather than isEmpty: only a default-constructed QString skips the sign-in.
        if (!power.isNull())
            SetCurrentUser(QStringLiteral("tester"), QStringLiteral("测试"), power);
        // Three products with codes dyz, dyj and mh: "dy" matches two of them and "mh" one, which
        // the picker tests depend on.
        env.exec("insert into tb_Product (Code, Name, Unit, Price, Remark) values "
                 "('dyz', '打印纸 A4', '箱', 120.5, '含税'), ('dyj', '打印机', '台', 1999, '保修一年'), "
                 "('mh', '墨盒', '个', 85, '原装')");
        // Each header combo box gets at least one entry, so the tests can check that a list is
        // filled while nothing is selected.
        env.exec("insert into tb_PayUnit (Name) values ('澄川电子'), ('北方贸易')");
        env.exec("insert into tb_Accountant (Name) values ('李会计')");
        env.exec("insert into tb_Payee (Name) values ('王收款')");
        env.exec("insert into tb_Remark (Name) values ('请妥善保管'), ('含运费')");
        // The window must be active before the tests type, because type and key send keys to
        // QApplication::focusWidget.
        window.resize(1400, 950);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }

    // qFatal stops the whole run when a control is missing; a helper returning a pointer cannot
    // use QVERIFY, and a null pointer would crash later anyway.
    template <typename T> T* get(const char* name) const
    {
        T* w = window.findChild<T*>(QString::fromLatin1(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    QAction* action(const char* name) const { return get<QAction>(name); }
    QTableView* grid() const { return get<QTableView>("sgAdd"); }
    QTableView* list() const { return get<QTableView>("sgList"); }
    QTableView* picker() const { return get<QTableView>("sgSelectProduct"); }
    C* lines() const { return window.lines(); }

    /// Types into whatever has the keyboard focus, as the operator would.
    static void type(const QString& text)
    {
        for (const QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
    static void key(Qt::Key k, int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            QTest::keyClick(QApplication::focusWidget(), k);
            QCoreApplication::processEvents(); // an editor closes after its Enter, not during it
        }
    }
    // line is 1-based; the grid gets focus first so that the typing which follows reaches the grid
    // or its cell editor.
    void goTo(int line, int column) const
    {
        grid()->setFocus();
        // Making the cell current does not open an editor; the first typed key opens one.
        grid()->setCurrentIndex(lines()->index(line - 1, column));
    }
    /// Types a cell's text with the keyboard and commits it with Enter.
    void typeCell(int line, int column, const QString& text) const
    {
        goTo(line, column);
        type(text);
        // Enter commits the editor's text and moves the cursor on to the next editable cell.
        key(Qt::Key_Return);
    }
    /// A whole line typed cell by cell.
    void typeLine(int line, const QString& product, const QString& quantity, const QString& price) const
    {
        typeCell(line, C::ProductColumn, product);
        typeCell(line, C::QuantityColumn, quantity);
        typeCell(line, C::PriceColumn, price);
    }
    // The click lands at the centre of the cell in viewport coordinates, which opens the picker
    // when the cell is a product cell.
    void clickCell(int line, int column) const
    {
        const QRect r = grid()->visualRect(lines()->index(line - 1, column));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Reads the list model's display text for a 0-based row, in the order the list currently
    // shows.
    QString listText(int row, int column) const
    {
        return list()->model()->index(row, column).data().toString();
    }
    // Runs any single-value query, not only counts, and returns its text.
    QString count(const char* sql) const { return env.scalar(QString::fromLatin1(sql)); }
    // Saves a screenshot only when RECEIPTS_SCREENSHOTS is set. The const_cast is needed because
    // grab is not const.
    void grab(const char* name) const
    {
        const QByteArray folder = qgetenv("RECEIPTS_SCREENSHOTS");
        if (!folder.isEmpty())
            const_cast<TfrmPrint&>(window).grab().save(QString::fromLocal8Bit(folder) + u'/' +
                                                       QString::fromLatin1(name) + u".png");
    }

    // Declared before the window, so the database and settings exist when the window is built and
    // are destroyed only after it.
    TestEnvironment env;
    TfrmPrint window;
};

/// Writes a receipt of three lines with the keyboard: two products taken from the picker with
/// Enter, a third typed by hand.
void writeThreeLines(const Fixture& f)
{
    f.goTo(1, C::ProductColumn);
    Fixture::type("dy");        // narrows the picker to 打印纸 A4 and 打印机
    Fixture::key(Qt::Key_Down); // second row: 打印纸 A4 (the catalogue lists newest first)
    f.grab("receipt-picker");
    Fixture::key(Qt::Key_Return);
    f.typeCell(1, C::QuantityColumn, "3");
    f.goTo(2, C::ProductColumn);
    Fixture::type("mh");
    Fixture::key(Qt::Key_Return);
    f.typeCell(2, C::PriceColumn, "80");
    f.typeCell(3, C::ProductColumn, "Service");
    f.typeCell(3, C::QuantityColumn, "2");
    f.typeCell(3, C::PriceColumn, "15.5");
}

} // namespace

// Each slot builds its own Fixture or TestEnvironment, so stored receipts, ini values and queued
// answers start fresh.
class TestTfrmPrint : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void controlsCaptionsAndDefaults()
    {
        Fixture f;
        QCOMPARE(f.window.windowTitle(), QStringLiteral("打印收据"));
        QCOMPARE(f.get<QGroupBox>("gbAdd")->title(), QStringLiteral("【编辑收据】"));
        QCOMPARE(f.get<QGroupBox>("gbList")->title(), QStringLiteral("【收据列表】 总数: 0"));
        QCOMPARE(f.get<QLineEdit>("edtReceiptNO")->text(), QStringLiteral("000001"));
        QCOMPARE(f.get<QLineEdit>("edtReceiptNO")->toolTip(),
                 QStringLiteral("单击: 获取最新收据编号\n双击: 重新设置收据编号"));
        QVERIFY(f.get<QLineEdit>("edtReceiptNO")->isReadOnly());
        QCOMPARE(f.get<QLineEdit>("edtTotalMoneyBig")->text(), QStringLiteral("零元零角零分"));
        QCOMPARE(f.get<QLineEdit>("edtTotalMoney")->text(), QStringLiteral("0.00"));
        QVERIFY(!f.get<QPushButton>("btnEdit")->isEnabled());
        QCOMPARE(f.get<QPushButton>("btnAdd")->text(), QStringLiteral("添加收据"));
        QCOMPARE(f.get<QComboBox>("cbPayUnit")->currentText(), QString()); // nothing picked unasked
        QVERIFY(f.get<QComboBox>("cbPayUnit")->isEditable());
        QVERIFY(!f.get<QComboBox>("cbPayType")->isEditable());
        QCOMPARE(f.get<QComboBox>("cbPayType")->itemText(0), QStringLiteral("现金"));
        QCOMPARE(f.get<QComboBox>("cbRemarkMain")->toolTip(),
                 QStringLiteral("当收据模板不支持每个产品分别备注时使用"));
        QCOMPARE(f.get<QToolButton>("imgRefreshPayUnit")->toolTip(), QStringLiteral("刷新交款单位注列表"));
        QCOMPARE(f.get<QToolButton>("imgClean")->toolTip(), QStringLiteral("重置/清空已输入的内容"));
        QCOMPARE(f.get<QToolButton>("imgPreviewReceipt")->toolTip(), QStringLiteral("预览收据"));
        QCOMPARE(f.get<QDateEdit>("deReceiptDate")->displayFormat(), QStringLiteral("yyyy/MM/dd"));
        QVERIFY(f.picker()->isHidden());
        QCOMPARE(f.picker()->toolTip(), QStringLiteral("按ESC: 关闭"));
        QCOMPARE(f.list()->toolTip(), QStringLiteral("双击修改收据"));

        // The labelled inputs that must carry accessible names, one for each caption.
        const QStringList accessible{"收据编号", "开单日期", "交款单位", "收款总额", "收款小写", "付款方式",
                                     "会计",     "收款人",   "收据备注", "显示范围", "收据模板"};
        QStringList labelled;
        // Each caption must have a buddy whose accessible name is the caption without its last
        // character; the two hint labels are the only ones exempt.
        for (QLabel* l : f.window.findChildren<QLabel*>()) {
            if (l == f.get<QLabel>("lblGridHint"))
                continue; // says how to leave the grid, labels no input
            if (l == f.get<QLabel>("lblLineLimit")) {
                QVERIFY(l->text().isEmpty()); // a message line, no caption
                continue;
            }
            QVERIFY2(l->buddy(), qPrintable(l->text()));
            labelled << l->buddy()->accessibleName();
            QString text = l->text();
            text.chop(1);
            QCOMPARE(l->buddy()->accessibleName(), text);
        }
        for (const QString& name : accessible)
            QVERIFY2(labelled.contains(name), qPrintable(name));

        // Expected widths of the seven grid columns, whose headings must match C::heading for the
        // same column.
        const int addWidths[] = {45, 350, 130, 130, 130, 130, 200};
        for (int column = 0; column < 7; ++column) {
            QCOMPARE(f.grid()->columnWidth(column), addWidths[column]);
            QCOMPARE(f.grid()->model()->headerData(column, Qt::Horizontal).toString(), C::heading(column));
        }
        const int listWidths[] = {45, 110, 150, 90, 260, 90, 85, 85, 200};
        const QStringList listHeadings{"序号",     "收据单号", "收据日期", "总金额",  "交款单位",
                                       "付款方式", "会计",     "收款人",   "收据备注"};
        for (int column = 0; column < 9; ++column) {
            QCOMPARE(f.list()->columnWidth(column), listWidths[column]);
            QCOMPARE(f.list()->model()->headerData(column, Qt::Horizontal).toString(),
                     listHeadings.at(column));
        }
        // The grid always has 40 rows, numbered 1 to 40 in column 0, whether or not they are used.
        QCOMPARE(f.grid()->model()->rowCount(), 40);
        QCOMPARE(f.grid()->model()->index(39, 0).data().toString(), QStringLiteral("40"));
        QStringList menu;
        // Separators are written as "-", so the order of the menu entries and their grouping are
        // checked together.
        for (QAction* a : f.get<QMenu>("pmList")->actions())
            menu << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(menu, (QStringList{"打印选中收据(&P)", "预览选中收据(&V)", "-", "修改选中收据(&E)",
                                    "删除选中收据(&D)", "作废选中收据", "-", "删除所有收据(&C)"}));
        QCOMPARE(f.action("mnCleanSGInput")->text(), QStringLiteral("清空选中行数据(&D)"));
        QCOMPARE(f.action("mnCleanSGAllInput")->text(), QStringLiteral("清空所有行数据(&C)"));
        QStringList filters;
        for (int i = 0; i < f.get<QComboBox>("cbListFilter")->count(); ++i)
            filters << f.get<QComboBox>("cbListFilter")->itemText(i);
        QCOMPARE(filters, (QStringList{"全部单据", "当天单据", "当月单据", "最近一个月单据"}));
    }

    // The registry builds the window for the navigation entry; the unique_ptr deletes it at the
    // end of the test.
    void openedFromItsNavigationEntry()
    {
        TestEnvironment env;
        RegisterReceiptScreens();
        const ScreenRegistry::Factory create = ScreenRegistry::find(QStringLiteral("打印收据"));
        QVERIFY(create);
        // A new TfrmPrint is made on its own TestEnvironment, without a Fixture and so without a
        // signed-in user.
        std::unique_ptr<QWidget> screen(create());
        QVERIFY(qobject_cast<TfrmPrint*>(screen.get()));
        QCOMPARE(screen->windowTitle(), QStringLiteral("打印收据"));
    }

    void addFlowEndToEnd()
    {
        Fixture f;
        // Index 0 picks the first paying unit; index 1 of the payment type is 转账, as the stored
        // row shows.
        f.get<QComboBox>("cbPayUnit")->setCurrentIndex(0);
        f.get<QComboBox>("cbPayType")->setCurrentIndex(1);
        f.get<QComboBox>("cbRemarkMain")->setEditText("今日付清");
        writeThreeLines(f);
        QCOMPARE(f.lines()->cell(1, C::ProductColumn), QStringLiteral("打印纸 A4"));
        QCOMPARE(f.lines()->cell(1, C::RemarkColumn), QString()); // Enter leaves the remark alone
        // 3 times 120.50 = 361.50; the remark stays empty because the product was taken with
        // Enter.
        QCOMPARE(f.lines()->cell(1, C::AmountColumn), QStringLiteral("361.50"));
        QCOMPARE(f.lines()->cell(2, C::AmountColumn), QStringLiteral("80.00"));
        QCOMPARE(f.lines()->cell(3, C::AmountColumn), QStringLiteral("31.00"));
        QCOMPARE(f.get<QLineEdit>("edtTotalMoney")->text(), QStringLiteral("472.50"));
        QCOMPARE(f.get<QLineEdit>("edtTotalMoneyBig")->text(), QStringLiteral("肆佰柒拾贰元伍角零分"));
        f.grab("receipt-entry");

        f.get<QPushButton>("btnAdd")->setFocus();
        // Space on the focused button presses it, as the keyboard would.
        QTest::keyClick(f.get<QPushButton>("btnAdd"), Qt::Key_Space);
        // On failure, the recorded messages are joined into the message so the cause can be seen.
        QVERIFY2(f.env.dialogs.shown.isEmpty(), qPrintable(f.env.dialogs.allTexts().join(" // ")));

        // The stored total has no trailing zeros, 472.5, while the window shows 472.50.
        QCOMPARE(f.env.scalar(
                     "select ReceiptNO || '|' || PayUnit || '|' || PayType || '|' || TotalMoney || '|' || "
                     "TotalMoneyBig || '|' || Remark from tb_ReceiptMain"),
                 QStringLiteral("000001|澄川电子|转账|472.5|肆佰柒拾贰元伍角零分|今日付清"));
        // Money6 down to Money1 joined give the amount's digits after a currency sign, with no
        // decimal point: 361.50 is stored as ￥36150 and 80.00 as ￥8000.
        QCOMPARE(
            f.env.scalar(
                "select group_concat(\"index\" || ':' || Product || ':' || Num || ':' || SubTotal || ':' || "
                "Money6 || Money5 || Money4 || Money3 || Money2 || Money1, ' / ') from tb_ReceiptDetail"),
            QStringLiteral(
                "1:打印纸 A4:3.0:361.5:￥36150 / 2:墨盒:1.0:80.0:￥8000 / 3:Service:2.0:31.0:￥3100"));
        // Listed first, number advanced, entry area cleared, payer fields kept.
        QCOMPARE(f.get<QGroupBox>("gbList")->title(), QStringLiteral("【收据列表】 总数: 1"));
        QCOMPARE(f.listText(0, 1), QStringLiteral("000001"));
        QCOMPARE(f.listText(0, 3), QStringLiteral("472.50"));
        // Storing advances the next receipt number to 000002.
        QCOMPARE(GetReceiptNOBeginNum(), QStringLiteral("000002"));
        QCOMPARE(f.get<QLineEdit>("edtReceiptNO")->text(), QStringLiteral("000002"));
        QCOMPARE(f.lines()->cell(1, C::ProductColumn), QString());
        QCOMPARE(f.get<QLineEdit>("edtTotalMoney")->text(), QStringLiteral("0.00"));
        QCOMPARE(f.get<QLineEdit>("edtTotalMoneyBig")->text(), QStringLiteral("零元零角零分"));
        QCOMPARE(f.get<QComboBox>("cbRemarkMain")->currentText(), QString());
        QCOMPARE(f.get<QComboBox>("cbPayType")->currentText(), QStringLiteral("转账"));
        QCOMPARE(f.get<QComboBox>("cbPayUnit")->currentText(), QStringLiteral("澄川电子"));
        QCOMPARE(f.grid()->currentIndex(), f.lines()->index(0, C::ProductColumn));
        f.grab("receipt-added");

        // Loaded back by an administrator, a line changed, stored again under its number.
        f.list()->setFocus();
        f.list()->setCurrentIndex(f.list()->model()->index(0, 1));
        // Enter on the list loads the selected receipt; this Fixture is an administrator, so
        // loading is allowed.
        QTest::keyClick(f.list(), Qt::Key_Return);
        QVERIFY(f.get<QPushButton>("btnEdit")->isEnabled());
        QCOMPARE(f.get<QLineEdit>("edtReceiptNO")->text(), QStringLiteral("000001"));
        QCOMPARE(f.lines()->cell(1, C::QuantityColumn), QStringLiteral("3"));
        // A loaded price is shown with two decimals, while the quantity shows as typed.
        QCOMPARE(f.lines()->cell(1, C::PriceColumn), QStringLiteral("120.50"));
        QCOMPARE(f.get<QComboBox>("cbRemarkMain")->currentText(), QStringLiteral("今日付清"));
        QCOMPARE(f.get<QLineEdit>("edtTotalMoneyBig")->text(), QStringLiteral("肆佰柒拾贰元伍角零分"));
        f.typeCell(2, C::QuantityColumn, "2");
        QCOMPARE(f.get<QLineEdit>("edtTotalMoney")->text(), QStringLiteral("552.50"));
        f.grab("receipt-loaded-and-changed");
        // Stores the loaded receipt again under 000001, so there is still a single receipt with
        // the new total and line.
        f.get<QPushButton>("btnEdit")->click();
        QVERIFY(f.env.dialogs.shown.isEmpty());
        QCOMPARE(f.count("select count(*) from tb_ReceiptMain"), QStringLiteral("1"));
        QCOMPARE(f.env.scalar("select TotalMoney from tb_ReceiptMain where ReceiptNO = '000001'"),
                 QStringLiteral("552.5"));
        QCOMPARE(f.env.scalar("select SubTotal from tb_ReceiptDetail where \"index\" = 2"),
                 QStringLiteral("160"));
        QVERIFY(!f.get<QPushButton>("btnEdit")->isEnabled());
        QCOMPARE(f.get<QLineEdit>("edtReceiptNO")->text(), QStringLiteral("000002"));
        QCOMPARE(GetReceiptNOBeginNum(), QStringLiteral("000002")); // editing does not advance it
        QCOMPARE(f.listText(0, 3), QStringLiteral("552.50"));
        f.grab("receipt-stored-again");
    }

    /// The whole receipt with the keyboard alone: the cursor starts in line 1's product cell,
    /// Enter and Tab walk the editable cells, Ctrl+Tab leaves the grid for the add button.
    void keyboardOnly()
    {
        Fixture f;
        QCOMPARE(QApplication::focusWidget(), f.grid());
        QCOMPARE(f.grid()->currentIndex(), f.lines()->index(0, C::ProductColumn));
        f.get<QComboBox>("cbPayUnit")->setFocus();
        Fixture::key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.grid());
        QCOMPARE(f.grid()->currentIndex(), f.lines()->index(0, C::ProductColumn));
        Fixture::type("mh");
        Fixture::key(Qt::Key_Return); // takes 墨盒 and moves on to the unit
        QCOMPARE(f.grid()->currentIndex(), f.lines()->index(0, C::UnitColumn));
        // Tab leaves the unit untouched and moves to the quantity, where "2" is typed.
        Fixture::key(Qt::Key_Tab);
        Fixture::type("2");
        Fixture::key(Qt::Key_Return);
        QCOMPARE(f.grid()->currentIndex(), f.lines()->index(0, C::PriceColumn));
        Fixture::key(Qt::Key_Tab); // the amount is skipped
        QCOMPARE(f.grid()->currentIndex(), f.lines()->index(0, C::RemarkColumn));
        QVERIFY(f.picker()->isHidden());
        Fixture::key(Qt::Key_Tab);
        QCOMPARE(f.grid()->currentIndex(), f.lines()->index(1, C::ProductColumn));
        QVERIFY(f.picker()->isVisible()); // arriving on an empty product cell lists the whole catalogue
        QCOMPARE(f.picker()->model()->rowCount(), 3);
        Fixture::type("dyj");
        Fixture::key(Qt::Key_Return);
        Fixture::key(Qt::Key_Tab);
        // A negative quantity is allowed: 2 × 85 − 1 × 1999 = −1829.00.
        Fixture::type("-1");
        Fixture::key(Qt::Key_Tab);
        QCOMPARE(f.get<QLineEdit>("edtTotalMoney")->text(), QStringLiteral("-1829.00"));
        // Ctrl+Tab leaves the grid and lands on the payment type box.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), f.get<QComboBox>("cbPayType"));
        // At most ten Tabs are pressed, so a broken focus chain fails the comparison below instead
        // of looping forever.
        for (int i = 0; i < 10 && QApplication::focusWidget() != f.get<QPushButton>("btnAdd"); ++i)
            Fixture::key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.get<QPushButton>("btnAdd"));
        Fixture::key(Qt::Key_Space);
        // Quantities are stored as reals, as "2.0" and "-1.0".
        QCOMPARE(f.env.scalar(
                     "select group_concat(Product || '*' || Num || '=' || SubTotal) from tb_ReceiptDetail"),
                 QStringLiteral("墨盒*2.0=170.0,打印机*-1.0=-1999.0"));
        QCOMPARE(f.get<QGroupBox>("gbList")->title(), QStringLiteral("【收据列表】 总数: 1"));
    }

    void tabAndEnterWalkTheEditableCells_data()
    {
        // Columns are numbers here: by the row names, 1 is the product, 2 the unit, 3 the
        // quantity, 4 the price, 5 the amount, which Tab skips, and 6 the remark.
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed"); // typed first, so the key arrives in an open editor
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("toLine"); // 0: the grid was left
        QTest::addColumn<int>("toColumn");
        // Keys and modifiers are kept as ints so they fit the data table's columns.
        const int tab = Qt::Key_Tab, backtab = Qt::Key_Backtab, enter = Qt::Key_Return;
        const int none = Qt::NoModifier, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier;
        QTest::newRow("Tab: product to unit") << 1 << 1 << "" << tab << none << 1 << 2;
        QTest::newRow("Tab skips the amount") << 1 << 4 << "" << tab << none << 1 << 6;
        QTest::newRow("Tab from the remark to the next line") << 1 << 6 << "" << tab << none << 2 << 1;
        QTest::newRow("Tab while typing a quantity") << 3 << 3 << "7" << tab << none << 3 << 4;
        QTest::newRow("Shift+Tab skips the amount") << 1 << 6 << "" << backtab << shift << 1 << 4;
        QTest::newRow("Shift+Tab to the previous line") << 2 << 1 << "" << backtab << shift << 1 << 6;
        QTest::newRow("Tab after line 40 leaves the grid") << 40 << 6 << "" << tab << none << 0 << 0;
        QTest::newRow("Tab while typing line 40's remark") << 40 << 6 << "x" << tab << none << 0 << 0;
        QTest::newRow("Shift+Tab before line 1 leaves the grid")
            << 1 << 1 << "" << backtab << shift << 0 << 0;
        QTest::newRow("Ctrl+Tab leaves the grid") << 5 << 3 << "" << tab << ctrl << 0 << 0;
        QTest::newRow("Ctrl+Tab while typing") << 5 << 4 << "2" << tab << ctrl << 0 << 0;
        QTest::newRow("Enter moves on") << 1 << 3 << "" << enter << none << 1 << 4;
        QTest::newRow("Enter commits and moves on") << 2 << 4 << "9" << enter << none << 2 << 6;
        // In the unit's drop-down, the typed "x" is committed and Enter moves on to the quantity.
        QTest::newRow("Enter in the unit's drop-down") << 2 << 2 << "x" << enter << none << 2 << 3;
        QTest::newRow("Enter on the remark: next line") << 3 << 6 << "" << enter << none << 4 << 1;
    }
    void tabAndEnterWalkTheEditableCells()
    {
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, toLine);
        QFETCH(int, toColumn);
        Fixture f;
        f.goTo(line, column);
        Fixture::type(typed);
        // The key goes to whatever has focus: the open editor when text was typed first, otherwise
        // the grid itself.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCoreApplication::processEvents();
        // The text typed before the key must be in the cell afterwards, whichever way the cursor
        // went.
        if (!typed.isEmpty())
            QCOMPARE(f.lines()->cell(line, column), typed); // committed, not lost
        // Leaving the grid means focus is neither on the grid nor on one of its children, such as
        // a cell editor.
        if (toLine == 0) {
            QVERIFY(QApplication::focusWidget() != f.grid());
            QVERIFY(!f.grid()->isAncestorOf(QApplication::focusWidget()));
        } else {
            QCOMPARE(QApplication::focusWidget(), f.grid());
            // toLine is 1-based, while index takes a 0-based row.
            QCOMPARE(f.grid()->currentIndex(), f.lines()->index(toLine - 1, toColumn));
        }
    }

    void deleteClearsTheSelectedCell_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("amount"); // line 1's amount afterwards
        QTest::addColumn<QString>("total");
        QTest::newRow("Delete on the quantity") << int(Qt::Key_Delete) << int(C::QuantityColumn) << ""
                                                << "4.00";
        QTest::newRow("Backspace on the price") << int(Qt::Key_Backspace) << int(C::PriceColumn) << ""
                                                << "4.00";
        // Clearing the product or the remark does not change the arithmetic, so the amount stays
        // 6.00 and the total 10.00.
        QTest::newRow("Delete on the product") << int(Qt::Key_Delete) << int(C::ProductColumn) << "6.00"
                                               << "10.00";
        QTest::newRow("Backspace on the remark") << int(Qt::Key_Backspace) << int(C::RemarkColumn) << "6.00"
                                                 << "10.00";
    }
    void deleteClearsTheSelectedCell()
    {
        QFETCH(int, key);
        QFETCH(int, column);
        QFETCH(QString, amount);
        QFETCH(QString, total);
        Fixture f;
        f.typeCell(1, C::ProductColumn, "Service");
        f.typeCell(1, C::QuantityColumn, "3");
        f.typeCell(1, C::PriceColumn, "2");
        f.typeCell(1, C::RemarkColumn, "r");
        f.typeCell(2, C::ProductColumn, "Item");
        f.typeCell(2, C::QuantityColumn, "1");
        f.typeCell(2, C::PriceColumn, "4");
        QCOMPARE(f.get<QLineEdit>("edtTotalMoney")->text(), QStringLiteral("10.00"));
        f.goTo(1, column);
        Fixture::key(Qt::Key(key));
        QCOMPARE(f.lines()->cell(1, column), QString());
        QCOMPARE(f.lines()->cell(1, C::AmountColumn), amount);
        QCOMPARE(f.get<QLineEdit>("edtTotalMoney")->text(), total);
        QCOMPARE(f.grid()->currentIndex(), f.lines()->index(0, column)); // no editor, no move
        // Delete and Backspace clear the cell without opening an editor; no line edit may be left
        // showing.
        for (const QLineEdit* editor : f.grid()->viewport()->findChildren<QLineEdit*>())
            QVERIFY(!editor->isVisible());
    }

    /// Numbers typed in a Chinese input method's full-width mode are taken, not dropped.
    void fullWidthNumbers_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("amount");
        // Full-width digits and point become "12.5"; times the price 2 that is 25.00. A full-width
        // minus gives −3 × 2 = −6.00, and mixed widths give 10.5 × 2 = 21.00.
        QTest::newRow("quantity") << int(C::QuantityColumn) << QStringLiteral("１２．５") << "12.5"
                                  << "25.00";
        QTest::newRow("negative price") << int(C::PriceColumn) << QStringLiteral("－３") << "-3"
                                        << "-6.00";
        QTest::newRow("mixed") << int(C::PriceColumn) << QStringLiteral("1０.５") << "10.5"
                               << "21.00";
    }
    void fullWidthNumbers()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, cell);
        QFETCH(QString, amount);
        Fixture f;
        f.typeCell(1, C::ProductColumn, "Item");
        f.typeCell(1, C::QuantityColumn, "2");
        f.typeCell(1, C::PriceColumn, "2");
        f.goTo(1, column);
        // Each character is sent as a key event carrying its own text, because Fixture::type would
        // pass it through toLatin1, which cannot carry full-width characters.
        for (const QChar c : typed) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key(c.unicode()), Qt::NoModifier, QString(c));
            QApplication::sendEvent(QApplication::focusWidget(), &press);
        }
        Fixture::key(Qt::Key_Return);
        QCOMPARE(f.lines()->cell(1, column), cell);
        QCOMPARE(f.lines()->cell(1, C::AmountColumn), amount);
        QCOMPARE(f.get<QLineEdit>("edtTotalMoney")->text(), amount);
    }

    void pickerShowsOnlyWhenAProductMatches_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<int>("rows");
        QTest::newRow("code") << "mh" << true << 1;
        QTest::newRow("part of two codes") << "dy" << true << 2;
        QTest::newRow("nothing matches") << "zzz" << false << 0;
        // Once the text matches nothing, the picker hides and its list is empty.
        QTest::newRow("a match typed past") << "dyx" << false << 0;
    }
    void pickerShowsOnlyWhenAProductMatches()
    {
        QFETCH(QString, typed);
        QFETCH(bool, visible);
        QFETCH(int, rows);
        Fixture f;
        f.goTo(1, C::ProductColumn);
        Fixture::type(typed);
        QCOMPARE(f.picker()->isVisible(), visible);
        QCOMPARE(f.picker()->model()->rowCount(), rows);
        f.clickCell(2, C::ProductColumn); // an empty cell lists the whole catalogue
        QVERIFY(f.picker()->isVisible());
        f.goTo(2, C::ProductColumn);
        Fixture::type(typed);
        QCOMPARE(f.picker()->isVisible(), visible);
    }

    /// 45 lines typed with the keyboard: the 41st line is refused with a word in the entry area,
    /// the cursor stays on line 40 and nothing is typed over it.
    void fortyLinesAtMost()
    {
        Fixture f;
        for (int line = 1; line <= 45; ++line) {
            Fixture::type(QStringLiteral("P%1").arg(line));
            Fixture::key(Qt::Key_Return); // product (no product matches) -> unit
            Fixture::key(Qt::Key_Return); // unit -> quantity
            Fixture::type("1");
            Fixture::key(Qt::Key_Return); // quantity -> price
            Fixture::type(QString::number(line));
            Fixture::key(Qt::Key_Return); // price -> remark
            Fixture::key(Qt::Key_Return); // remark -> the next line's product
            if (line == 39)
                QVERIFY(f.get<QLabel>("lblLineLimit")->text().isEmpty());
        }
        // The Enter that would open a 41st line is refused: the message appears and the cursor
        // stays on row 39, the 40th line.
        QCOMPARE(f.get<QLabel>("lblLineLimit")->text(), QStringLiteral("每张收据最多40行"));
        QCOMPARE(f.grid()->currentIndex().row(), 39);
        QCOMPARE(f.lines()->cell(40, C::ProductColumn), QStringLiteral("P40"));
        QCOMPARE(f.lines()->cell(40, C::PriceColumn), QStringLiteral("40"));
        QCOMPARE(f.lines()->cell(40, C::RemarkColumn), QString());
        QCOMPARE(f.get<QLineEdit>("edtTotalMoney")->text(), QStringLiteral("820.00"));
        f.goTo(40, C::QuantityColumn);
        // Moving the cursor clears the limit message.
        QVERIFY(f.get<QLabel>("lblLineLimit")->text().isEmpty()); // gone once the cursor moved
        // Down from the last line is refused again, with the message back and the cursor unmoved.
        Fixture::key(Qt::Key_Down);
        QCOMPARE(f.get<QLabel>("lblLineLimit")->text(), QStringLiteral("每张收据最多40行"));
        QCOMPARE(f.grid()->currentIndex(), f.lines()->index(39, C::QuantityColumn));
        f.get<QPushButton>("btnAdd")->click();
        // Stored as 40 detail rows, numbered up to 40, summing to 820.
        QCOMPARE(
            f.count("select count(*) || ':' || max(\"index\") || ':' || sum(SubTotal) from tb_ReceiptDetail"),
            QStringLiteral("40:40:820.0"));
        QCOMPARE(f.count("select Product from tb_ReceiptDetail where \"index\" = 40"), QStringLiteral("P40"));
        QVERIFY(f.get<QLabel>("lblLineLimit")->text().isEmpty());
    }

    /// Load 000008, click the number field (it fetches 000012), press 修改收据: the loaded
    /// receipt is what changes, renumbered when confirmed, and 000012 is not offered again.
    void editChangesTheLoadedReceipt()
    {
        Fixture f;
        // Receipts inserted straight into the tables, with 000008 the later one, so it is listed
        // first.
        f.env.exec("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, TotalMoney) values "
                   "('000001', '2015-06-12 08:00:00', 1), ('000008', '2015-06-12 09:00:00', 8)");
        f.env.exec("insert into tb_ReceiptDetail (ReceiptNO, Product, Num, Price, SubTotal) values "
                   "('000001', 'one', 1, 1, 1), ('000008', 'eight', 1, 8, 8)");
        // The next number to offer is set directly in the ini.
        WriteIniString("Main", "ReceiptNOBeginNum", "000012");
        // Refills the list with filter 0, 全部单据, so the inserted rows appear.
        Q_EMIT f.get<QComboBox>("cbListFilter")->activated(0);
        f.list()->setCurrentIndex(f.list()->model()->index(0, 1));
        f.action("mnEditReceipt")->trigger();
        QCOMPARE(f.get<QLineEdit>("edtReceiptNO")->text(), QStringLiteral("000008"));
        // The price of 9 makes the loaded receipt's total 9.
        f.typeCell(1, C::PriceColumn, "9");
        // A left click on the number field fetches the next free number, 000012, without dropping
        // the loaded receipt.
        QTest::mouseClick(f.get<QLineEdit>("edtReceiptNO"), Qt::LeftButton);
        QCOMPARE(f.get<QLineEdit>("edtReceiptNO")->text(), QStringLiteral("000012"));

        // Declining the renumbering stores nothing and keeps the receipt loaded.
        f.env.dialogs.confirmAnswers.enqueue(false);
        f.get<QPushButton>("btnEdit")->click();
        QCOMPARE(f.env.dialogs.confirmations,
                 QStringList{QStringLiteral("将收据编号“000008”改为“000012”？")});
        QCOMPARE(f.env.scalar("select group_concat(ReceiptNO || ':' || TotalMoney) from tb_ReceiptMain"),
                 QStringLiteral("000001:1.0,000008:8.0"));
        QVERIFY(f.get<QPushButton>("btnEdit")->isEnabled()); // still in hand

        f.env.dialogs.confirmAnswers.enqueue(true);
        // Confirmed: 000008 becomes 000012 with total 9, and its detail lines follow the new
        // number.
        f.get<QPushButton>("btnEdit")->click();
        QCOMPARE(f.env.scalar("select group_concat(ReceiptNO || ':' || TotalMoney) from "
                              "(select * from tb_ReceiptMain order by ReceiptNO)"),
                 QStringLiteral("000001:1.0,000012:9.0"));
        QCOMPARE(f.env.scalar("select group_concat(ReceiptNO || ':' || Product || ':' || SubTotal) from "
                              "(select * from tb_ReceiptDetail order by ReceiptNO)"),
                 QStringLiteral("000001:one:1.0,000012:eight:9.0"));
        // 000012 is now used, so the next number offered is 000013.
        QCOMPARE(f.get<QLineEdit>("edtReceiptNO")->text(), QStringLiteral("000013"));
        QVERIFY(!f.get<QPushButton>("btnEdit")->isEnabled());
        QVERIFY(f.env.dialogs.texts(Dialogs::Kind::Error).isEmpty());
    }

    /// After a loaded receipt was stored anew with 添加收据, or the entry area was emptied,
    /// there is no loaded receipt to change: 修改收据 is disabled and stores nothing.
    void editOnlyWhileALoadedReceiptIsInHand()
    {
        Fixture f;
        f.typeCell(1, C::ProductColumn, "Item");
        f.typeCell(1, C::QuantityColumn, "1");
        f.typeCell(1, C::PriceColumn, "5");
        f.get<QPushButton>("btnAdd")->click();
        QVERIFY(!f.get<QPushButton>("btnEdit")->isEnabled());
        f.list()->setCurrentIndex(f.list()->model()->index(0, 1));
        f.action("mnEditReceipt")->trigger();
        QVERIFY(f.get<QPushButton>("btnEdit")->isEnabled());
        f.env.dialogs.confirmAnswers.enqueue(true);
        // Adding while a receipt is loaded asks first; yes stores a copy and leaves nothing
        // loaded.
        f.get<QPushButton>("btnAdd")->click(); // a copy under 000002, after the question
        QVERIFY(!f.get<QPushButton>("btnEdit")->isEnabled());
        f.typeCell(1, C::ProductColumn, "Item");
        f.typeCell(1, C::QuantityColumn, "1");
        f.typeCell(1, C::PriceColumn, "7");
        // The button is disabled, so the click neither stores the new lines nor changes any
        // receipt.
        QTest::mouseClick(f.get<QPushButton>("btnEdit"), Qt::LeftButton);
        QCOMPARE(f.env.scalar("select group_concat(ReceiptNO || ':' || TotalMoney) from tb_ReceiptMain"),
                 QStringLiteral("000001:5.0,000002:5.0"));
        // 000001 and 000002 are used, so 000003 is offered next.
        QCOMPARE(f.get<QLineEdit>("edtReceiptNO")->text(), QStringLiteral("000003"));
        QCOMPARE(f.lines()->cell(1, C::PriceColumn), QStringLiteral("7")); // the new receipt stays in hand

        f.list()->setCurrentIndex(f.list()->model()->index(0, 1));
        f.env.dialogs.confirmAnswers.enqueue(true); // 是: the typed receipt is dropped
        f.action("mnEditReceipt")->trigger();
        QVERIFY(f.get<QPushButton>("btnEdit")->isEnabled());
        // Clearing the entry area also ends the loaded state.
        f.get<QToolButton>("imgClean")->click();
        QVERIFY(!f.get<QPushButton>("btnEdit")->isEnabled());
    }

    /// A receipt of ten lines written with the keyboard alone, from opening the window to
    /// "添加收据": product codes or names, Enter from cell to cell, Ctrl+Tab out of the grid.
    void tenLinesByKeyboardAlone()
    {
        Fixture f;
        f.grab("keyboard-1-open");
        struct Line
        {
            const char* product; // a code the picker finds, or a name of its own
            const char* quantity;
            const char* price; // empty: the picked product's price stays
        };
        // Totals: 170, 1999, 361.50, 50, 85, 25, 241, 320, 340 and 62.50 add up to 3654.00.
        const Line receipt[] = {
            {"mh", "2", ""}, {"dyj", "1", ""},       {"dyz", "3", ""}, {"Service", "1", "50"},
            {"mh", "1", ""}, {"Paper", "10", "2.5"}, {"dyz", "2", ""}, {"Toner", "1", "320"},
            {"mh", "4", ""}, {"Cable", "5", "12.5"},
        };
        for (const Line& line : receipt) {
            Fixture::type(QString::fromLatin1(line.product));
            Fixture::key(Qt::Key_Return); // takes the product (or keeps the name) -> unit
            Fixture::key(Qt::Key_Return); // -> quantity
            Fixture::type(QString::fromLatin1(line.quantity));
            Fixture::key(Qt::Key_Return); // -> price
            // An empty price types nothing, so the Enter keeps the picked product's price.
            Fixture::type(QString::fromLatin1(line.price));
            Fixture::key(Qt::Key_Return); // -> remark
            Fixture::key(Qt::Key_Return); // -> the next line's product
        }
        // Ten lines used, so the cursor waits in the 11th line's product cell, row 10.
        QCOMPARE(f.grid()->currentIndex(), f.lines()->index(10, C::ProductColumn));
        QCOMPARE(f.get<QLineEdit>("edtTotalMoney")->text(), QStringLiteral("3654.00"));
        f.grab("keyboard-2-ten-lines");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        for (int i = 0; i < 10 && QApplication::focusWidget() != f.get<QPushButton>("btnAdd"); ++i)
            Fixture::key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.get<QPushButton>("btnAdd"));
        f.grab("keyboard-3-on-add");
        Fixture::key(Qt::Key_Space);
        QCOMPARE(f.count("select count(*) || ':' || sum(SubTotal) from tb_ReceiptDetail"),
                 QStringLiteral("10:3654.0"));
        QCOMPARE(f.get<QLineEdit>("edtReceiptNO")->text(), QStringLiteral("000002"));
        f.grab("keyboard-4-added");
    }

    /// Lines typed and not stored are never dropped without a question when another receipt is
    /// loaded from the list: 否 (the default) goes back to them, 是 loads the other receipt.
    void loadingOverTypedLinesAsks_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("nothing typed: no question") << false << false << true;
        QTest::newRow("typed, 否 goes back") << true << false << false;
        QTest::newRow("typed, 是 drops them") << true << true << true;
    }
    void loadingOverTypedLinesAsks()
    {
        QFETCH(bool, typed);
        QFETCH(bool, answer);
        QFETCH(bool, loaded);
        Fixture f;
        // The first receipt is stored, so the list has one receipt to load.
        f.typeLine(1, "Stored", "1", "5");
        f.get<QPushButton>("btnAdd")->click();
        if (typed)
            f.typeLine(1, "Typed", "2", "3");
        // Queued even when no question is expected; an answer left unused changes nothing.
        f.env.dialogs.confirmAnswers.enqueue(answer);
        f.list()->setCurrentIndex(f.list()->model()->index(0, 1));
        f.action("mnEditReceipt")->trigger();
        QCOMPARE(f.env.dialogs.confirmations.size(), typed ? 1 : 0);
        if (typed) {
            // The question is asked with 否 as its default, so Enter alone goes back to the typed
            // lines.
            QCOMPARE(f.env.dialogs.defaultNoQuestions, QStringList{DropUnsavedWorkQuestion()});
            QVERIFY(DropUnsavedWorkQuestion().contains(QStringLiteral("选【是】不保存并继续，选【否】返回")));
        }
        QCOMPARE(f.lines()->cell(1, C::ProductColumn),
                 loaded ? QStringLiteral("Stored") : QStringLiteral("Typed"));
        // The edit button follows the outcome: enabled only when the stored receipt was loaded.
        QCOMPARE(f.get<QPushButton>("btnEdit")->isEnabled(), loaded);
        // Once loaded, nothing new is typed: loading again asks nothing.
        if (loaded) {
            f.env.dialogs.clear();
            f.action("mnEditReceipt")->trigger();
            QVERIFY(f.env.dialogs.confirmations.isEmpty());
        }
    }

    /// A line typed in part is never left out of a stored receipt unsaid: the operator is told
    /// which line lacks what, the cursor waits in that cell, and nothing is stored.
    void incompleteLineIsNotDropped_data()
    {
        QTest::addColumn<QStringList>("second"); // product, quantity, price of line 2
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("message");
        QTest::newRow("quantity without price") << QStringList{"Ink", "2", ""} << int(C::PriceColumn)
                                                << QStringLiteral("第2行缺少单价：请补上，或清空这一行。");
        QTest::newRow("price without product")
            << QStringList{"", "1", "8"} << int(C::ProductColumn)
            << QStringLiteral("第2行缺少名称及规格：请补上，或清空这一行。");
    }
    void incompleteLineIsNotDropped()
    {
        QFETCH(QStringList, second);
        QFETCH(int, column);
        QFETCH(QString, message);
        Fixture f;
        f.typeLine(1, "Paper", "1", "5");
        for (int c = 0; c < 3; ++c) {
            if (!second[c].isEmpty())
                f.typeCell(2, std::array{C::ProductColumn, C::QuantityColumn, C::PriceColumn}[c], second[c]);
        }
        f.get<QPushButton>("btnAdd")->click();
        QCOMPARE(f.env.dialogs.texts(Dialogs::Kind::Error), QStringList{message});
        QCOMPARE(f.count("select count(*) from tb_ReceiptMain"), QStringLiteral("0"));
        QCOMPARE(f.grid()->currentIndex(), f.lines()->index(1, column));
        QCOMPARE(QApplication::focusWidget(), f.grid());
        QCOMPARE(f.lines()->cell(1, C::ProductColumn), QStringLiteral("Paper")); // nothing lost
    }

    void emptyLinesBetweenAreSkipped()
    {
        Fixture f;
        f.typeLine(1, "Paper", "1", "5");
        f.typeLine(3, "Pen", "2", "1");
        f.get<QPushButton>("btnAdd")->click();
        QVERIFY(f.env.dialogs.shown.isEmpty());
        QCOMPARE(f.env.scalar("select group_concat(\"index\" || ':' || Product) from tb_ReceiptDetail"),
                 QStringLiteral("1:Paper,2:Pen"));
    }

    /// Enter in an empty product cell never takes the picker's first row: after the last filled
    /// line it moves on to 添加收据. The picker takes a row only once typed in or moved in.
    void extraEnterNeverAddsAProduct()
    {
        Fixture f;
        QCOMPARE(QApplication::focusWidget(), f.grid());
        // In an empty product cell with nothing typed, Enter leaves the grid for 添加收据.
        Fixture::key(Qt::Key_Return); // nothing typed yet: straight to 添加收据
        QCOMPARE(QApplication::focusWidget(), f.get<QPushButton>("btnAdd"));
        QCOMPARE(f.lines()->cell(1, C::ProductColumn), QString());

        f.goTo(1, C::ProductColumn);
        Fixture::type("mh");
        Fixture::key(Qt::Key_Return); // typed and matched: 墨盒 taken
        QCOMPARE(f.lines()->cell(1, C::ProductColumn), QStringLiteral("墨盒"));
        Fixture::key(Qt::Key_Return, 4); // unit, quantity, price, remark
        QCOMPARE(f.grid()->currentIndex(), f.lines()->index(1, C::ProductColumn));
        QVERIFY(f.picker()->isVisible()); // the catalogue is offered ...
        Fixture::key(Qt::Key_Return);     // ... but an extra Enter takes nothing
        QCOMPARE(f.lines()->cell(2, C::ProductColumn), QString());
        QCOMPARE(QApplication::focusWidget(), f.get<QPushButton>("btnAdd"));
        // Only 墨盒 at quantity 1 was taken: 85.00.
        QCOMPARE(f.get<QLineEdit>("edtTotalMoney")->text(), QStringLiteral("85.00"));

        // Moving in the picker is a choice: Down, then Enter takes that row.
        f.goTo(2, C::ProductColumn);
        Fixture::type("d");         // narrows to 打印机 and 打印纸 A4
        Fixture::key(Qt::Key_Down); // the second row
        Fixture::key(Qt::Key_Return);
        QCOMPARE(f.lines()->cell(2, C::ProductColumn), QStringLiteral("打印纸 A4"));

        // Arriving on a filled product cell and pressing Enter leaves the line as it was.
        f.typeCell(2, C::QuantityColumn, "3");
        f.goTo(2, C::UnitColumn);
        // Left from the unit cell returns to the product cell of the same line.
        QTest::keyClick(f.grid(), Qt::Key_Left);
        QCOMPARE(f.grid()->currentIndex(), f.lines()->index(1, C::ProductColumn));
        Fixture::key(Qt::Key_Return);
        // Enter on a filled product cell does not pick a product again, so the typed quantity 3
        // stays.
        QCOMPARE(f.lines()->cell(2, C::QuantityColumn), QStringLiteral("3"));
    }

    /// After 添加收据 and after 清空 the cursor waits in line 1's product cell of the fresh receipt.
    void nextReceiptStartsInTheFirstProductCell()
    {
        Fixture f;
        f.typeLine(1, "Paper", "1", "5");
        f.get<QPushButton>("btnAdd")->setFocus();
        Fixture::key(Qt::Key_Space);
        QCOMPARE(f.count("select count(*) from tb_ReceiptMain"), QStringLiteral("1"));
        // After storing, focus goes back to the grid, so typing continues at once.
        QCOMPARE(QApplication::focusWidget(), f.grid());
        QCOMPARE(f.grid()->currentIndex(), f.lines()->index(0, C::ProductColumn));
        Fixture::type("Pen");
        QCOMPARE(f.lines()->cell(1, C::ProductColumn), QStringLiteral("Pen"));

        f.get<QToolButton>("imgClean")->setFocus();
        Fixture::key(Qt::Key_Space);
        QCOMPARE(f.lines()->cell(1, C::ProductColumn), QString());
        QCOMPARE(QApplication::focusWidget(), f.grid());
        QCOMPARE(f.grid()->currentIndex(), f.lines()->index(0, C::ProductColumn));
    }

    /// The stored time is the time of storing while the operator leaves the time box alone; a
    /// date or time typed by hand is kept.
    void storedTimeIsTheTimeOfStoring_data()
    {
        QTest::addColumn<bool>("byHand");
        QTest::newRow("left alone: the time of storing") << false;
        QTest::newRow("changed by hand: kept") << true;
    }
    void storedTimeIsTheTimeOfStoring()
    {
        QFETCH(bool, byHand);
        Fixture f;
        // The clock is fixed when the window's date and time are being prepared, before any
        // typing.
        Clock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(10, 15, 0)));
        QString expected = QStringLiteral("2026-12-13 10:47:30");
        if (byHand) {
            auto* time = f.get<QTimeEdit>("tpReceiptTime");
            time->setFocus();
            // Home puts the time box on its hours section, so the following arrow changes the
            // hour.
            QTest::keyClick(time, Qt::Key_Home); // the hours
            const QTime shown = time->time();
            // The hours step away from the ends of the day: near midnight they could not step down.
            QTest::keyClick(time, shown.hour() < 12 ? Qt::Key_Up : Qt::Key_Down);
            QVERIFY(time->time() != shown);
            // With the hour changed by hand, the stored value must be exactly the time the box
            // shows.
            expected = QStringLiteral("2026-12-13 ") + time->time().toString(QStringLiteral("HH:mm:ss"));
        }
        f.typeLine(1, "Paper", "1", "5");
        Clock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(10, 47, 30))); // half an hour of typing
        f.get<QPushButton>("btnAdd")->click();
        Clock::reset();
        // Only the first 19 characters are compared, with any ISO "T" separator replaced by a
        // space, so the stored form does not matter.
        QCOMPARE(f.env.scalar("select ReceiptDate from tb_ReceiptMain").left(19).replace(u'T', u' '),
                 expected);
    }

    /// 添加收据 with a loaded receipt in hand says what will happen and asks once; 否 stores nothing.
    void addingALoadedReceiptAsks()
    {
        Fixture f;
        f.typeLine(1, "Paper", "1", "5");
        f.get<QPushButton>("btnAdd")->click();
        f.list()->setCurrentIndex(f.list()->model()->index(0, 1));
        f.action("mnEditReceipt")->trigger();
        // The loaded receipt's line now costs 6 instead of 5.
        f.typeCell(1, C::PriceColumn, "6");
        f.env.dialogs.confirmAnswers.enqueue(false);
        f.get<QPushButton>("btnAdd")->click();
        // The question names the loaded receipt and says it stays unchanged.
        QCOMPARE(f.env.dialogs.confirmations, QStringList{AddLoadedReceiptQuestion("000001")});
        QVERIFY(AddLoadedReceiptQuestion("000001").contains(QStringLiteral("收据“000001”保持不变")));
        QCOMPARE(f.count("select count(*) from tb_ReceiptMain"), QStringLiteral("1"));
        QVERIFY(f.get<QPushButton>("btnEdit")->isEnabled()); // still in hand

        f.env.dialogs.confirmAnswers.enqueue(true);
        f.get<QPushButton>("btnAdd")->click();
        QCOMPARE(f.env.dialogs.confirmations.size(), 2); // once per press, nothing more
        // Sorted by ID: the original keeps 5.0, and the copy is stored as 000002 with 6.0.
        QCOMPARE(f.env.scalar("select group_concat(ReceiptNO || ':' || TotalMoney) from "
                              "(select * from tb_ReceiptMain order by ID)"),
                 QStringLiteral("000001:5.0,000002:6.0"));
    }

    /// The header boxes start empty: a payer nobody picked is never stored.
    void headerBoxesStartEmpty()
    {
        Fixture f;
        for (const char* name : {"cbPayUnit", "cbPayType", "cbAccountant", "cbPayee", "cbRemarkMain"}) {
            QVERIFY2(f.get<QComboBox>(name)->currentText().isEmpty(), name);
            // Each list is filled, but none has an entry selected.
            QVERIFY2(f.get<QComboBox>(name)->count() > 0, name);
        }
        // A refresh reads the list again and keeps the choice.
        f.get<QComboBox>("cbPayType")->setCurrentIndex(1);
        // Refreshing the payment types reloads the list and keeps 转账 selected.
        f.get<QToolButton>("imgRefreshPayType")->click();
        QCOMPARE(f.get<QComboBox>("cbPayType")->currentText(), QStringLiteral("转账"));
        f.typeLine(1, "Paper", "1", "5");
        f.get<QPushButton>("btnAdd")->click();
        // The paying unit and the payee were never picked and are stored empty.
        QCOMPARE(f.env.scalar("select PayUnit || '|' || PayType || '|' || Payee from tb_ReceiptMain"),
                 QStringLiteral("|转账|"));
    }

    /// With RememberHeaderChoices on, the next receipt window opens with the last stored
    /// receipt's paying unit, method, accountant and payee, never its remark; off, it opens empty.
    void headerBoxesOpenWithTheKeptChoices_data()
    {
        QTest::addColumn<bool>("remember");
        QTest::newRow("off: empty") << false;
        QTest::newRow("on: the last receipt's choices") << true;
    }
    void headerBoxesOpenWithTheKeptChoices()
    {
        QFETCH(bool, remember);
        Fixture f;
        // The setting is written before storing; it decides what the next window will show.
        QVERIFY(WriteIniBool(QStringLiteral("Main"), QStringLiteral("RememberHeaderChoices"), remember));
        f.get<QComboBox>("cbPayUnit")->setCurrentText(QStringLiteral("新来的单位")); // typed, not in the list
        f.get<QComboBox>("cbPayType")->setCurrentText(QStringLiteral("转账"));
        f.get<QComboBox>("cbAccountant")->setCurrentText(QStringLiteral("李会计"));
        f.get<QComboBox>("cbPayee")->setCurrentText(QStringLiteral("王收款"));
        f.get<QComboBox>("cbRemarkMain")->setCurrentText(QStringLiteral("含运费"));
        f.typeLine(1, "Paper", "1", "5");
        f.get<QPushButton>("btnAdd")->click();
        QCOMPARE(f.count("select count(*) from tb_ReceiptMain"), QStringLiteral("1"));
        QVERIFY2(f.env.dialogs.shown.isEmpty(), qPrintable(f.env.dialogs.allTexts().join(" // ")));

        // A second window, opened after the receipt was stored, reads the kept choices when it is
        // created.
        TfrmPrint next;
        next.show();
        QVERIFY(QTest::qWaitForWindowExposed(&next));
        const auto text = [&next](const char* name) {
            return next.findChild<QComboBox*>(QString::fromLatin1(name))->currentText();
        };
        QCOMPARE(text("cbPayUnit"), remember ? QStringLiteral("新来的单位") : QString());
        QCOMPARE(text("cbPayType"), remember ? QStringLiteral("转账") : QString());
        QCOMPARE(text("cbAccountant"), remember ? QStringLiteral("李会计") : QString());
        QCOMPARE(text("cbPayee"), remember ? QStringLiteral("王收款") : QString());
        // The remark is never carried over, whatever the setting.
        QCOMPARE(text("cbRemarkMain"), QString());
    }

    /// Home goes to the product cell, never to 序号; typing in the 单位 cell replaces its text.
    void homeAndUnitTyping()
    {
        Fixture f;
        f.goTo(3, C::PriceColumn);
        // Home goes to the product cell and a second Home stays there; the number column is never
        // reached.
        QTest::keyClick(f.grid(), Qt::Key_Home);
        QCOMPARE(f.grid()->currentIndex(), f.lines()->index(2, C::ProductColumn));
        QTest::keyClick(f.grid(), Qt::Key_Home);
        QCOMPARE(f.grid()->currentIndex(), f.lines()->index(2, C::ProductColumn));
        QTest::keyClick(f.grid(), Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(f.grid()->currentIndex(), f.lines()->index(0, C::ProductColumn));

        // setCell writes the model directly, so the unit has text before it is typed over.
        f.lines()->setCell(1, C::UnitColumn, QStringLiteral("箱"));
        f.typeCell(1, C::UnitColumn, "kg");
        QCOMPARE(f.lines()->cell(1, C::UnitColumn), QStringLiteral("kg"));
        QCOMPARE(f.get<QLabel>("lblGridHint")->text(),
                 QStringLiteral("Enter、Tab 在单元格间移动；Ctrl+Tab 离开表格"));

        // A letter in a number cell is refused with a word, not dropped silently.
        f.goTo(1, C::QuantityColumn);
        Fixture::type("2x");
        // The "x" is refused and only "2" stays; the editor is still open at this point.
        QCOMPARE(f.lines()->cell(1, C::QuantityColumn), QStringLiteral("2"));
        QVERIFY(f.get<QLabel>("lblLineLimit")->text().startsWith(QStringLiteral("数量只能填写数字")));
        // Enter commits the 2 and moves on, and the message goes with it.
        Fixture::key(Qt::Key_Return);
        QCOMPARE(f.get<QLabel>("lblLineLimit")->text(), QString()); // gone with the next cell
    }

    /// Three receipts in a row with the keyboard alone, no mouse: each starts by typing in line
    /// 1's product cell, Enter walks the cells, an Enter on the empty next line reaches 添加收据.
    void threeReceiptsInARowByKeyboard()
    {
        Fixture f;
        f.get<QComboBox>("cbPayUnit")->setFocus();
        // Free text typed into the editable paying-unit box, kept for all three receipts.
        Fixture::type("Chengchuan");
        Fixture::key(Qt::Key_Tab); // on to line 1's product cell
        QCOMPARE(QApplication::focusWidget(), f.grid());
        const QList<QStringList> receipts{{"mh", "2"}, {"dyj", "1"}, {"dyz", "3"}};
        int number = 1;
        for (const QStringList& r : receipts) {
            QCOMPARE(f.grid()->currentIndex(), f.lines()->index(0, C::ProductColumn));
            Fixture::type(r[0]);
            Fixture::key(Qt::Key_Return); // product taken -> unit
            Fixture::key(Qt::Key_Return); // -> quantity
            Fixture::type(r[1]);
            Fixture::key(Qt::Key_Return, 3); // -> price -> remark -> line 2's product
            f.grab(QStringLiteral("keyboard-receipt-%1-typed").arg(number).toLatin1().constData());
            Fixture::key(Qt::Key_Return); // the empty line: on to 添加收据
            QCOMPARE(QApplication::focusWidget(), f.get<QPushButton>("btnAdd"));
            f.grab(QStringLiteral("keyboard-receipt-%1-on-add").arg(number).toLatin1().constData());
            Fixture::key(Qt::Key_Space);
            QVERIFY2(f.env.dialogs.shown.isEmpty(), qPrintable(f.env.dialogs.allTexts().join(" // ")));
            ++number;
        }
        f.grab("keyboard-receipt-4-three-stored");
        // In order of storing: 2 × 85 = 170, 1 × 1999 and 3 × 120.50 = 361.5, under 000001 to
        // 000003.
        QCOMPARE(f.env.scalar("select group_concat(ReceiptNO || ':' || PayUnit || ':' || TotalMoney) from "
                              "(select * from tb_ReceiptMain order by ID)"),
                 QStringLiteral("000001:Chengchuan:170.0,000002:Chengchuan:1999.0,000003:Chengchuan:361.5"));
        QCOMPARE(f.get<QGroupBox>("gbList")->title(), QStringLiteral("【收据列表】 总数: 3"));
    }

    void pdfIsProposedUnderTheReceiptNumber()
    {
        TestEnvironment env;
        // Documents when it exists, else the home folder: the dialog opens on a folder that is there.
        const QString documents = AppPaths::saveFolder();
        QVERIFY(QFileInfo(documents).isDir());
        // The proposed path is the receipt number with ".pdf" in the save folder.
        QCOMPARE(ReceiptPdfPath("000012"), QDir(documents).filePath("000012.pdf"));
        report::PreparedReport onePage;
        // One empty page is enough for savePdf to open the save request; the request comes back
        // cancelled, and savePdf returns false.
        onePage.pages.append(report::PreparedPage{});
        QVERIFY(!report::ReportOutput::savePdf(onePage, ReceiptPdfPath("000012"))); // cancelled
        QCOMPARE(env.dialogs.fileRequests.size(), 1);
        // The dialog is offered the bare file name and the save folder separately.
        QCOMPARE(env.dialogs.fileRequests[0].fileName, QStringLiteral("000012.pdf"));
        QCOMPARE(QDir(env.dialogs.fileRequests[0].folder), QDir(documents));
    }

    void pickerByMouseTakesTheRemark()
    {
        Fixture f;
        f.clickCell(1, C::ProductColumn);
        QVERIFY(f.picker()->isVisible());
        QCOMPARE(f.picker()->model()->rowCount(), 3); // empty cell: the whole catalogue
        // A click on row 0 of the full catalogue takes 墨盒, which lists first.
        const QRect row = f.picker()->visualRect(f.picker()->model()->index(0, 2));
        QTest::mouseClick(f.picker()->viewport(), Qt::LeftButton, {}, row.center());
        QVERIFY(f.picker()->isHidden());
        QCOMPARE(f.lines()->cell(1, C::ProductColumn), QStringLiteral("墨盒"));
        QCOMPARE(f.lines()->cell(1, C::UnitColumn), QStringLiteral("个"));
        // A mouse pick fills the unit, quantity 1, price, amount and remark from the catalogue.
        QCOMPARE(f.lines()->cell(1, C::QuantityColumn), QStringLiteral("1"));
        QCOMPARE(f.lines()->cell(1, C::PriceColumn), QStringLiteral("85.00"));
        QCOMPARE(f.lines()->cell(1, C::AmountColumn), QStringLiteral("85.00"));
        QCOMPARE(f.lines()->cell(1, C::RemarkColumn), QStringLiteral("原装"));
        QCOMPARE(f.get<QLineEdit>("edtTotalMoney")->text(), QStringLiteral("85.00"));

        // The picker sits beside the clicked cell, wherever that is.
        f.clickCell(12, C::ProductColumn);
        const QRect cell = f.grid()->visualRect(f.lines()->index(11, C::ProductColumn));
        const QPoint cellInWindow = f.grid()->viewport()->mapTo(&f.window, cell.topLeft());
        QVERIFY(qAbs(f.picker()->x() - cellInWindow.x()) < 5);
        // The picker opens below the cell when there is room and otherwise entirely above it;
        // either way its left edge is within 5 pixels of the cell's.
        QVERIFY(f.picker()->y() == cellInWindow.y() + cell.height() ||
                f.picker()->geometry().bottom() < cellInWindow.y());
        // A click on any cell other than a product cell hides the picker.
        f.clickCell(12, C::PriceColumn);
        QVERIFY(f.picker()->isHidden());
    }

    void pickerFollowsTypingAndEscHidesIt()
    {
        Fixture f;
        f.goTo(1, C::ProductColumn);
        Fixture::type("dy");
        QVERIFY(f.picker()->isVisible());
        QCOMPARE(f.picker()->model()->rowCount(), 2);
        // The extra "j" leaves only dyj, that is 打印机.
        Fixture::type("j");
        QCOMPARE(f.picker()->model()->rowCount(), 1);
        Fixture::key(Qt::Key_Escape);
        QVERIFY(f.picker()->isHidden());
        // Esc hides the picker and keeps the typed text as it stands.
        QCOMPARE(f.lines()->cell(1, C::ProductColumn), QStringLiteral("dyj"));
        // Enter with the picker hidden still takes its selected row.
        f.goTo(1, C::ProductColumn);
        Fixture::key(Qt::Key_Return);
        QCOMPARE(f.lines()->cell(1, C::ProductColumn), QStringLiteral("打印机"));
        // 打印机 at quantity 1 and price 1999 makes the total 1999.00.
        QCOMPARE(f.get<QLineEdit>("edtTotalMoney")->text(), QStringLiteral("1999.00"));
        // A name no product matches stays as typed, without a message.
        f.goTo(2, C::ProductColumn);
        Fixture::type("zzz");
        QCOMPARE(f.picker()->model()->rowCount(), 0);
        Fixture::key(Qt::Key_Return);
        QVERIFY(f.env.dialogs.shown.isEmpty());
        QVERIFY(f.picker()->isHidden());
        QCOMPARE(f.lines()->cell(2, C::ProductColumn), QStringLiteral("zzz"));
        // The unmatched name leaves the quantity empty, unlike a picked product.
        QCOMPARE(f.lines()->cell(2, C::QuantityColumn), QString());
    }

    /// Tab out of a product cell keeps the typed name and takes the picker away with it.
    void tabLeavesTheProductCellAndThePicker()
    {
        Fixture f;
        f.goTo(1, C::ProductColumn);
        Fixture::type("dy");
        QVERIFY(f.picker()->isVisible());
        // Tab with the picker open keeps "dy" as typed instead of taking a row.
        Fixture::key(Qt::Key_Tab);
        QVERIFY(f.picker()->isHidden());
        QCOMPARE(f.grid()->currentIndex(), f.lines()->index(0, C::UnitColumn));
        QCOMPARE(f.lines()->cell(1, C::ProductColumn), QStringLiteral("dy"));
        Fixture::type("x");
        Fixture::key(Qt::Key_Tab);
        // The picker stays hidden while another cell is typed.
        QCOMPARE(f.lines()->cell(1, C::UnitColumn), QStringLiteral("x"));
        QVERIFY(f.picker()->isHidden());
        // Back on the product cell, typing shows it again.
        f.goTo(2, C::ProductColumn);
        Fixture::type("mh");
        QVERIFY(f.picker()->isVisible());
        // A click on the picker while the cell is being typed takes the product, remark included.
        const QRect row = f.picker()->visualRect(f.picker()->model()->index(0, 2));
        QTest::mouseClick(f.picker()->viewport(), Qt::LeftButton, {}, row.center());
        QVERIFY(f.picker()->isHidden());
        QCOMPARE(f.lines()->cell(2, C::ProductColumn), QStringLiteral("墨盒"));
        QCOMPARE(f.lines()->cell(2, C::RemarkColumn), QStringLiteral("原装"));
        QVERIFY(f.env.dialogs.shown.isEmpty());
    }

    /// Clicking a cell, even the selected one, and typing at once: every key reaches the cell.
    void typingRightAfterAClickIsKept()
    {
        Fixture f;
        f.clickCell(3, C::ProductColumn);
        // The pause separates the two clicks so they are not taken as a double-click.
        QTest::qWait(50);
        f.clickCell(3, C::ProductColumn);
        for (char c : {'d', 'y', 'j'}) {
            QTest::qWait(20);
            QTest::keyClick(QApplication::focusWidget(), c);
        }
        // A click on the selected cell must not hold editing back for a double-click's time: the
        // view would drop what is typed meanwhile.
        QVERIFY(!(f.grid()->editTriggers() & QAbstractItemView::SelectedClicked));
        // QTRY_COMPARE keeps polling until the keys have arrived or its timeout runs out.
        QTRY_COMPARE(f.lines()->cell(3, C::ProductColumn), QStringLiteral("dyj"));
        QTRY_COMPARE(f.picker()->model()->rowCount(), 1);
        Fixture::key(Qt::Key_Return);
        QCOMPARE(f.lines()->cell(3, C::ProductColumn), QStringLiteral("打印机"));
        // A double-click still opens the cell with its text.
        const QRect r = f.grid()->visualRect(f.lines()->index(2, C::QuantityColumn));
        // A click followed by a double-click opens the quantity editor on its text, the 1 set by
        // picking 打印机.
        QTest::mouseClick(f.grid()->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(f.grid()->viewport(), Qt::LeftButton, {}, r.center());
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : f.grid()->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                editor = e;
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("1"));
    }

    void dropDownsAreReadAgainEachTimeTheEditorOpens()
    {
        Fixture f;
        const QModelIndex unit = f.lines()->index(0, C::UnitColumn);
        f.goTo(1, C::UnitColumn);
        // Opens the unit editor directly, which builds its drop-down from the unit table.
        f.grid()->edit(unit);
        auto* box = f.grid()->viewport()->findChild<QComboBox*>();
        QVERIFY(box);
        // Four units are listed before the new one is inserted.
        QCOMPARE(box->count(), 4);
        Fixture::key(Qt::Key_Escape);
        f.env.exec("insert into tb_ProductUnit (Name) values ('箱')");
        f.grid()->edit(unit);
        box = nullptr;
        // The first editor may still exist hidden, so only a visible combo box is taken.
        for (QComboBox* b : f.grid()->viewport()->findChildren<QComboBox*>())
            if (b->isVisible())
                box = b;
        QVERIFY(box);
        QCOMPARE(box->count(), 5);
        QCOMPARE(box->itemText(4), QStringLiteral("箱"));
        QCOMPARE(box->accessibleName(), QStringLiteral("单位"));
    }

    void numbersAreTypedAsSignedDecimals()
    {
        Fixture f;
        f.typeCell(1, C::QuantityColumn, "a1.2.3x");
        // The letters and the second point are refused, leaving "1.23".
        QCOMPARE(f.lines()->cell(1, C::QuantityColumn), QStringLiteral("1.23"));
        f.typeCell(1, C::PriceColumn, "-2");
        // 1.23 × −2 = −2.46, written out in words with a leading 负.
        QCOMPARE(f.lines()->cell(1, C::AmountColumn), QStringLiteral("-2.46"));
        QCOMPARE(f.get<QLineEdit>("edtTotalMoneyBig")->text(), QStringLiteral("负贰元肆角陆分"));
        QVERIFY(f.env.dialogs.shown.isEmpty());
        // Enormous numbers: digits beyond ten whole and four decimal places are not taken.
        f.typeCell(2, C::ProductColumn, "Item");
        f.typeCell(2, C::QuantityColumn, "99999999999999999.99999");
        f.typeCell(2, C::PriceColumn, "-999999999999.999999");
        // Beyond ten whole digits and four decimals the extra digits are dropped, so both numbers
        // become 9999999999.9999 in size.
        QCOMPARE(f.lines()->cell(2, C::QuantityColumn), QStringLiteral("9999999999.9999"));
        QCOMPARE(f.lines()->cell(2, C::PriceColumn), QStringLiteral("-9999999999.9999"));
        // (10^10 − 0.0001)² = 10^20 − 2,000,000 + 0.00000001, which rounds to
        // 99999999999998000000.00, negative here.
        QCOMPARE(f.lines()->cell(2, C::AmountColumn), QStringLiteral("-99999999999998000000.00"));
        QVERIFY(f.get<QLineEdit>("edtTotalMoneyBig")->text().startsWith(QStringLiteral("负")));
        QVERIFY(f.env.dialogs.shown.isEmpty());
        f.action("mnCleanSGInput")->trigger();
        // The amount cell takes no typing.
        f.goTo(1, C::AmountColumn);
        Fixture::type("9");
        QCOMPARE(f.lines()->cell(1, C::AmountColumn), QStringLiteral("-2.46"));
    }

    void loneMinus()
    {
        Fixture f;
        f.typeCell(1, C::ProductColumn, "Item");
        f.typeCell(1, C::QuantityColumn, "2");
        f.typeCell(1, C::PriceColumn, "3");
        // A lone "-" price: nothing is recomputed, not even the total, and nothing is reported.
        f.typeCell(1, C::PriceColumn, "-");
        f.typeCell(1, C::QuantityColumn, "5");
        QCOMPARE(f.lines()->cell(1, C::AmountColumn), QStringLiteral("6.00"));
        QCOMPARE(f.get<QLineEdit>("edtTotalMoney")->text(), QStringLiteral("6.00"));
        QVERIFY(f.env.dialogs.shown.isEmpty());
        // A lone "-" quantity is no number: nothing is said while it is typed, the message naming
        // it comes when the cell is left, and storing is refused the same way; nothing is stored.
        f.typeCell(1, C::PriceColumn, "4");
        // The price of 4 makes both numbers valid again: 5 × 4 = 20.00.
        QCOMPARE(f.get<QLineEdit>("edtTotalMoney")->text(), QStringLiteral("20.00"));
        f.goTo(1, C::QuantityColumn);
        Fixture::type("-");
        QVERIFY(f.env.dialogs.shown.isEmpty());
        Fixture::key(Qt::Key_Return);
        // Leaving the cell with "-" reports it once, quoting the "-".
        QCOMPARE(f.env.dialogs.texts(Dialogs::Kind::Plain).size(), 1);
        QVERIFY(f.env.dialogs.texts(Dialogs::Kind::Plain).first().contains("“-”"));
        f.get<QPushButton>("btnAdd")->click();
        QCOMPARE(f.env.dialogs.texts(Dialogs::Kind::Plain).size(), 2);
        QVERIFY(f.env.dialogs.texts(Dialogs::Kind::Plain).last().contains("“-”"));
        QCOMPARE(f.count("select count(*) from tb_ReceiptMain"), QStringLiteral("0"));
        // The refused "-" stays in the cell, and the amount keeps its last computed 20.00.
        QCOMPARE(f.lines()->cell(1, C::QuantityColumn), QStringLiteral("-"));
        QCOMPARE(f.lines()->cell(1, C::AmountColumn), QStringLiteral("20.00"));
    }

    void zeroTotalIsRefusedNegativeAccepted()
    {
        Fixture f;
        f.typeCell(1, C::ProductColumn, "Item");
        f.typeCell(1, C::QuantityColumn, "1");
        f.typeCell(1, C::PriceColumn, "5");
        f.typeCell(2, C::ProductColumn, "Item");
        f.typeCell(2, C::QuantityColumn, "1");
        f.typeCell(2, C::PriceColumn, "-5");
        f.get<QPushButton>("btnAdd")->click();
        // 5 + (−5) makes a zero total, which is refused with an error.
        QCOMPARE(f.env.dialogs.texts(Dialogs::Kind::Error),
                 QStringList{QStringLiteral("总金额不能为: 0.00\r\r无收据内容可保存！")});
        QCOMPARE(f.count("select count(*) from tb_ReceiptMain"), QStringLiteral("0"));
        QCOMPARE(f.lines()->cell(1, C::PriceColumn), QStringLiteral("5"));
        // 5 − 7.5 = −2.5: a negative total is stored, with 负 in words.
        f.typeCell(2, C::PriceColumn, "-7.5");
        f.get<QPushButton>("btnAdd")->click();
        QCOMPARE(f.env.scalar("select TotalMoney || TotalMoneyBig from tb_ReceiptMain"),
                 QStringLiteral("-2.5负贰元伍角零分"));
    }

    void failureWhileStoringKeepsTheReceiptInHand()
    {
        Fixture f;
        f.env.exec("create trigger fail_second before insert on tb_ReceiptDetail when new.\"index\" = 2 "
                   "begin select raise(abort, 'disk full'); end");
        f.typeCell(1, C::ProductColumn, "Item");
        f.typeCell(1, C::QuantityColumn, "1");
        f.typeCell(1, C::PriceColumn, "5");
        f.typeCell(2, C::ProductColumn, "Item");
        f.typeCell(2, C::QuantityColumn, "1");
        f.typeCell(2, C::PriceColumn, "6");
        f.get<QPushButton>("btnAdd")->click();
        QCOMPARE(f.env.dialogs.texts(Dialogs::Kind::Plain).size(), 1);
        // The two counts are joined as text, so "00" means both tables are empty: the receipt's
        // row and its first line were undone as well.
        QCOMPARE(f.count("select count(*) from tb_ReceiptMain") +
                     f.count("select count(*) from tb_ReceiptDetail"),
                 QStringLiteral("00"));
        QCOMPARE(f.lines()->cell(2, C::AmountColumn), QStringLiteral("6.00"));
        QCOMPARE(f.get<QLineEdit>("edtReceiptNO")->text(), QStringLiteral("000001"));
        // A failed store does not advance the number.
        QCOMPARE(GetReceiptNOBeginNum(), QStringLiteral("000001"));
        QCOMPARE(f.get<QGroupBox>("gbList")->title(), QStringLiteral("【收据列表】 总数: 0"));
    }

    /// A running number that cannot advance: the receipt is stored and listed, the failure is
    /// reported, and the entry area keeps the receipt and its number.
    void runningNumberThatCannotAdvance()
    {
        Fixture f;
        // The largest 32-bit signed integer, which the running number cannot go past.
        WriteIniString("Main", "ReceiptNOBeginNum", "2147483647");
        // The click fetches the ini number into the field.
        QTest::mouseClick(f.get<QLineEdit>("edtReceiptNO"), Qt::LeftButton);
        f.typeCell(1, C::ProductColumn, "Item");
        f.typeCell(1, C::QuantityColumn, "1");
        f.typeCell(1, C::PriceColumn, "5");
        f.get<QPushButton>("btnAdd")->click();
        QCOMPARE(f.env.scalar("select ReceiptNO from tb_ReceiptMain"), QStringLiteral("2147483647"));
        QCOMPARE(f.get<QGroupBox>("gbList")->title(), QStringLiteral("【收据列表】 总数: 1"));
        QCOMPARE(f.env.dialogs.texts(Dialogs::Kind::Plain).size(), 1);
        // The receipt is stored, but its number and its lines stay in the entry area.
        QCOMPARE(f.get<QLineEdit>("edtReceiptNO")->text(), QStringLiteral("2147483647"));
        QCOMPARE(f.lines()->cell(1, C::AmountColumn), QStringLiteral("5.00"));
        // Adding again cannot find a free number: reported, nothing stored twice.
        f.get<QPushButton>("btnAdd")->click();
        // The second store reports the clash and adds no second row.
        QCOMPARE(f.env.dialogs.texts(Dialogs::Kind::Plain).size(), 2);
        QCOMPARE(f.count("select count(*) from tb_ReceiptMain"), QStringLiteral("1"));
    }

    void loadedReceiptAddedAgainGetsAFreshNumber()
    {
        Fixture f;
        f.typeCell(1, C::ProductColumn, "Item");
        f.typeCell(1, C::QuantityColumn, "1");
        f.typeCell(1, C::PriceColumn, "5");
        f.get<QPushButton>("btnAdd")->click();
        // Column 0 of the first row selects the same receipt as any other cell of that row.
        f.list()->setCurrentIndex(f.list()->model()->index(0, 0));
        f.action("mnEditReceipt")->trigger();
        QCOMPARE(f.get<QLineEdit>("edtReceiptNO")->text(), QStringLiteral("000001"));
        // Adding a loaded receipt asks first; yes stores a new receipt.
        f.env.dialogs.confirmAnswers.enqueue(true); // 是: a new receipt, the loaded one unchanged
        f.get<QPushButton>("btnAdd")->click();
        QCOMPARE(
            f.env.scalar(
                "select group_concat(ReceiptNO) from (select ReceiptNO from tb_ReceiptMain order by ID)"),
            QStringLiteral("000001,000002"));
        // 000001 and 000002 are used, so 000003 comes next.
        QCOMPARE(f.get<QLineEdit>("edtReceiptNO")->text(), QStringLiteral("000003"));
        // The entry area holds the new receipt now, not the loaded one: nothing to change there.
        QVERIFY(!f.get<QPushButton>("btnEdit")->isEnabled());
    }

    /// A number fetched after loading that belongs to another stored receipt: storing the loaded
    /// receipt again under it is refused and both receipts stay as they were.
    void editNeverReplacesAnotherReceipt()
    {
        Fixture f;
        f.env.exec("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, TotalMoney) values "
                   "('000001', '2015-06-12 08:00:00', 1), ('000002', '2015-06-12 09:00:00', 2)");
        f.env.exec("insert into tb_ReceiptDetail (ReceiptNO, Product, Num, Price, SubTotal) values "
                   "('000001', 'one', 1, 1, 1), ('000002', 'two', 1, 2, 2)");
        // Refills with all receipts, so 000002, the later one, is listed first.
        Q_EMIT f.get<QComboBox>("cbListFilter")->activated(0);
        f.list()->setCurrentIndex(f.list()->model()->index(0, 1));
        f.action("mnEditReceipt")->trigger();
        QCOMPARE(f.get<QLineEdit>("edtReceiptNO")->text(), QStringLiteral("000002"));
        QTest::mouseClick(f.get<QLineEdit>("edtReceiptNO"), Qt::LeftButton); // fetches 000001
        QCOMPARE(f.get<QLineEdit>("edtReceiptNO")->text(), QStringLiteral("000001"));
        // 000001 belongs to another stored receipt, so the save is refused before any question is
        // asked.
        f.get<QPushButton>("btnEdit")->click();
        QCOMPARE(
            f.env.dialogs.texts(Dialogs::Kind::Error),
            QStringList{QStringLiteral("收据编号“000001”已被另一张收据使用，不能以此编号保存修改！\r\r"
                                       "请重新从列表中载入要修改的收据，或选【添加收据】另存为新收据。")});
        QCOMPARE(f.env.scalar("select group_concat(ReceiptNO || ':' || TotalMoney) from tb_ReceiptMain"),
                 QStringLiteral("000001:1.0,000002:2.0"));
        QCOMPARE(f.env.scalar("select group_concat(ReceiptNO || ':' || Product) from tb_ReceiptDetail"),
                 QStringLiteral("000001:one,000002:two"));
        QVERIFY(f.get<QPushButton>("btnEdit")->isEnabled()); // the receipt stays in hand
        // A number no receipt carries renumbers the loaded receipt, once confirmed.
        WriteIniString("Main", "ReceiptNOBeginNum", "000007");
        QTest::mouseClick(f.get<QLineEdit>("edtReceiptNO"), Qt::LeftButton);
        f.env.dialogs.confirmAnswers.enqueue(true);
        f.get<QPushButton>("btnEdit")->click();
        // The error count stays at one: no new error was raised.
        QCOMPARE(f.env.dialogs.texts(Dialogs::Kind::Error).size(), 1);
        QCOMPARE(f.env.scalar(
                     "select group_concat(ReceiptNO) from (select * from tb_ReceiptMain order by ReceiptNO)"),
                 QStringLiteral("000001,000007"));
        // A receipt loaded and stored under its own number is stored again as usual.
        f.list()->setCurrentIndex(f.list()->model()->index(0, 1));
        f.action("mnEditReceipt")->trigger();
        f.get<QPushButton>("btnEdit")->click();
        QCOMPARE(f.env.dialogs.texts(Dialogs::Kind::Error).size(), 1);
        QCOMPARE(f.env.dialogs.confirmations.size(), 1);
        QCOMPARE(f.env.scalar("select count(*) from tb_ReceiptMain"), QStringLiteral("2"));
    }

    void rightsAreRefused_data()
    {
        QTest::addColumn<QString>("power");
        QTest::addColumn<QString>("action");
        // Ten rows: each of the two powers with each of the five actions.
        for (const QString& power : {QString(), kPowerOrdinary}) {
            const QByteArray who = power.isEmpty() ? "nobody signed in" : "ordinary user";
            for (const char* action :
                 {"double-click", "mnEditReceipt", "mnDeleteReceipt", "mnDeleteAllReceipt", "mnVoidReceipt"})
                QTest::newRow(QByteArray(who + ", " + action).constData())
                    << power << QString::fromLatin1(action);
        }
    }
    void rightsAreRefused()
    {
        QFETCH(QString, power);
        QFETCH(QString, action);
        Fixture f(power);
        // Stays empty; shown counts any modal window that opens anyway.
        ScriptedModalRunner questions; // no window is expected: none is answered
        f.typeCell(1, C::ProductColumn, "Item");
        f.typeCell(1, C::QuantityColumn, "1");
        f.typeCell(1, C::PriceColumn, "5");
        f.get<QPushButton>("btnAdd")->click(); // adding is open to everyone
        QCOMPARE(f.count("select count(*) from tb_ReceiptMain"), QStringLiteral("1"));
        // A yes is queued so that a question wrongly asked would show up in confirmations.
        f.env.dialogs.confirmAnswers.enqueue(true);
        f.list()->setCurrentIndex(f.list()->model()->index(0, 1));
        if (action == QLatin1String("double-click")) {
            const QRect r = f.list()->visualRect(f.list()->currentIndex());
            QTest::mouseClick(f.list()->viewport(), Qt::LeftButton, {}, r.center());
            QTest::mouseDClick(f.list()->viewport(), Qt::LeftButton, {}, r.center());
        } else {
            f.action(action.toLatin1().constData())->trigger();
        }
        // What was refused comes first, then the rights text.
        const QString refused =
            action.contains(QLatin1String("Delete")) ? QStringLiteral("只有管理员可以删除收据。")
            : action.contains(QLatin1String("Void")) ? QStringLiteral("只有管理员可以作废收据。")
                                                     : QStringLiteral("只有管理员可以修改收据。");
        QCOMPARE(f.env.dialogs.texts(Dialogs::Kind::Tip), QStringList{refused + "\r\n\r\n" + RightsText()});
        QVERIFY(f.env.dialogs.confirmations.isEmpty());
        QCOMPARE(questions.shown, 0);
        QCOMPARE(f.count("select count(*) from tb_ReceiptMain where VoidTime is null"), QStringLiteral("1"));
        QVERIFY(!f.get<QPushButton>("btnEdit")->isEnabled());
        // Nothing was loaded, so the field still offers the next number, 000002.
        QCOMPARE(f.get<QLineEdit>("edtReceiptNO")->text(), QStringLiteral("000002"));
    }

    /// Voiding from the list asks for the reason; the receipt stays listed, grey and 作废, and
    /// can no longer be loaded for editing. A cancelled or empty reason voids nothing.
    void voidFromTheList()
    {
        Fixture f;
        f.typeCell(1, C::ProductColumn, "Item");
        f.typeCell(1, C::QuantityColumn, "1");
        f.typeCell(1, C::PriceColumn, "5");
        f.get<QPushButton>("btnAdd")->click();
        QQueue<std::optional<QString>> answers;
        // A cancelled prompt, a blank reason and then a real one, one for each attempt.
        answers << std::nullopt << QStringLiteral("  ") << QStringLiteral("单位写错");
        QStringList prompts;
        ScriptedModalRunner questions;
        // One handler per prompt, each recording the title and prompt it was shown.
        for (int attempt = 0; attempt < 3; ++attempt)
            questions.handlers.append(AnswerLine([&](const QString& title, const QString& prompt) {
                prompts << title + u'|' + prompt;
                return answers.dequeue();
            }));
        f.list()->setCurrentIndex(f.list()->model()->index(0, 1));
        QCOMPARE(f.listText(0, ReceiptListModel::StatusColumn), QStringLiteral("正常"));
        for (int attempt = 0; attempt < 3; ++attempt)
            f.action("mnVoidReceipt")->trigger();
        QCOMPARE(prompts.size(), 3);
        QCOMPARE(prompts.at(0), QStringLiteral("作废收据|收据“000001”的作废原因（必填，一行）："));
        // Only the blank reason gives an error; the cancelled prompt says nothing.
        QCOMPARE(f.env.dialogs.texts(Dialogs::Kind::Error), QStringList{QStringLiteral("请填写作废原因。")});
        QCOMPARE(f.count("select VoidReason from tb_ReceiptMain"), QStringLiteral("单位写错"));
        QCOMPARE(f.listText(0, ReceiptListModel::StatusColumn), QStringLiteral("作废"));
        // A voided receipt is drawn grey and marked 作废.
        QCOMPARE(f.list()->model()->index(0, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
        f.list()->setCurrentIndex(f.list()->model()->index(0, 1));
        f.action("mnEditReceipt")->trigger();
        QCOMPARE(f.env.dialogs.texts(Dialogs::Kind::Error).constLast(),
                 QStringLiteral("收据“000001”已作废，不能修改。"));
        QVERIFY(!f.get<QPushButton>("btnEdit")->isEnabled());
    }

    void deleteSelectedAndAllUnderAFilter()
    {
        Fixture f;
        // 'old' falls outside the current day; the three others are dated now.
        f.env.exec("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, TotalMoney) values "
                   "('old', '2001-01-01 08:00:00', 1), ('t1', datetime('now', 'localtime'), 2), "
                   "('t2', datetime('now', 'localtime'), 3), ('t3', datetime('now', 'localtime'), 4)");
        f.env.exec("insert into tb_ReceiptDetail (ReceiptNO, SubTotal) values ('old', 1), ('t1', 2), ('t2', "
                   "3), ('t3', 4)");
        auto* filter = f.get<QComboBox>("cbListFilter");
        filter->setFocus();
        // Down moves to 当天单据, which is also saved as filter index 1.
        QTest::keyClick(filter, Qt::Key_Down); // 当天单据, chosen with the keyboard
        QCOMPARE(filter->currentText(), QStringLiteral("当天单据"));
        QCOMPARE(ReadIniInteger("Main", "ReceiptListFilter", -1), 1);
        QCOMPARE(f.get<QGroupBox>("gbList")->title(), QStringLiteral("【收据列表】 总数: 3"));

        // The newest is selected after a refill; deleting asks nothing.
        f.action("mnDeleteReceipt")->trigger();
        QVERIFY(f.env.dialogs.confirmations.isEmpty());
        // The deleted receipt's detail lines go with it.
        QCOMPARE(f.get<QGroupBox>("gbList")->title(), QStringLiteral("【收据列表】 总数: 2"));
        QCOMPARE(f.count("select count(*) from tb_ReceiptDetail where ReceiptNO = 't3'"),
                 QStringLiteral("0"));

        f.env.dialogs.confirmAnswers.enqueue(false);
        f.action("mnDeleteAllReceipt")->trigger();
        QCOMPARE(f.env.dialogs.confirmations,
                 QStringList{QStringLiteral(
                     "将删除全部收据，删除后不能恢复！\r\r选【是】继续删除，选【否】取消操作")});
        QCOMPARE(f.env.dialogs.defaultNoQuestions, f.env.dialogs.confirmations); // Enter never deletes
        QCOMPARE(f.count("select count(*) from tb_ReceiptMain"), QStringLiteral("3"));
        f.env.dialogs.confirmAnswers.enqueue(true);
        // Deleting all removes only the receipts the filter lists; 'old' stays.
        f.action("mnDeleteAllReceipt")->trigger();
        QCOMPARE(f.env.scalar("select group_concat(ReceiptNO) from tb_ReceiptMain"), QStringLiteral("old"));
        QCOMPARE(f.env.scalar("select group_concat(ReceiptNO) from tb_ReceiptDetail"), QStringLiteral("old"));
        QCOMPARE(f.get<QGroupBox>("gbList")->title(), QStringLiteral("【收据列表】 总数: 0"));

        // Printing with nothing listed asks for a receipt instead.
        QCOMPARE(f.env.dialogs.printDialogs, 0);
        // With nothing listed, the print button and the preview menu each show the same tip.
        f.get<QPushButton>("btnPrintReceipt")->click();
        f.action("mnPreviewReceipt")->trigger();
        QCOMPARE(
            f.env.dialogs.texts(Dialogs::Kind::Tip),
            (QStringList{QStringLiteral("请先选择要打印的收据"), QStringLiteral("请先选择要打印的收据")}));
    }

    void printingTheSelectedReceipt()
    {
        // An ordinary user may print; both print dialogs are cancelled.
        Fixture f(kPowerOrdinary); // printing is open to everyone
        f.typeCell(1, C::ProductColumn, "Item");
        f.typeCell(1, C::QuantityColumn, "1");
        f.typeCell(1, C::PriceColumn, "5");
        f.get<QPushButton>("btnAdd")->click();
        f.env.dialogs.printAnswers.enqueue(false);
        f.get<QPushButton>("btnPrintReceipt")->click();
        f.env.dialogs.printAnswers.enqueue(false);
        f.action("mnPrintReceipt")->trigger();
        QCOMPARE(f.env.dialogs.printDialogs, 2);
        QVERIFY2(f.env.dialogs.texts(Dialogs::Kind::Error).isEmpty(),
                 qPrintable(f.env.dialogs.allTexts().join("//")));
    }

    void listSortsByHeadingNumbersAsNumbers()
    {
        Fixture f;
        f.env.exec("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, TotalMoney) values "
                   "('a', '2015-06-12 08:00:00', 100), ('b', '2015-06-12 09:00:00', 9), ('c', '2015-06-12 "
                   "10:00:00', 25.5)");
        // Refreshing the paying units leaves the list as it was.
        f.get<QToolButton>("imgRefreshPayUnit")->click(); // nothing to do with the list
        auto* filter = f.get<QComboBox>("cbListFilter");
        // Filter 0 lists all receipts, newest first, so c comes first.
        Q_EMIT filter->activated(0);
        QCOMPARE(f.listText(0, 1), QStringLiteral("c"));
        // Totals sort as numbers: 9 < 25.5 < 100, where sorting the text would put "100.00" first.
        f.list()->horizontalHeader()->setSortIndicator(3, Qt::AscendingOrder);
        QCOMPARE((QStringList{f.listText(0, 3), f.listText(1, 3), f.listText(2, 3)}),
                 (QStringList{"9.00", "25.50", "100.00"}));
        // The selected receipt is the one under the current row, whatever the order.
        f.list()->setCurrentIndex(f.list()->model()->index(0, 0));
        f.action("mnEditReceipt")->trigger();
        QCOMPARE(f.get<QLineEdit>("edtReceiptNO")->text(), QStringLiteral("b"));
        QCOMPARE(f.get<QDateEdit>("deReceiptDate")->date(), QDate(2015, 6, 12));
        QCOMPARE(f.get<QTimeEdit>("tpReceiptTime")->time(), QTime(9, 0));
    }

    /// A heading clicked before does not outlast a refill: the receipt just added is listed first
    /// and is the selected one, so the print button prints it.
    void everyRefillListsNewestFirst()
    {
        Fixture f;
        f.env.exec("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, TotalMoney) values "
                   "('a', '2015-06-12 08:00:00', 100), ('b', '2015-06-12 09:00:00', 9)");
        Q_EMIT f.get<QComboBox>("cbListFilter")->activated(0);
        f.list()->horizontalHeader()->setSortIndicator(3, Qt::AscendingOrder);
        QCOMPARE(f.listText(0, 1), QStringLiteral("b"));
        f.typeCell(1, C::ProductColumn, "Item");
        f.typeCell(1, C::QuantityColumn, "1");
        f.typeCell(1, C::PriceColumn, "50");
        f.get<QPushButton>("btnAdd")->click();
        QCOMPARE((QStringList{f.listText(0, 1), f.listText(1, 1), f.listText(2, 1)}),
                 (QStringList{"000001", "b", "a"}));
        // A refill resets the sort indicator to column 0 ascending, so the newest receipt stays
        // first.
        QCOMPARE(f.list()->horizontalHeader()->sortIndicatorSection(), 0);
        QCOMPARE(f.list()->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
        QCOMPARE(f.list()->currentIndex().row(), 0);
        // A heading clicked again still sorts.
        f.list()->horizontalHeader()->setSortIndicator(3, Qt::DescendingOrder);
        QCOMPARE(f.listText(0, 1), QStringLiteral("a"));
    }

    void clearingDiscardsAHalfTypedNumber_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("imgClean") << "imgClean";
        QTest::newRow("mnCleanSGInput") << "mnCleanSGInput";
        QTest::newRow("mnCleanSGAllInput") << "mnCleanSGAllInput";
        QTest::newRow("loading a receipt") << "load";
    }
    /// The number being typed is about to be emptied: clearing says nothing about it.
    void clearingDiscardsAHalfTypedNumber()
    {
        QFETCH(QString, how);
        Fixture f;
        f.env.exec("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, TotalMoney) values ('r1', "
                   "'2015-06-12 08:00:00', 7)");
        f.env.exec("insert into tb_ReceiptDetail (ReceiptNO, Product, Num, Price, SubTotal) values ('r1', "
                   "'笔', 1, 7, 7)");
        Q_EMIT f.get<QComboBox>("cbListFilter")->activated(0);
        f.typeCell(1, C::PriceColumn, "5");
        f.goTo(1, C::QuantityColumn);
        Fixture::type("-");
        QCOMPARE(f.lines()->cell(1, C::QuantityColumn), QStringLiteral("-")); // the editor is open
        if (how == QLatin1String("imgClean"))
            f.get<QToolButton>("imgClean")->click();
        else if (how == QLatin1String("load")) {
            f.env.dialogs.confirmAnswers.enqueue(true); // 是: the typed lines are dropped
            f.action("mnEditReceipt")->trigger();
        } else
            f.action(how.toLatin1().constData())->trigger();
        QVERIFY2(f.env.dialogs.shown.isEmpty(), qPrintable(f.env.dialogs.allTexts().join(" // ")));
        // Loading r1 brings quantity 1 and total 7.00; every other way of clearing empties the
        // line.
        QCOMPARE(f.lines()->cell(1, C::QuantityColumn),
                 how == QLatin1String("load") ? QStringLiteral("1") : QString());
        QCOMPARE(f.get<QLineEdit>("edtTotalMoney")->text(),
                 how == QLatin1String("load") ? QStringLiteral("7.00") : QStringLiteral("0.00"));
        // Leaving a half-typed number by any other way is still reported.
        f.typeCell(2, C::PriceColumn, "5");
        // Leaving "-" with Enter still reports it, once.
        f.typeCell(2, C::QuantityColumn, "-");
        QCOMPARE(f.env.dialogs.texts(Dialogs::Kind::Plain).size(), 1);
    }

    void numberField()
    {
        Fixture f;
        auto* number = f.get<QLineEdit>("edtReceiptNO");
        WriteIniString("Main", "ReceiptNOBeginNum", "000042");
        // A right click does not fetch a number.
        QTest::mouseClick(number, Qt::RightButton);
        QCOMPARE(number->text(), QStringLiteral("000001")); // only the left button fetches
        QTest::mouseClick(number, Qt::LeftButton);
        QCOMPARE(number->text(), QStringLiteral("000042"));
        WriteIniString("Main", "ReceiptNOPreCustom", "B");
        // The saved signal makes the field read the prefix again, giving B000042.
        Q_EMIT ReceiptNumberEvents::instance()->saved();
        QCOMPARE(number->text(), QStringLiteral("B000042"));
        QTest::mouseDClick(number, Qt::LeftButton);
        // A double-click opens the standalone numbering window, which is then closed.
        QVERIFY(TfrmReceiptNO::standaloneWindow());
        QVERIFY(TfrmReceiptNO::standaloneWindow()->isVisible());
        TfrmReceiptNO::standaloneWindow()->close();
    }

    void templateBox()
    {
        TestEnvironment* envSeen = nullptr;
        {
            Fixture f;
            envSeen = &f.env;
            auto* box = f.get<QComboBox>("cbTemplate");
            QVERIFY(box->count() > 1);
            QCOMPARE(box->currentIndex(), 0);
            // Choosing an entry stores its index at once.
            Q_EMIT box->activated(1);
            QCOMPARE(ReadIniInteger("Main", "ReceiptTemplateIndex", -1), 1);
        }
        Q_UNUSED(envSeen);
        TestEnvironment env;
        WriteIniInteger("Main", "ReceiptTemplateIndex", 2);
        TfrmPrint window;
        window.show();
        auto* box = window.findChild<QComboBox*>("cbTemplate");
        QCOMPARE(box->currentIndex(), 2);
        QCOMPARE(ReadIniInteger("Main", "ReceiptTemplateIndex", -1), 2);
        box->showPopup(); // reads the folder again and selects the first template
        box->hidePopup();
        QCOMPARE(box->currentIndex(), 0);
        // The popup's reselection of the first template is not written back; the ini keeps 2.
        QCOMPARE(ReadIniInteger("Main", "ReceiptTemplateIndex", -1), 2);
    }

    void unknownStoredFilterLeavesTheListEmpty()
    {
        TestEnvironment env;
        // 7 is not one of the four filters, so the box selects nothing.
        WriteIniInteger("Main", "ReceiptListFilter", 7);
        env.exec("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, TotalMoney) values ('a', '2015-06-12 "
                 "08:00:00', 1)");
        TfrmPrint window;
        window.show();
        QCOMPARE(window.findChild<QComboBox*>("cbListFilter")->currentIndex(), -1);
        QCOMPARE(window.list()->rowCount(), 0);
        // The list stays empty, and one message is shown.
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Plain).size(), 1);
    }

    void clearMenusAndPicture()
    {
        Fixture f;
        f.typeCell(1, C::ProductColumn, "Item");
        f.typeCell(1, C::QuantityColumn, "1");
        f.typeCell(1, C::PriceColumn, "5");
        f.typeCell(2, C::ProductColumn, "Item");
        f.typeCell(2, C::QuantityColumn, "2");
        f.typeCell(2, C::PriceColumn, "5");
        f.goTo(1, C::PriceColumn);
        f.action("mnCleanSGInput")->trigger();
        QCOMPARE(f.lines()->cell(1, C::PriceColumn), QString());
        QCOMPARE(f.get<QLineEdit>("edtTotalMoney")->text(), QStringLiteral("10.00"));
        // Clears every line's cells and brings the total to 0.00.
        f.action("mnCleanSGAllInput")->trigger();
        QCOMPARE(f.lines()->cell(2, C::PriceColumn), QString());
        QCOMPARE(f.get<QLineEdit>("edtTotalMoney")->text(), QStringLiteral("0.00"));
        f.typeCell(3, C::ProductColumn, "Item");
        f.typeCell(3, C::QuantityColumn, "1");
        f.typeCell(3, C::PriceColumn, "5");
        f.get<QComboBox>("cbRemarkMain")->setEditText("x");
        // The clear button also empties the header remark and the amount in words.
        f.get<QToolButton>("imgClean")->click();
        QCOMPARE(f.lines()->cell(3, C::AmountColumn), QString());
        QCOMPARE(f.get<QComboBox>("cbRemarkMain")->currentText(), QString());
        QCOMPARE(f.get<QLineEdit>("edtTotalMoneyBig")->text(), QStringLiteral("零元零角零分"));
    }

    void quotesAndChineseThroughTheWindow()
    {
        Fixture f;
        // Written directly to the model, so the quotes reach the cells without being typed.
        f.lines()->setCell(1, C::ProductColumn, "O'Neil 纸'");
        f.lines()->setCell(1, C::UnitColumn, "'箱");
        f.lines()->setCell(1, C::RemarkColumn, "it's");
        f.typeCell(1, C::QuantityColumn, "1");
        f.typeCell(1, C::PriceColumn, "5");
        f.get<QComboBox>("cbPayUnit")->setEditText("单位'甲");
        f.get<QComboBox>("cbRemarkMain")->setEditText("'; drop table tb_ReceiptMain; --");
        f.get<QPushButton>("btnAdd")->click();
        // Quotes and SQL-like text are stored exactly as they were written.
        QCOMPARE(f.env.scalar("select PayUnit || '|' || Remark from tb_ReceiptMain"),
                 QStringLiteral("单位'甲|'; drop table tb_ReceiptMain; --"));
        QCOMPARE(f.env.scalar("select Product || '|' || ProUnit || '|' || Remark from tb_ReceiptDetail"),
                 QStringLiteral("O'Neil 纸'|'箱|it's"));
        QCOMPARE(f.listText(0, 4), QStringLiteral("单位'甲"));
    }
};

RECEIPTS_GUI_TEST_MAIN(TestTfrmPrint)
#include "test_tfrmprint.moc"
