/*
 * Tests how report template files are listed from a folder into name lists, combo boxes and grid
 * models, how the chosen template is remembered, and how the template window TfrmTemplate behaves.
 * touch writes a minimal report file, and fillAwkwardFolder builds a folder of tricky names and
 * returns the ones that must appear in listings. gridNames reads the grid's name column after
 * checking that the number column counts up from 1. The tests assume the TestEnvironment template
 * folder starts with eight templates.
 */
#include "core/settings/AppPaths.h"
#include "core/settings/IniHelper.h"
#include "tests/support/GuiTestMain.h"
#include "tests/support/ScriptedModalRunner.h"
#include "tests/support/TestEnvironment.h"
#include "ui/common/ReceiptsApplication.h"
#include "ui/common/ScreenRegistry.h"
#include "ui/receipts/PrintingScreens.h"
#include "ui/receipts/ReceiptPrinting.h"
#include "ui/receipts/SearchFileHelper.h"
#include "ui/receipts/TfrmTemplate.h"
#include "ui/report/ReportDesigner.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

namespace {

// Writes a minimal report so the file exists with valid content. On failure QVERIFY returns only
// from this helper, so the calling test is marked failed and keeps running.
void touch(const QString& path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<report/>");
}

/// A template folder holding the awkward names, and the files that must be listed from it.
QStringList fillAwkwardFolder(const QString& folder)
{
    // mkpath also creates missing parent folders and succeeds when the folder already exists.
    QDir().mkpath(folder);
    touch(folder + QStringLiteral("/收据.fr3"));
    // The upper-case and mixed-case extensions are missing from the expected names, so only a
    // lower-case ".fr3" ending is matched.
    touch(folder + QStringLiteral("/CAPS.FR3"));
    touch(folder + QStringLiteral("/Mixed.Fr3"));
    // Excluded because the name does not end in the extension; a ".fr3" inside the name is not
    // enough.
    touch(folder + QStringLiteral("/收据.fr3.bak"));
    // Listed as "a.fr3": only the final extension is stripped.
    touch(folder + QStringLiteral("/a.fr3.fr3"));
    // A hidden file is listed like any other, as ".hidden".
    touch(folder + QStringLiteral("/.hidden.fr3"));
    touch(folder + QStringLiteral("/notes.txt"));
    // A folder named like a template must never be listed, not even when extensions are kept.
    QDir(folder).mkdir(QStringLiteral("x.fr3"));
    // Returned unsorted; callers sort them before comparing.
    return {QStringLiteral("收据"), QStringLiteral("a.fr3"), QStringLiteral(".hidden")};
}

// Takes the list by value, so the caller's list is left in its original order.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Stops at the first row whose number is not its 1-based position and returns a one-item marker
// list naming that row, so the following QCOMPARE fails with a readable value.
QStringList gridNames(const QStandardItemModel* model)
{
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->item(row, 0)->text() != QString::number(row + 1))
            return {QStringLiteral("<bad number in row %1>").arg(row)};
        names.append(model->item(row, 1)->text());
    }
    return names;
}

} // namespace

