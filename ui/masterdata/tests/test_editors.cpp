/*
 * Checks the seven master-data editors end to end. Each window is opened through the screen
 * registry, and each test runs in a fresh TestEnvironment whose database it seeds or queries
 * directly. Data-driven tests repeat one scenario per editor caption, covering the name lists from
 * NameListFamilies plus 产品管理, and compare button states, messages, grid columns and stored rows.
 * The other tests cover trimming, duplicate refusal, keyboard and mouse use of the grid, sorting,
 * a large list and the message countdown, with EditorDriver working the window as an operator
 * would.
 */
#include "core/masterdata/NameListFamily.h"
#include "tests/support/GuiTestMain.h"
#include "tests/support/TestEnvironment.h"
#include "ui/common/ReceiptsApplication.h"
#include "ui/common/ScreenRegistry.h"
#include "ui/masterdata/MasterDataScreens.h"
#include "ui/masterdata/TfrmNameList.h"
#include "ui/masterdata/TfrmProduct.h"
#include "ui/masterdata/tests/EditorDriver.h"

#include <QTimer>
#include <memory>

namespace {

const QString kProductCaption = QStringLiteral("产品管理");

// Returns tb_Product for the product editor. Any other caption must belong to a family, since the
// found family is used without a check.
QString tableOf(const QString& caption)
{
    if (caption == kProductCaption)
        return QStringLiteral("tb_Product");
    return FindNameListFamily(caption)->table;
}

/// An editor window as the navigation creates it, shown so that its grid is filled.
std::unique_ptr<QWidget> openEditor(const QString& caption)
{
    // Registers the screens once per process, on the first openEditor.
    static const bool registered = [] {
        RegisterMasterDataScreens();
        return true;
    }();
    Q_UNUSED(registered);
    // Creates the window through the same factory the navigation uses, looked up by caption.
    const ScreenRegistry::Factory create = ScreenRegistry::find(caption);
    if (!create)
        qFatal("no screen registered for the entry");
    std::unique_ptr<QWidget> window(create());
    window->resize(1200, 700);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        qFatal("window not exposed");
    return window;
}

void fillValidInputs(const EditorDriver& editor, const QString& name)
{
    editor.type("edtName", name);
    // Only the product editor has edtPrice. 9.5 gives it a valid price, so a product add or rename
    // gets past the price check.
    if (editor.window()->findChild<QLineEdit*>(QStringLiteral("edtPrice")))
        editor.type("edtPrice", QStringLiteral("9.5"));
}

QStringList editorCaptions()
{
    QStringList captions;
    for (const NameListFamily& family : NameListFamilies())
        captions.append(family.caption);
    // The product editor comes last, after the name lists in family order.
    captions.append(kProductCaption);
    return captions;
}

/// Every editor starts with two entries: 甲 (older) and 乙 (newer).
void seed(const TestEnvironment& env, const QString& caption)
{
    const QString table = tableOf(caption);
    // The table is emptied first, so entries a fresh environment holds do not count.
    env.exec("delete from " + table);
    if (caption == kProductCaption) {
        env.exec("insert into tb_Product (Code, Name, Unit, Price, Remark) values ('J', '甲', '个', 1, '')");
        env.exec(
            "insert into tb_Product (Code, Name, Unit, Price, Remark) values ('Y', '乙', '件', 2.5, '')");
    } else {
        env.exec("insert into " + table + " (Name) values ('甲')");
        env.exec("insert into " + table + " (Name) values ('乙')");
    }
}

int nameColumn(const QString& caption)
{
    // The product grid has 助记码 before the name, which pushes the name from column 2 to column 3.
    return caption == kProductCaption ? 3 : 2;
}

} // namespace

