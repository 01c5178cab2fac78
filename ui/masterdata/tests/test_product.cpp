/*
 * GUI tests for the product editor window, driven the way a user would drive it: keys sent to the
 * price box, typing, button presses, row clicks and Enter. Each test builds a fresh
 * TestEnvironment and then a ProductWindow, which shows a TfrmProduct and wraps it in an
 * EditorDriver. Checks read back the message line, the grid, the focused widget and rows of
 * tb_Product through the environment. Because env is declared before the window in every test, the
 * window is destroyed first. Data-driven slots pair a name_data function, which supplies the rows,
 * with the slot of the same name.
 */
#include "tests/support/GuiTestMain.h"
#include "tests/support/TestEnvironment.h"
#include "ui/common/ReceiptsApplication.h"
#include "ui/masterdata/TfrmProduct.h"
#include "ui/masterdata/tests/EditorDriver.h"

#include <QApplication>
#include <QKeyEvent>
#include <QToolButton>
#include <memory>

namespace {

/// The product window, shown so that it fills its boxes and its grid.
struct ProductWindow
{
    // The window is declared before the editor, so it is built first and the editor receives a
    // live pointer. Reordering the two members would hand the editor a null pointer.
    ProductWindow() : window(new TfrmProduct), editor(window.get())
    {
        window->resize(1200, 700);
        window->show();
        // The boxes and grid are filled only once the window is shown, so the wait must succeed
        // before any test touches them. A timeout aborts the whole run rather than letting checks
        // read empty widgets.
        if (!QTest::qWaitForWindowExposed(window.get()))
            qFatal("window not exposed");
    }
    // A call without a code still types an empty code, so any earlier code text is overwritten.
    void fill(const QString& name, const QString& price, const QString& code = QString()) const
    {
        editor.type("edtName", name);
        editor.type("edtPrice", price);
        editor.type("edtCode", code);
    }
    // Joins Code, Name, Unit, Price and Remark with '|', so a stored empty code shows as a leading
    // '|'. Reads through env, so the test must set w.env first. The name is pasted into the SQL
    // literal, and callers pass only names without quotes.
    QString stored(const QString& name) const
    {
        return env->scalar("select Code || '|' || Name || '|' || Unit || '|' || Price || '|' || Remark "
                           "from tb_Product where Name = '" +
                           name + "'");
    }

    std::unique_ptr<TfrmProduct> window;
    EditorDriver editor;
    // Stays null unless a test sets it. Only stored() reads it.
    const TestEnvironment* env = nullptr;
};

} // namespace