class TestTemplateListing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listingRules()
    {
        TestEnvironment env;
        const QString folder = env.dataFolder() + QStringLiteral("/Listing");
        const QStringList expected = fillAwkwardFolder(folder);
        // Sorted by name, whatever order the folder yields them in.
        const QStringList names = ListFolderFiles(folder, true, QStringLiteral(".fr3"));
        QCOMPARE(names, sorted(expected));
        // With names kept, the same three files appear, "a.fr3.fr3" included whole.
        QCOMPARE(
            sorted(ListFolderFiles(folder, false, QStringLiteral(".fr3"))),
            sorted({QStringLiteral("收据.fr3"), QStringLiteral("a.fr3.fr3"), QStringLiteral(".hidden.fr3")}));
        // No extension filter: all seven files created, and the "x.fr3" folder left out.
        QCOMPARE(ListFolderFiles(folder, false, QString()).size(), 7); // every file, no folder

        QComboBox box;
        // A stale entry goes in first; the filled combo must equal the listing exactly, so filling
        // replaces earlier items instead of appending to them.
        box.addItem(QStringLiteral("旧的"));
        SearchFilesToCombo(folder, &box, true, QStringLiteral(".fr3"));
        QStringList inBox;
        for (int i = 0; i < box.count(); ++i)
            inBox.append(box.itemText(i));
        QCOMPARE(inBox, names);

        // The grid starts with five rows; after filling it must hold exactly the three names, so
        // surplus rows are removed and the numbering restarts at 1.
        QStandardItemModel grid(5, 2);
        SearchFilesToGrid(folder, &grid, true, QStringLiteral(".fr3"));
        QCOMPARE(gridNames(&grid), names);
    }

    void emptyOrMissingFolders_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::newRow("empty folder") << true;
        QTest::newRow("missing folder") << false;
    }
    void emptyOrMissingFolders()
    {
        QFETCH(bool, exists);
        TestEnvironment env;
        // The folder is removed first in both rows; the "empty folder" row then recreates it with
        // nothing inside.
        QDir(AppPaths::templateFolder()).removeRecursively();
        if (exists)
            QDir().mkpath(AppPaths::templateFolder());

        QComboBox box;
        box.addItems({QStringLiteral("旧的"), QStringLiteral("也旧")});
        // An earlier selection is set so the test can check that it is reset to -1 and not left
        // pointing past the end.
        box.setCurrentIndex(1);
        FillTemplateCombo(&box);
        QCOMPARE(box.count(), 0);
        QCOMPARE(box.currentIndex(), -1);

        TfrmTemplate window;
        QCOMPARE(window.gridModel()->rowCount(), 0);
        QCOMPARE(window.gridModel()->columnCount(), 2);
        // Opening the folder is passed to Dialogs only when the folder exists; for a missing
        // folder nothing is opened and no message is shown.
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("btnOpenFolder")), Qt::LeftButton);
        QCOMPARE(env.dialogs.openedFolders, exists ? QStringList{AppPaths::templateFolder()} : QStringList());
        QVERIFY(env.dialogs.shown.isEmpty());
    }

    void fillTemplateComboSelectsTheFirst()
    {
        TestEnvironment env;
        QComboBox box;
        FillTemplateCombo(&box);
        // The eight templates of the test environment, with the first one selected.
        QCOMPARE(box.count(), 8);
        QCOMPARE(box.currentIndex(), 0);
        for (int i = 0; i < box.count(); ++i)
            QVERIFY(QFile::exists(AppPaths::templateFolder() + QLatin1Char('/') + box.itemText(i) +
                                  QStringLiteral(".fr3")));
    }

    /// The chosen template is remembered by name beside its index; the name wins while its file exists.
    void templateChoiceIsRememberedByName()
    {
        TestEnvironment env;
        QComboBox box;
        FillTemplateCombo(&box);
        box.setCurrentIndex(box.findText(QStringLiteral("二等分（自适应行数）")));
        // Stores the choice both by name and by index.
        RememberTemplateChoice(&box, box.currentIndex());
        // A template added to the folder shifts the indexes; the name still finds the choice.
        touch(AppPaths::templateFolder() + QStringLiteral("/0 新模板.fr3"));
        FillTemplateCombo(&box);
        RestoreTemplateChoice(&box);
        QCOMPARE(box.currentText(), QStringLiteral("二等分（自适应行数）"));
        // Once its file is gone the index stands.
        const int index = ReadIniInteger(QStringLiteral("Main"), QStringLiteral("ReceiptTemplateIndex"), -1);
        QVERIFY(QFile::remove(AppPaths::templateFolder() + QStringLiteral("/二等分（自适应行数）.fr3")));
        FillTemplateCombo(&box);
        RestoreTemplateChoice(&box);
        // With the remembered name gone, the stored index is used as it is, even though it may now
        // point at a different template.
        QCOMPARE(box.currentIndex(), index);
    }

    void templateWindow()
    {
        TestEnvironment env;
        TfrmTemplate window;
        window.resize(700, 500);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QStringLiteral("修改收据模板"));
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lblInstruction"))->text(),
                 QStringLiteral("双击下面需要修改的收据模板，即可打开模板设计器。\n"
                                "移动模块：选择模块，然后按住Ctrl + 上/下/左/右4个箭头\n"
                                "修改模块：双击模块，弹出编辑框"));
        QCOMPARE(window.findChild<QPushButton*>(QStringLiteral("btnOpenFolder"))->text(),
                 QStringLiteral("打开模板目录"));
        QCOMPARE(window.findChild<QPushButton*>(QStringLiteral("btnRefresh"))->text(),
                 QStringLiteral("刷新模板列表"));
        auto* sg = window.findChild<QTableView*>(QStringLiteral("sg"));
        QCOMPARE(sg->toolTip(), QStringLiteral("双击修改"));
        QCOMPARE(window.gridModel()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("序号"));
        QCOMPARE(window.gridModel()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("模板名称"));
        QCOMPARE(window.gridModel()->rowCount(), 8);
        // Fixed geometry: 28-pixel rows and a 60-pixel number column.
        QCOMPARE(sg->rowHeight(0), 28);
        QCOMPARE(sg->columnWidth(0), 60);
        // The name column takes the view's width less 90, and it follows when the window is
        // resized.
        QCOMPARE(sg->columnWidth(1), sg->width() - 90);
        window.resize(900, 500);
        QCOMPARE(sg->columnWidth(1), sg->width() - 90);
        QVERIFY(!sg->isSortingEnabled());
        QCOMPARE(window.gridModel()->item(0, 0)->textAlignment(), Qt::AlignCenter);
        if (const QString shots = qEnvironmentVariable("RECEIPTS_SCREENSHOTS"); !shots.isEmpty())
            window.grab().save(shots + QStringLiteral("/template-window.png"));

        // Files added later appear only after a refresh.
        const QStringList expected = fillAwkwardFolder(AppPaths::templateFolder());
        QCOMPARE(window.gridModel()->rowCount(), 8);
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("btnRefresh")), Qt::LeftButton);
        QCOMPARE(window.gridModel()->rowCount(), 8 + expected.size());
    }

    void doubleClickOpensTheDesignerOnThatFile()
    {
        TestEnvironment env;
        // A double extension checks that the designer gets the file's full name while the grid
        // shows only "a.fr3".
        touch(AppPaths::templateFolder() + QStringLiteral("/a.fr3.fr3"));
        TfrmTemplate window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* sg = window.findChild<QTableView*>(QStringLiteral("sg"));
        const QStringList names = gridNames(window.gridModel());
        // The row is found by name, because the position of "a.fr3" among the templates depends on
        // sorting.
        const int row = int(names.indexOf(QStringLiteral("a.fr3")));
        QVERIFY(row >= 0);

        QString opened;
        ScriptedModalRunner runner;
        // Each call adds one handler for the designer it expects to open, so every opening is
        // answered.
        const auto openRow = [&](int r, bool byKey = false) {
            // Reset before each opening, so a call that opens no designer leaves this marker and
            // fails the comparison.
            opened = QStringLiteral("<no designer>");
            // The designer opens through the modal runner: note its file and close it.
            runner.handlers.append([&opened](QDialog& dialog) {
                // Dialogs other than the designer are rejected without changing `opened`.
                if (auto* designer = qobject_cast<report::ReportDesigner*>(&dialog))
                    opened =
                        designer->fileName().isEmpty() ? QStringLiteral("<empty>") : designer->fileName();
                return int(QDialog::Rejected);
            });
            // The row is made current before opening, because both the Enter key and the
            // double-click act on the current row.
            sg->setCurrentIndex(window.gridModel()->index(r, 1));
            if (byKey) {
                sg->setFocus();
                QTest::keyClick(sg, Qt::Key_Return);
                return;
            }
            const QPoint at = sg->visualRect(sg->currentIndex()).center();
            // A press and release come before the double-click, as a real mouse sends them, so the
            // view registers the click on the same cell first.
            QTest::mousePress(sg->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseRelease(sg->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(sg->viewport(), Qt::LeftButton, {}, at);
        };
        openRow(row);
        QCOMPARE(opened, AppPaths::templateFolder() + QStringLiteral("/a.fr3.fr3"));

        // A file renamed outside the program: the old name stays listed and opens an empty report.
        const int reference = int(names.indexOf(QStringLiteral("二等分（固定行数）")));
        QVERIFY(QFile::rename(AppPaths::templateFolder() + QStringLiteral("/二等分（固定行数）.fr3"),
                              AppPaths::templateFolder() + QStringLiteral("/新名字.fr3")));
        openRow(reference);
        // The renamed file is no longer at the listed path, so the designer opens with no file
        // name instead of failing, and no message appears.
        QCOMPARE(opened, QStringLiteral("<empty>"));
        QCOMPARE(window.gridModel()->item(reference, 1)->text(), QStringLiteral("二等分（固定行数）"));
        QVERIFY(env.dialogs.shown.isEmpty());

        // Enter on a row opens it too.
        openRow(row, true);
        QCOMPARE(opened, AppPaths::templateFolder() + QStringLiteral("/a.fr3.fr3"));
    }

    // The "打印模板" factory always hands back the same window; the "打印设置" screen is separate. The
    // test deletes both windows itself.
    void templateScreenIsOneWindow()
    {
        TestEnvironment env;
        RegisterPrintingScreens();
        const ScreenRegistry::Factory create = ScreenRegistry::find(QStringLiteral("打印模板"));
        QVERIFY(create);
        QWidget* first = create();
        // A second call returns the very same widget instead of a new one.
        QCOMPARE(create(), first);
        QVERIFY(qobject_cast<TfrmTemplate*>(first) != nullptr);
        QWidget* settings = ScreenRegistry::find(QStringLiteral("打印设置"))();
        QCOMPARE(settings->windowTitle(), QStringLiteral("打印设置"));
        delete settings;
        delete first;
    }
};

RECEIPTS_GUI_TEST_MAIN(TestTemplateListing)
#include "test_templatelisting.moc"
