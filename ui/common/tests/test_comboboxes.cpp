/*
 * Tests BindComboBox1 and SetComboBoxItemIndex against the test environment. Binding replaces the
 * old entries, selects the first one and answers the row count. An empty table leaves no entries
 * and shows no dialog. A failing query is reported twice and answers zero. Setting an entry by
 * text matches letter case exactly, and an editable box keeps unmatched text.
 */
#include "tests/support/GuiTestMain.h"
#include "tests/support/TestEnvironment.h"
#include "ui/common/ComboHelpers.h"
#include "ui/common/ReceiptsApplication.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

class TestComboBoxes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bindFillsAndSelectsFirst()
    {
        TestEnvironment env;
        QComboBox box;
        box.addItem("old");
        // The test data's pay type table yields four rows, so the "old" entry added before the
        // bind must be gone.
        QCOMPARE(BindComboBox1(&box, Statement{" select * ", " from tb_PayType "}, "Name"), 4);
        QCOMPARE(box.count(), 4);
        QCOMPARE(box.currentIndex(), 0);
        QCOMPARE(box.currentText(), QStringLiteral("现金"));
    }

    void bindOnEmptyTableLeavesNoEntries()
    {
        TestEnvironment env;
        QComboBox box;
        box.addItem("old");
        QCOMPARE(BindComboBox1(&box, Statement{" select * ", " from tb_Payee "}, "Name"), 0);
        QCOMPARE(box.count(), 0);
        // A currentIndex of -1 shows that nothing is selected after binding an empty table.
        QCOMPARE(box.currentIndex(), -1);
        // An empty table is not an error, so no dialog is shown.
        QVERIFY(env.dialogs.shown.isEmpty());
    }

    void bindFailureReportsAndAnswersZero()
    {
        TestEnvironment env;
        QComboBox box;
        QCOMPARE(BindComboBox1(&box, Statement{" select * ", " from tb_Nothing "}, "Name"), 0);
        const QStringList reports = env.dialogs.texts(Dialogs::Kind::Plain);
        // There is one report from GetQuery and one from BindComboBox1, each starting with its
        // function name and a carriage return.
        QCOMPARE(reports.size(), 2);
        QVERIFY(reports.at(0).startsWith(QStringLiteral("函数名：GetQuery\r")));
        QVERIFY(reports.at(1).startsWith(QStringLiteral("函数名：BindComboBox1\r")));
    }

    void setItemIndex()
    {
        QComboBox box;
        box.setEditable(true);
        box.addItems({"Alpha", "beta"});
        SetComboBoxItemIndex(&box, "beta");
        QCOMPARE(box.currentIndex(), 1);
        // A miss on letter case clears the index, but the editable box keeps the text given.
        SetComboBoxItemIndex(&box, "ALPHA"); // letter case counts
        QCOMPARE(box.currentIndex(), -1);
        QCOMPARE(box.currentText(), QStringLiteral("ALPHA"));
        QComboBox empty;
        empty.setEditable(true);
        // On a box with no entries, the text still lands in the edit field.
        SetComboBoxItemIndex(&empty, "x");
        QCOMPARE(empty.currentIndex(), -1);
        QCOMPARE(empty.currentText(), QStringLiteral("x"));
    }
};

RECEIPTS_GUI_TEST_MAIN(TestComboBoxes)
#include "test_comboboxes.moc"