// Slots under private Q_SLOTS run as test functions, each in its own fresh window and database
// environment.
class TestProduct : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the box text before typing, the characters sent one key at a time, and the
    // expected text. For example, "1.2.3" typed into an empty box keeps the first point, refuses
    // the second and still accepts the 3, giving "1.23".
    void priceKeyFilter_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        QTest::newRow("digits and one point") << ""
                                              << "12.5"
                                              << "12.5";
        QTest::newRow("second point refused") << ""
                                              << "1.2.3"
                                              << "1.23";
        QTest::newRow("leading minus") << ""
                                       << "-3"
                                       << "-3";
        // A minus is accepted only into an empty box, so "12" followed by "-" stays "12".
        QTest::newRow("minus into a non-empty box") << "12"
                                                    << "-"
                                                    << "12";
        QTest::newRow("minus after minus") << ""
                                           << "--1"
                                           << "-1";
        QTest::newRow("letters and comma") << ""
                                           << "1a,b2"
                                           << "12";
        QTest::newRow("blank") << ""
                               << "1 2"
                               << "12";
        // Full-width characters are expected to be converted to their ASCII forms, so five keys
        // produce the five characters "-12.5".
        QTest::newRow("full-width digits, point and minus") << ""
                                                            << "－１２．５"
                                                            << "-12.5";
    }
    void priceKeyFilter()
    {
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(QString, after);
        TestEnvironment env;
        ProductWindow w;
        QLineEdit* price = w.editor.edit("edtPrice");
        price->setText(before);
        // Qt's letter key codes equal the uppercase character codes, so toUpper().unicode() gives
        // the matching key for letters. Other characters, including full-width ones, use their own
        // code point as the key.
        for (const QChar c : typed) { // the text each key types, full-width characters included
            QKeyEvent press(QEvent::KeyPress, Qt::Key(c.toUpper().unicode()), Qt::NoModifier, QString(c));
            QApplication::sendEvent(price, &press);
        }
        QCOMPARE(price->text(), after);
        // Every refused character is said on the message line, never dropped silently.
        const bool refused = after.size() - before.size() < typed.size();
        QCOMPARE(w.editor.message().contains(QStringLiteral("单价只能填写数字")), refused);
    }

    // The filter judges the box's whole text, not the caret position or the selection. Replacing a
    // selected "12." with "-" would leave "-", yet the minus is still refused because the text is
    // not empty.
    void priceKeyFilterLooksAtTheWholeText()
    {
        TestEnvironment env;
        ProductWindow w;
        QLineEdit* price = w.editor.edit("edtPrice");
        QTest::keyClicks(price, "12.5");
        price->setCursorPosition(0);
        QTest::keyClick(price, '-'); // the caret stands first, but the box is not empty
        QTest::keyClick(price, '.');
        QCOMPARE(price->text(), QStringLiteral("12.5"));
        price->end(false);
        // Backspace must still work after refusals, removing the 5.
        QTest::keyClick(price, Qt::Key_Backspace);
        QCOMPARE(price->text(), QStringLiteral("12."));
        price->selectAll();
        QTest::keyClick(price, '-'); // a selection does not count: the text is not empty
        QCOMPARE(price->text(), QStringLiteral("12."));
    }

    // Delete is an editing key, not a typed character, even where the platform gives it the text DEL.
    void deleteKeyRemovesTheNextCharacter()
    {
        TestEnvironment env;
        ProductWindow w;
        QLineEdit* price = w.editor.edit("edtPrice");
        price->setText("-12.5");
        price->setCursorPosition(0);
        // The DEL character is sent as the event text. With the caret at the start, the key must
        // remove "-" rather than be refused as a non-digit.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f"));
        QApplication::sendEvent(price, &press);
        QCOMPARE(price->text(), QStringLiteral("12.5"));
        // The plain Delete key removes the next character, "1".
        QTest::keyClick(price, Qt::Key_Delete);
        QCOMPARE(price->text(), QStringLiteral("2.5"));
    }

    // When both fields are wrong, only the name message appears, so the name is checked before the
    // price. Whitespace alone counts as missing.
    void checkInputTestsNameFirstThenPrice_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focused");
        QTest::newRow("both missing") << ""
                                      << ""
                                      << "提示: 请填写名称！"
                                      << "edtName";
        QTest::newRow("blank name") << "   "
                                    << "5"
                                    << "提示: 请填写名称！"
                                    << "edtName";
        QTest::newRow("price missing") << "纸"
                                       << ""
                                       << "提示: 请填写单价！"
                                       << "edtPrice";
        QTest::newRow("blank price") << "纸"
                                     << "  "
                                     << "提示: 请填写单价！"
                                     << "edtPrice";
    }
    void checkInputTestsNameFirstThenPrice()
    {
        QFETCH(QString, name);
        QFETCH(QString, price);
        QFETCH(QString, message);
        QFETCH(QString, focused);
        TestEnvironment env;
        ProductWindow w;
        // QApplication::focusWidget() returns focus only within the active window. Without the
        // activation and wait, it can be null, and the check would dereference it.
        w.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        w.fill(name, price);
        w.editor.press("btnAdd");
        QCOMPARE(w.editor.message(), message);
        QCOMPARE(QApplication::focusWidget()->objectName(), focused);
        // A refused add writes nothing.
        QCOMPARE(env.scalar("select count(*) from tb_Product"), QStringLiteral("0"));
    }

    // Name, price, code and remark are expected trimmed, while the unit keeps its trailing space
    // ("箱 "). The stored row is therefore "DY|A4 打印纸|箱 |12.5|80克". Grid column 3 holds the name
    // and column 5 the price.
    void addStoresTrimmedInputsButTheUnitAsTyped()
    {
        TestEnvironment env;
        ProductWindow w;
        w.env = &env;
        QCOMPARE(w.editor.combo("cbUnit")->currentText(), QStringLiteral("个"));
        w.fill("  A4 打印纸 ", " 12.5 ", " DY ");
        w.editor.combo("cbUnit")->setEditText("箱 ");
        w.editor.combo("cbRemark")->setEditText("  80克 ");
        w.editor.press("btnAdd");
        QCOMPARE(w.editor.message(), QStringLiteral("提示: 增加成功！"));
        QCOMPARE(w.stored("A4 打印纸"), QStringLiteral("DY|A4 打印纸|箱 |12.5|80克"));
        QCOMPARE(w.editor.cell(0, 3), QStringLiteral("A4 打印纸"));
        QCOMPARE(w.editor.cell(0, 5), QStringLiteral("12.5"));
        QCOMPARE(w.editor.listCaption(), QStringLiteral("产品列表 （产品总数: 1 ）"));
        // A successful add clears the three line edits but leaves the unit box unchanged.
        for (const char* cleared : {"edtName", "edtPrice", "edtCode"})
            QCOMPARE(w.editor.edit(cleared)->text(), QString());
        QCOMPARE(w.editor.combo("cbUnit")->currentText(), QStringLiteral("箱 "));
    }

    // Names with a quote, a percent sign, SQL text or 2000 characters must all be stored verbatim.
    // Prices that are not numbers are refused with a message quoting them. No row expects a dialog
    // box, so every outcome goes to the message line.
    void awkwardInputsAreStoredOrRefusedSafely_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("errorBoxes");
        QTest::newRow("quote") << "O'Neil 咖啡"
                               << "3"
                               << "提示: 增加成功！" << 0;
        QTest::newRow("percent") << "100%棉"
                                 << "3"
                                 << "提示: 增加成功！" << 0;
        QTest::newRow("sql") << "x'); delete from tb_Product; --"
                             << "3"
                             << "提示: 增加成功！" << 0;
        QTest::newRow("very long") << QString(2000, QChar(0x7EB8)) << "3"
                                   << "提示: 增加成功！" << 0;
        QTest::newRow("negative price") << "折扣"
                                        << "-5"
                                        << "提示: 增加成功！" << 0;
        QTest::newRow("lone minus") << "纸"
                                    << "-"
                                    << "提示: 单价“-”不是数字，请只填写数字，如 12.50！" << 0;
        QTest::newRow("lone point") << "纸"
                                    << "."
                                    << "提示: 单价“.”不是数字，请只填写数字，如 12.50！" << 0;
        QTest::newRow("pasted letters") << "纸"
                                        << "12abc"
                                        << "提示: 单价“12abc”不是数字，请只填写数字，如 12.50！" << 0;
        QTest::newRow("pasted full-width") << "纸"
                                           << "１２．５"
                                           << "提示: 增加成功！" << 0;
    }
    void awkwardInputsAreStoredOrRefusedSafely()
    {
        QFETCH(QString, name);
        QFETCH(QString, price);
        QFETCH(QString, message);
        QFETCH(int, errorBoxes);
        TestEnvironment env;
        ProductWindow w;
        w.fill(name, price);
        w.editor.press("btnAdd");
        QCOMPARE(w.editor.message(), message);
        QCOMPARE(env.dialogs.shown.size(), errorBoxes);
        // Success is inferred from the message text, which decides whether one row or none is
        // expected.
        const bool stored = message == QStringLiteral("提示: 增加成功！");
        QCOMPARE(env.scalar("select count(*) from tb_Product"),
                 stored ? QStringLiteral("1") : QStringLiteral("0"));
        if (stored) {
            QCOMPARE(env.scalar("select Name from tb_Product"), name);
            // Only the pasted full-width row matches here. Its price must be stored converted, as
            // 12.5.
            if (price.startsWith(QChar(0xFF11)))
                QCOMPARE(env.scalar("select Price from tb_Product"), QStringLiteral("12.5"));
            QCOMPARE(w.editor.cell(0, 3), name);
        } else { // the inputs stay for correction
            // A refused add keeps both inputs unchanged so the user can correct them.
            QCOMPARE(w.editor.edit("edtName")->text(), name);
            QCOMPARE(w.editor.edit("edtPrice")->text(), price);
        }
    }

    void enterInAnyInputPressesAdd_data()
    {
        QTest::addColumn<QString>("input");
        // One row per input. The row name is the widget's object name.
        for (const char* input : {"edtName", "edtPrice", "edtCode", "cbUnit", "cbRemark"})
            QTest::newRow(input) << input;
    }
    void enterInAnyInputPressesAdd()
    {
        QFETCH(QString, input);
        TestEnvironment env;
        ProductWindow w;
        w.fill("纸", "1");
        QWidget* target = w.window->findChild<QWidget*>(input);
        // Keys reach an editable combo box through its line edit, so Return is sent there.
        if (auto* box = qobject_cast<QComboBox*>(target))
            target = box->lineEdit();
        QTest::keyClick(target, Qt::Key_Return);
        QCOMPARE(w.editor.message(), QStringLiteral("提示: 增加成功！"));
        QCOMPARE(env.scalar("select count(*) from tb_Product"), QStringLiteral("1"));
    }

    // Adding compares names trimmed and case-insensitively, so " PEN " clashes with "Pen", and the
    // message shows the trimmed "PEN". Renaming "Ink" to the existing "Pen" is accepted, leaving
    // two "Pen" rows.
    void nameInAnotherCaseIsRefusedOnAddButAcceptedOnRename()
    {
        TestEnvironment env;
        env.exec("insert into tb_Product (Code, Name, Unit, Price, Remark) values ('', 'Pen', '支', 2, '')");
        env.exec("insert into tb_Product (Code, Name, Unit, Price, Remark) values ('', 'Ink', '瓶', 9, '')");
        ProductWindow w;
        w.fill(" PEN ", "3");
        w.editor.press("btnAdd");
        QCOMPARE(w.editor.message(), QStringLiteral("提示: 名称已存在: PEN"));
        QCOMPARE(env.scalar("select count(*) from tb_Product"), QStringLiteral("2"));
        // rowOf finds the grid row whose column 3 holds the given name.
        w.editor.clickRow(w.editor.rowOf("Ink", 3));
        w.editor.type("edtName", "Pen");
        w.editor.press("btnUpdate");
        QCOMPARE(w.editor.message(), QStringLiteral("提示: 修改成功！"));
        QCOMPARE(w.editor.column(3), (QStringList{"Pen", "Pen"}));
    }

    // Clicking a row loads all five inputs and remembers the row's ID. A unit missing from the
    // box's entries leaves its index at -1 with the text still shown. Clean clears only name, code
    // and price, so the next add reuses the loaded unit and remark.
    void rowClickLoadsInputsAndCleanKeepsUnitAndRemark()
    {
        TestEnvironment env;
        env.exec("insert into tb_Remark (Name) values ('含税')");
        env.exec("insert into tb_Product (Code, Name, Unit, Price, Remark) values ('DY', '打印纸', '件', "
                 "12.5, '含税')");
        env.exec("insert into tb_Product (Code, Name, Unit, Price, Remark) values ('', '定制', '批', 3, "
                 "'手写备注')");
        ProductWindow w;
        w.env = &env;
        w.editor.clickRow(w.editor.rowOf("打印纸", 3));
        QCOMPARE(w.editor.edit("edtCode")->text(), QStringLiteral("DY"));
        QCOMPARE(w.editor.edit("edtName")->text(), QStringLiteral("打印纸"));
        QCOMPARE(w.editor.edit("edtPrice")->text(), QStringLiteral("12.5"));
        QCOMPARE(w.editor.combo("cbUnit")->currentIndex(), w.editor.combo("cbUnit")->findText("件"));
        QCOMPARE(w.editor.combo("cbRemark")->currentText(), QStringLiteral("含税"));
        // The remembered ID is what Update and Delete act on.
        QCOMPARE(w.window->selectedID(), env.scalar("select ID from tb_Product where Name = '打印纸'"));

        w.editor.clickRow(w.editor.rowOf("定制", 3)); // neither unit nor remark is an entry of its box
        QCOMPARE(w.editor.combo("cbUnit")->currentIndex(), -1);
        QCOMPARE(w.editor.combo("cbUnit")->currentText(), QStringLiteral("批"));
        QCOMPARE(w.editor.combo("cbRemark")->currentText(), QStringLiteral("手写备注"));

        w.editor.press("btnClean");
        QCOMPARE(w.editor.edit("edtName")->text(), QString());
        QCOMPARE(w.editor.edit("edtCode")->text(), QString());
        QCOMPARE(w.editor.edit("edtPrice")->text(), QString());
        QCOMPARE(w.editor.combo("cbUnit")->currentText(), QStringLiteral("批"));
        w.fill("定制二", "4");
        w.editor.press("btnAdd");
        // The typed price "4" is expected back from the Price column as "4.0".
        QCOMPARE(w.stored("定制二"), QStringLiteral("|定制二|批|4.0|手写备注"));
    }

    // Update and Delete act on the row last clicked. After a successful update, Update is disabled
    // until another row click. When that row has vanished from the table, both operations report
    // failure on the message line without a dialog.
    void renameAndDeleteFollowTheEntryLastClicked()
    {
        TestEnvironment env;
        env.exec("insert into tb_Product (Code, Name, Unit, Price, Remark) values ('A', '甲', '个', 1, '')");
        ProductWindow w;
        w.env = &env;
        w.editor.clickRow(0);
        w.editor.type("edtPrice", "1.25");
        w.editor.press("btnUpdate");
        QCOMPARE(w.editor.message(), QStringLiteral("提示: 修改成功！"));
        QCOMPARE(w.editor.cell(0, 5), QStringLiteral("1.25"));
        QVERIFY(!w.editor.enabled("btnUpdate"));
        // Re-selecting the row re-enables Update. The table is then emptied directly, so the
        // remembered ID no longer matches any row.
        w.editor.clickRow(0);
        env.exec("delete from tb_Product");
        w.editor.press("btnDelete");
        QCOMPARE(w.editor.message(), QStringLiteral("提示: 删除失败！"));
        // The grid still shows the deleted row because only success reloads it.
        QCOMPARE(w.editor.rows(), 1); // a failure does not refresh the list
        w.editor.type("edtName", "乙");
        w.editor.type("edtPrice", "2");
        w.editor.press("btnUpdate");
        QCOMPARE(w.editor.message(), QStringLiteral("提示: 修改失败！"));
        // A failed update keeps the typed name for another try.
        QCOMPARE(w.editor.edit("edtName")->text(), QStringLiteral("乙"));
        QVERIFY(env.dialogs.shown.isEmpty());
    }

    // Each refresh button reloads only its own box from the database. The unit box starts with 4
    // entries and the remark box with none, with index -1. After a reload, the unit box shows its
    // first remaining entry, "件", replacing the hand-typed text.
    void refreshPicturesReloadTheirBoxes()
    {
        TestEnvironment env;
        ProductWindow w;
        QComboBox* unit = w.editor.combo("cbUnit");
        QComboBox* remark = w.editor.combo("cbRemark");
        QCOMPARE(unit->count(), 4);
        QCOMPARE(remark->count(), 0);
        QCOMPARE(remark->currentIndex(), -1);
        unit->setEditText("自填");
        env.exec("delete from tb_ProductUnit where Name = '个'");
        env.exec("insert into tb_Remark (Name) values ('备注一')");
        QTest::mouseClick(w.window->findChild<QToolButton*>("imgRefreshProUnit"), Qt::LeftButton);
        QCOMPARE(unit->count(), 3);
        QCOMPARE(unit->currentText(), QStringLiteral("件"));
        // The unit refresh does not touch the remark box, so the new remark appears only after its
        // own button is clicked.
        QCOMPARE(remark->count(), 0);
        QTest::mouseClick(w.window->findChild<QToolButton*>("imgRefreshRemark"), Qt::LeftButton);
        QCOMPARE(remark->count(), 1);
        QCOMPARE(remark->currentText(), QStringLiteral("备注一"));
    }
};

// The macro from GuiTestMain.h supplies main for this test class. The moc include after it is
// required because the Q_OBJECT class is declared in this .cpp file.
RECEIPTS_GUI_TEST_MAIN(TestProduct)
#include "test_product.moc"