class TestEditors : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowsCarryTheirCaptionsHeadingsAndInitialState_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("headings");
        for (const QString& caption : editorCaptions()) {
            const QStringList headings =
                caption == kProductCaption
                    ? QStringList{"序号", "ID", "助记码", "产品名称", "单位", "单价", "备注"}
                    : QStringList{"序号", "ID", caption};
            QTest::newRow(qPrintable(caption)) << caption << headings;
        }
    }
    void windowsCarryTheirCaptionsHeadingsAndInitialState()
    {
        QFETCH(QString, caption);
        QFETCH(QStringList, headings);
        TestEnvironment env;
        seed(env, caption);
        const std::unique_ptr<QWidget> window = openEditor(caption);
        const EditorDriver editor(window.get());
        QCOMPARE(window->windowTitle(), caption);
        QStringList shown;
        for (int c = 0; c < editor.grid()->model()->columnCount(); ++c)
            shown.append(editor.grid()->model()->headerData(c, Qt::Horizontal).toString());
        QCOMPARE(shown, headings);
        // The ID sits in column 1 and is hidden; the widths compared below skip it.
        QVERIFY(editor.grid()->isColumnHidden(1));
        QList<int> widths;
        for (int c = 0; c < headings.size(); ++c)
            if (c != 1)
                widths.append(editor.grid()->columnWidth(c));
        const QList<int> expected =
            caption == kProductCaption ? QList<int>{60, 120, 400, 135, 135, 190} : QList<int>{60, 1020};
        QCOMPARE(widths, expected);
        QCOMPARE(editor.grid()->horizontalHeader()->height(), 22);
        QCOMPARE(editor.grid()->model()->index(0, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
                 Qt::AlignHCenter | Qt::AlignVCenter);
        // The newer entry 乙 is listed first, and 序号 numbers the rows as displayed, 1 and 2, not by
        // ID.
        QCOMPARE(editor.column(nameColumn(caption)), (QStringList{"乙", "甲"}));
        QCOMPARE(editor.column(0), (QStringList{"1", "2"}));
        QCOMPARE(editor.listCaption(), caption == kProductCaption
                                           ? QStringLiteral("产品列表 （产品总数: 2 ）")
                                           : QStringLiteral("记录总数: 2"));
        // A fresh window shows only the bare prefix 提示: with no message after it.
        QCOMPARE(editor.message(), QStringLiteral("提示:"));
        QStringList buttons;
        for (const char* name : {"btnClean", "btnDelete", "btnUpdate", "btnAdd"})
            buttons.append(editor.button(name)->text());
        QCOMPARE(buttons, (QStringList{"清空", "删除", "修改", "增加"}));
        // Left to right, the buttons read 清空, 删除, 修改, 增加.
        QVERIFY(editor.button("btnClean")->x() < editor.button("btnDelete")->x());
        QVERIFY(editor.button("btnDelete")->x() < editor.button("btnUpdate")->x());
        QVERIFY(editor.button("btnUpdate")->x() < editor.button("btnAdd")->x());
        // 增加 is the default button, so Enter in an input presses it.
        QVERIFY(editor.button("btnAdd")->isDefault());
        QCOMPARE(editor.edit("edtName")->accessibleName(), QStringLiteral("名称"));
    }

    // One table for the button states of all seven editors.
    void buttonStates_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<bool>("changeButtonsEnabled");
        QTest::addColumn<QString>("message");
        for (const QString& caption : editorCaptions()) {
            const NameListFamily* family = FindNameListFamily(caption);
            // Rename and delete leave the change buttons on only for families that say so. The
            // product editor has no family and always disables them.
            const bool staysEnabled = family && !family->disablesButtonsAfterChange;
            auto row = [&caption](const char* what) -> QTestData& {
                return QTest::addRow("%s: %s", qPrintable(caption), what);
            };
            // A fresh window starts with 修改 and 删除 disabled and no message.
            row("created") << caption << QStringList{} << false << "提示:";
            row("grid click") << caption << QStringList{"click"} << true << "提示:";
            row("rename") << caption << QStringList{"click", "update"} << staysEnabled << "提示: 修改成功！";
            row("delete") << caption << QStringList{"click", "delete"} << staysEnabled << "提示: 删除成功！";
            // An add leaves the buttons as the click set them, since neither editor's add changes
            // them.
            row("add") << caption << QStringList{"click", "add"} << true << "提示: 增加成功！";
            // ' 甲 ' trims to the seeded 甲, so the add is refused and the message shows the trimmed
            // name.
            row("add refused") << caption << QStringList{"click", "add existing"} << true
                               << "提示: 名称已存在: 甲";
            row("clean") << caption << QStringList{"click", "clean"} << true << "提示:";
            // 'vanish' deletes 甲 behind the window's back, so the stored ID matches no row. The
            // call then fails, is not done, and the buttons stay enabled.
            row("rename of a vanished entry")
                << caption << QStringList{"click", "vanish", "update"} << true << "提示: 修改失败！";
            row("delete of a vanished entry")
                << caption << QStringList{"click", "vanish", "delete"} << true << "提示: 删除失败！";
            // 清空 empties the inputs but keeps the buttons on, so the blank-name rename reaches the
            // name check.
            row("rename without a name")
                << caption << QStringList{"click", "clean", "update empty"} << true << "提示: 请填写名称！";
            // Before any click, a failed add leaves 修改 and 删除 disabled.
            row("add without a name, created")
                << caption << QStringList{"add empty"} << false << "提示: 请填写名称！";
        }
    }
    void buttonStates()
    {
        QFETCH(QString, caption);
        QFETCH(QStringList, events);
        QFETCH(bool, changeButtonsEnabled);
        QFETCH(QString, message);
        TestEnvironment env;
        seed(env, caption);
        const std::unique_ptr<QWidget> window = openEditor(caption);
        const EditorDriver editor(window.get());
        const int column = nameColumn(caption);
        for (const QString& event : events) {
            if (event == "click") {
                // rowOf finds 甲 by its text, wherever the grid shows it.
                editor.clickRow(editor.rowOf("甲", column));
            } else if (event == "update") {
                fillValidInputs(editor, "丙");
                editor.press("btnUpdate");
            } else if (event == "update empty") {
                fillValidInputs(editor, "   ");
                editor.press("btnUpdate");
            } else if (event == "delete") {
                editor.press("btnDelete");
            } else if (event == "add") {
                fillValidInputs(editor, "丁");
                editor.press("btnAdd");
            } else if (event == "add existing") {
                fillValidInputs(editor, " 甲 ");
                editor.press("btnAdd");
            } else if (event == "add empty") {
                fillValidInputs(editor, "   ");
                editor.press("btnAdd");
            } else if (event == "clean") {
                editor.press("btnClean");
            } else if (event == "vanish") {
                env.exec("delete from " + tableOf(caption) + " where Name = '甲'");
            }
        }
        QVERIFY(editor.enabled("btnAdd"));
        // 修改 and 删除 are expected to move together in every row of the table.
        QCOMPARE(editor.enabled("btnUpdate"), changeButtonsEnabled);
        QCOMPARE(editor.enabled("btnDelete"), changeButtonsEnabled);
        QCOMPARE(editor.message(), message);
        // No modal dialog may appear in any row; on failure the message joins the texts that were
        // shown.
        QVERIFY2(env.dialogs.shown.isEmpty(), qPrintable(env.dialogs.allTexts().join('|')));
    }

    void addTrimsBlanksAndShowsTheEntryFirst()
    {
        TestEnvironment env;
        const std::unique_ptr<QWidget> window = openEditor("产品单位");
        const EditorDriver editor(window.get());
        // Leading and trailing blanks, the tab included, are trimmed while the inner space stays.
        // The new entry becomes row 0, and with the four units a fresh environment holds there are
        // five rows.
        editor.type("edtName", "  \t箱 子  ");
        editor.press("btnAdd");
        QCOMPARE(editor.message(), QStringLiteral("提示: 增加成功！"));
        // The highest ID is the newest row, the one just added.
        QCOMPARE(env.scalar("select Name from tb_ProductUnit order by ID desc limit 1"),
                 QStringLiteral("箱 子"));
        QCOMPARE(editor.cell(0, 0), QStringLiteral("1"));
        QCOMPARE(editor.cell(0, 2), QStringLiteral("箱 子"));
        QCOMPARE(editor.column(0), (QStringList{"1", "2", "3", "4", "5"}));
        QCOMPARE(editor.listCaption(), QStringLiteral("记录总数: 5"));
        QCOMPARE(editor.edit("edtName")->text(), QString());
    }

    void addOfAnExistingNameInAnotherCaseIsRefused()
    {
        TestEnvironment env;
        env.exec("insert into tb_ProductUnit (Name) values ('kg')");
        const std::unique_ptr<QWidget> window = openEditor("产品单位");
        const EditorDriver editor(window.get());
        editor.type("edtName", " KG ");
        editor.press("btnAdd");
        QCOMPARE(editor.message(), QStringLiteral("提示: 名称已存在: KG"));
        // The duplicate check ignores case, so 'KG' matches 'kg'. The message shows the trimmed
        // text, while the box keeps ' KG ' as typed.
        QCOMPARE(editor.edit("edtName")->text(), QStringLiteral(" KG "));
        QCOMPARE(env.scalar("select count(*) from tb_ProductUnit"), QStringLiteral("5"));
        // Grid and table agree: the refused add wrote nothing.
        QCOMPARE(editor.rows(), 5);
    }

    void renameToAnExistingNameIsAccepted()
    {
        TestEnvironment env;
        const std::unique_ptr<QWidget> window = openEditor("产品单位");
        const EditorDriver editor(window.get());
        editor.clickRow(editor.rowOf("件", 2));
        QCOMPARE(editor.edit("edtName")->text(), QStringLiteral("件"));
        editor.type("edtName", "个");
        // Only adds refuse duplicates: renaming 件 to 个 leaves two rows named 个.
        editor.press("btnUpdate");
        QCOMPARE(editor.message(), QStringLiteral("提示: 修改成功！"));
        QCOMPARE(editor.column(2).count("个"), 2);
        QCOMPARE(editor.edit("edtName")->text(), QString());
    }

    void renameAfterCleanChangesTheEntryLastClicked()
    {
        TestEnvironment env;
        const std::unique_ptr<QWidget> window = openEditor("收款方式");
        const EditorDriver editor(window.get());
        editor.clickRow(editor.rowOf("微信", 2));
        editor.press("btnClean");
        QCOMPARE(editor.edit("edtName")->text(), QString());
        // 清空 kept the last click's ID and the enabled buttons.
        QVERIFY(editor.enabled("btnUpdate"));
        editor.grid()->setCurrentIndex(
            editor.grid()->model()->index(editor.rowOf("现金", 2), 0)); // highlight only
        editor.clickRow(editor.rowOf("微信", 2));
        editor.press("btnClean");
        editor.type("edtName", "WeChat");
        // The rename goes to 微信, the row last clicked, although 现金 was highlighted in between.
        editor.press("btnUpdate");
        QCOMPARE(editor.column(2), (QStringList{"支付宝", "WeChat", "转账", "现金"}));
    }

    void deletingTwiceInTheEditorsThatKeepTheirButtons_data()
    {
        QTest::addColumn<QString>("caption");
        // Only families that keep their buttons after a delete can press 删除 a second time.
        for (const NameListFamily& family : NameListFamilies())
            if (!family.disablesButtonsAfterChange)
                QTest::newRow(qPrintable(family.caption)) << family.caption;
    }
    void deletingTwiceInTheEditorsThatKeepTheirButtons()
    {
        QFETCH(QString, caption);
        TestEnvironment env;
        seed(env, caption);
        const std::unique_ptr<QWidget> window = openEditor(caption);
        const EditorDriver editor(window.get());
        editor.clickRow(editor.rowOf("乙", 2));
        editor.press("btnDelete");
        QCOMPARE(editor.message(), QStringLiteral("提示: 删除成功！"));
        QCOMPARE(editor.column(2), QStringList{"甲"});
        QVERIFY(editor.enabled("btnDelete"));
        // The second delete reuses 乙's ID, which is now gone, so it fails. The count stays at one,
        // and the failed rename that follows keeps 丙 in the box.
        editor.press("btnDelete");
        QCOMPARE(editor.message(), QStringLiteral("提示: 删除失败！"));
        QCOMPARE(env.scalar("select count(*) from " + tableOf(caption)), QStringLiteral("1"));
        editor.type("edtName", "丙");
        editor.press("btnUpdate");
        QCOMPARE(editor.message(), QStringLiteral("提示: 修改失败！"));
        QCOMPARE(editor.edit("edtName")->text(), QStringLiteral("丙"));
    }

    void awkwardNamesAreStoredAsTyped_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("quote") << QStringLiteral("It's");
        QTest::newRow("percent") << QStringLiteral("50%");
        // Text shaped like SQL must be stored exactly as typed.
        QTest::newRow("sql") << QStringLiteral("'); drop table tb_Remark; --");
        QTest::newRow("mixed") << QStringLiteral("现金 Cash_2");
        // A thousand characters must be stored and shown without being cut.
        QTest::newRow("very long") << QString(1000, QLatin1Char('W'));
    }
    void awkwardNamesAreStoredAsTyped()
    {
        QFETCH(QString, name);
        TestEnvironment env;
        const std::unique_ptr<QWidget> window = openEditor("备注");
        const EditorDriver editor(window.get());
        editor.type("edtName", name);
        editor.press("btnAdd");
        QCOMPARE(editor.message(), QStringLiteral("提示: 增加成功！"));
        QCOMPARE(editor.column(2), QStringList{name});
        // The upper-case form counts as the same name, so the second add is refused and the table
        // keeps one row.
        editor.type("edtName", name.toUpper());
        editor.press("btnAdd");
        QCOMPARE(editor.message(), QStringLiteral("提示: 名称已存在: ") + name.toUpper());
        QCOMPARE(env.scalar("select count(*) from tb_Remark"), QStringLiteral("1"));
        QVERIFY(env.dialogs.shown.isEmpty());
    }

    void enterPressesAdd()
    {
        TestEnvironment env;
        const std::unique_ptr<QWidget> window = openEditor("收款人");
        const EditorDriver editor(window.get());
        editor.type("edtName", "张三");
        // Return in the name box presses the default button 增加.
        QTest::keyClick(editor.edit("edtName"), Qt::Key_Return);
        QCOMPARE(editor.message(), QStringLiteral("提示: 增加成功！"));
        QCOMPARE(editor.column(2), QStringList{"张三"});
    }

    // With the keyboard alone: Enter on a button that has the focus presses that button, not 增加.
    void enterOnAFocusedButtonPressesThatButton_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("names");
        for (const QString& caption : {QStringLiteral("收款方式"), kProductCaption}) {
            QTest::addRow("%s: 删除", qPrintable(caption)) << caption << "btnDelete"
                                                           << "提示: 删除成功！" << QStringList{"乙"};
            QTest::addRow("%s: 修改", qPrintable(caption)) << caption << "btnUpdate"
                                                           << "提示: 修改成功！" << QStringList{"乙", "丙"};
            QTest::addRow("%s: 清空", qPrintable(caption)) << caption << "btnClean"
                                                           << "提示:" << QStringList{"乙", "甲"};
            QTest::addRow("%s: 增加", qPrintable(caption))
                << caption << "btnAdd"
                << "提示: 增加成功！" << QStringList{"丙", "乙", "甲"};
        }
    }
    void enterOnAFocusedButtonPressesThatButton()
    {
        QFETCH(QString, caption);
        QFETCH(QString, button);
        QFETCH(QString, message);
        QFETCH(QStringList, names);
        TestEnvironment env;
        seed(env, caption);
        const std::unique_ptr<QWidget> window = openEditor(caption);
        const EditorDriver editor(window.get());
        // The window must be active for setFocus and the key click to reach the button.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        editor.clickRow(editor.rowOf("甲", nameColumn(caption)));
        fillValidInputs(editor, "丙");
        QPushButton* target = editor.button(qPrintable(button));
        // TabFocusReason focuses the button as Tab would, so the button itself takes the Return
        // rather than the default button.
        target->setFocus(Qt::TabFocusReason);
        QTest::keyClick(target, Qt::Key_Return);
        QCOMPARE(editor.message(), message);
        // Starting from the seeded 甲 and 乙 with 甲 clicked: 删除 leaves 乙; 修改 renames 甲 to 丙, which
        // keeps the older place after 乙; 清空 keeps both; 增加 puts the new 丙 first.
        QCOMPARE(editor.column(nameColumn(caption)), names);
        QCOMPARE(editor.edit("edtName")->text(), QString()); // every one of the four empties the inputs
    }

    // A click on a heading is a click on the grid: the highlighted entry is taken.
    void headingClickTakesTheHighlightedEntry()
    {
        TestEnvironment env;
        seed(env, "交款单位");
        const std::unique_ptr<QWidget> window = openEditor("交款单位");
        const EditorDriver editor(window.get());
        editor.clickHeading(2); // nothing highlighted yet: sorts, takes nothing
        QVERIFY(!editor.enabled("btnUpdate"));
        QCOMPARE(editor.edit("edtName")->text(), QString());
        editor.grid()->selectionModel()->setCurrentIndex(editor.grid()->model()->index(0, 0),
                                                         QItemSelectionModel::NoUpdate); // as focus sets it
        editor.clickHeading(2);
        // A current index without a selection, as focus leaves it, is not taken either.
        QVERIFY(!editor.enabled("btnUpdate"));
        editor.grid()->setCurrentIndex(
            editor.grid()->model()->index(editor.rowOf("甲", 2), 0)); // highlight only
        editor.type("edtName", "typed");
        // With 甲 highlighted, any heading click takes it: the typed text is replaced by 甲, and the
        // selected ID is 甲's ID in tb_PayUnit.
        editor.clickHeading(0);
        QVERIFY(editor.enabled("btnUpdate"));
        QVERIFY(editor.enabled("btnDelete"));
        QCOMPARE(editor.edit("edtName")->text(), QStringLiteral("甲"));
        QCOMPARE(qobject_cast<TfrmNameList*>(window.get())->selectedID(),
                 env.scalar("select ID from tb_PayUnit where Name = '甲'"));
    }

    void clickOnAGridWithoutEntriesTakesNoId()
    {
        TestEnvironment env;
        const std::unique_ptr<QWidget> window = openEditor("会计");
        const EditorDriver editor(window.get());
        QCOMPARE(editor.rows(), 0);
        QCOMPARE(editor.listCaption(), QStringLiteral("记录总数: 0"));
        // Clicks on the empty viewport and on a heading must neither take an ID nor enable the
        // buttons.
        QTest::mouseClick(editor.grid()->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
        editor.clickHeading(2);
        QVERIFY(!editor.enabled("btnUpdate"));
        QVERIFY(!editor.enabled("btnDelete"));
        QCOMPARE(qobject_cast<TfrmNameList*>(window.get())->selectedID(), QString());
    }

    /// Walking through the rows with the arrows only moves the highlight (the name box keeps
    /// what it holds); Space takes the highlighted row; Tab and Ctrl+Tab leave the grid.
    void arrowKeysOnlyHighlightSpaceTakesTabLeaves()
    {
        TestEnvironment env;
        const std::unique_ptr<QWidget> window = openEditor("收款方式");
        const EditorDriver editor(window.get());
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        editor.grid()->setFocus(Qt::TabFocusReason);
        QVERIFY(!editor.enabled("btnUpdate"));
        QCOMPARE(editor.edit("edtName")->text(), QString());
        editor.clickRow(0);
        QCOMPARE(editor.edit("edtName")->text(), QStringLiteral("支付宝"));
        QTest::keyClick(editor.grid(), Qt::Key_Down);
        QTest::keyClick(editor.grid(), Qt::Key_Down);
        QCOMPARE(editor.edit("edtName")->text(), QStringLiteral("支付宝"));
        QCOMPARE(qobject_cast<TfrmNameList*>(window.get())->selectedID(),
                 env.scalar("select ID from tb_PayType where Name = '支付宝'"));
        QTest::keyClick(editor.grid(), Qt::Key_Up);
        // Down, Down, Up leaves row 1, 微信, which Space takes.
        QTest::keyClick(editor.grid(), Qt::Key_Space);
        QCOMPARE(editor.edit("edtName")->text(), QStringLiteral("微信"));
        QCOMPARE(qobject_cast<TfrmNameList*>(window.get())->selectedID(),
                 env.scalar("select ID from tb_PayType where Name = '微信'"));

        for (const Qt::KeyboardModifiers modifiers :
             {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
            editor.grid()->setFocus(Qt::TabFocusReason);
            // Both plain Tab and Ctrl+Tab must move the focus out of the grid to another control
            // of the same window.
            QTest::keyClick(editor.grid(), Qt::Key_Tab, modifiers);
            QVERIFY(QApplication::focusWidget() != editor.grid());
            QVERIFY(window->isAncestorOf(QApplication::focusWidget()));
        }
    }

    void spaceTakesTheRowTheGridHighlightsOnFocus()
    {
        TestEnvironment env;
        const std::unique_ptr<QWidget> window = openEditor("收款方式");
        const EditorDriver editor(window.get());
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        editor.grid()->setFocus(Qt::TabFocusReason);
        // Tab focus alone makes row 0 current without taking it.
        QCOMPARE(editor.grid()->currentIndex().row(), 0);
        QVERIFY(!editor.enabled("btnUpdate"));
        QTest::keyClick(editor.grid(), Qt::Key_Space);
        QVERIFY(editor.enabled("btnUpdate"));
        QCOMPARE(editor.edit("edtName")->text(), QStringLiteral("支付宝"));
        QCOMPARE(qobject_cast<TfrmNameList*>(window.get())->selectedID(),
                 env.scalar("select ID from tb_PayType where Name = '支付宝'"));
    }

    void highlightedRowSurvivesHidingAndShowing()
    {
        TestEnvironment env;
        const std::unique_ptr<QWidget> window = openEditor("收款方式");
        const EditorDriver editor(window.get());
        editor.clickRow(2);
        window->hide();
        window->show();
        QCOMPARE(editor.grid()->currentIndex().row(), 2);
    }

    void refreshKeepsTheHighlightedPosition()
    {
        TestEnvironment env;
        const std::unique_ptr<QWidget> window = openEditor("收款方式");
        const EditorDriver editor(window.get());
        editor.clickRow(3);
        editor.press("btnDelete");
        QCOMPARE(editor.grid()->currentIndex().row(), 2); // the last entry row of the shorter list
        editor.clickRow(1);
        editor.type("edtName", "刷卡");
        editor.press("btnAdd");
        // The new 刷卡 takes row 0, yet the current row stays at position 1 rather than following
        // the entry that stood there.
        QCOMPARE(editor.grid()->currentIndex().row(), 1);
        QCOMPARE(editor.cell(0, 2), QStringLiteral("刷卡"));
    }

    void headingClickSortsNumbersAsNumbers()
    {
        TestEnvironment env;
        // Twelve payees, from 收款人1 (the oldest) to 收款人12 (the newest).
        for (int i = 1; i <= 12; ++i)
            env.exec(QStringLiteral("insert into tb_Payee (Name) values ('收款人%1')").arg(i));
        const std::unique_ptr<QWidget> window = openEditor("收款人");
        const EditorDriver editor(window.get());
        editor.clickHeading(0);
        QCOMPARE(editor.column(0).mid(0, 3), (QStringList{"1", "2", "3"}));
        // The numeric sort puts 10 at row 9; a text sort would put it right after 1.
        QCOMPARE(editor.cell(9, 0), QStringLiteral("10"));
        editor.clickHeading(0);
        QCOMPARE(editor.column(0).mid(0, 3), (QStringList{"12", "11", "10"}));
        editor.clickRow(0); // the oldest entry now stands first
        QCOMPARE(editor.edit("edtName")->text(), QStringLiteral("收款人1"));
        // Sorted descending, row 0 shows 序号 12, the oldest entry. The ID taken is 收款人1's, read
        // from the row and not from its position.
        QCOMPARE(qobject_cast<TfrmNameList*>(window.get())->selectedID(),
                 env.scalar("select ID from tb_Payee where Name = '收款人1'"));
    }

    void tenThousandEntriesFillAtOnce()
    {
        TestEnvironment env;
        // A recursive CTE inserts 10000 names, 交款单位1 to 交款单位10000.
        env.exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 10000) "
                 "insert into tb_PayUnit (Name) select '交款单位' || i from n");
        const std::unique_ptr<QWidget> window = openEditor("交款单位");
        const EditorDriver editor(window.get());
        // All 10000 rows are in the model right after the window opens.
        QCOMPARE(editor.rows(), 10000);
        QCOMPARE(editor.listCaption(), QStringLiteral("记录总数: 10000"));
    }

    // A button's message stays for five ticks of the one-second timer: four to five seconds.
    void messageCountdown_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        QTest::newRow("list add") << "产品单位"
                                  << "btnAdd"
                                  << "提示: 增加成功！";
        QTest::newRow("list rename") << "收款方式"
                                     << "btnUpdate"
                                     << "提示: 修改成功！";
        QTest::newRow("list delete") << "会计"
                                     << "btnDelete"
                                     << "提示: 删除成功！";
        QTest::newRow("product add") << "产品管理"
                                     << "btnAdd"
                                     << "提示: 增加成功！";
        QTest::newRow("product rename") << "产品管理"
                                        << "btnUpdate"
                                        << "提示: 修改成功！";
    }
    void messageCountdown()
    {
        QFETCH(QString, caption);
        QFETCH(QString, button);
        QFETCH(QString, message);
        TestEnvironment env;
        seed(env, caption);
        const std::unique_ptr<QWidget> window = openEditor(caption);
        const EditorDriver editor(window.get());
        // The auto-hide timer is found by its object name and must already be ticking once a
        // second.
        auto* timer = window->findChild<QTimer*>(QStringLiteral("tmrAutoHideMsg"));
        QVERIFY(timer && timer->isActive());
        QCOMPARE(timer->interval(), 1000);
        timer->stop(); // the test gives the ticks itself
        AutoHideMessageLine* line = editor.messageLine();
        line->tick();
        line->tick();
        // Two ticks from the start value leave 3, so the countdown starts at 5.
        QCOMPARE(line->countdown(), 3);

        editor.clickRow(0);
        fillValidInputs(editor, "丙");
        editor.press(qPrintable(button));
        QCOMPARE(editor.message(), message);
        // A button press restarts the countdown at 5.
        QCOMPARE(line->countdown(), 5);
        for (int second = 1; second <= 4; ++second) {
            line->tick();
            if (second == 2) {
                // 清空 and a row click in between neither restart nor clear the message: four ticks
                // still leave 1.
                editor.press("btnClean");
                editor.clickRow(0);
            }
            QCOMPARE(editor.message(), message);
        }
        QCOMPARE(line->countdown(), 1);
        line->tick();
        // The fifth tick restores the bare 提示: and resets the countdown to 5.
        QCOMPARE(editor.message(), QStringLiteral("提示:"));
        QCOMPARE(line->countdown(), 5);
    }

    void productAccessibleNamesAndTabOrder()
    {
        TestEnvironment env;
        const std::unique_ptr<QWidget> window = openEditor(kProductCaption);
        const EditorDriver editor(window.get());
        // Each input's accessible name is its label's text without the colon.
        QCOMPARE(editor.edit("edtPrice")->accessibleName(), QStringLiteral("单价"));
        QCOMPARE(editor.edit("edtCode")->accessibleName(), QStringLiteral("助记码"));
        QCOMPARE(editor.combo("cbUnit")->accessibleName(), QStringLiteral("单位"));
        QCOMPARE(editor.combo("cbRemark")->accessibleName(), QStringLiteral("备注"));
        QCOMPARE(window->findChild<QWidget*>("imgRefreshProUnit")->toolTip(), QStringLiteral("刷新单位列表"));
        QCOMPARE(window->findChild<QWidget*>("imgRefreshRemark")->toolTip(), QStringLiteral("刷新备注列表"));
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        editor.edit("edtName")->setFocus();
        QStringList order;
        // Ten Tab steps from the name box cover each stop of the chain once.
        for (int i = 0; i < 10; ++i) {
            QWidget* focused = QApplication::focusWidget();
            QVERIFY(focused);
            // The focus inside an editable combo rests on its edit part, so the combo's own name
            // is recorded.
            if (qobject_cast<QComboBox*>(focused->parentWidget()))
                focused = focused->parentWidget(); // the edit part of a drop-down box
            order.append(focused->objectName());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        // 修改 and 删除 are disabled until a row is clicked, so Tab passes over them; the grid follows,
        // then the list's 导入… and 导出….
        const QStringList expected{"edtName", "edtPrice", "edtCode", "cbUnit",        "cbRemark",
                                   "btnAdd",  "btnClean", "sgList",  "btnImportFile", "btnExportFile"};
        // The refresh pictures never appear in the order, since their focus policy is NoFocus.
        QCOMPARE(order, expected);
    }
};

RECEIPTS_GUI_TEST_MAIN(TestEditors)
#include "test_editors.moc"
