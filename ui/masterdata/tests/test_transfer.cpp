/*
 * Drives the product and name-list windows end to end through their import and export buttons,
 * with a TestEnvironment that supplies the database and scripted dialog answers. Each test queues
 * a file path and any confirmation answer before clicking, because the windows take them from the
 * env.dialogs queues during the click. It then reads the modal TfrmImportPreview found as a child
 * of the window: its grid, summary label, sheet, heading and column controls. Finally it checks
 * the rows written to the tables. Rights installs the administrator check and refusal counter for
 * one test only, and data-driven cases cover both list windows, unreadable files and CSV
 * encodings.
 */
#include "core/masterdata/ImportRights.h"
#include "core/masterdata/NameListFamily.h"
#include "core/masterdata/TextTableModel.h"
#include "core/masterdata/tests/ImportFiles.h"
#include "tests/support/Child.h"
#include "tests/support/GuiTestMain.h"
#include "tests/support/TestEnvironment.h"
#include "ui/masterdata/TfrmImportPreview.h"
#include "ui/masterdata/TfrmNameList.h"
#include "ui/masterdata/TfrmProduct.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Uses a fixed size and waits until the window is exposed, so clicks and grabs act on a laid-out
// window. A window that never shows aborts the whole run through qFatal, not just the current
// test.
template <typename Window> void showWindow(Window& window)
{
    window.resize(1200, 700);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        qFatal("window not exposed");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // Comparing the written count with the size catches a short write. An empty QByteArray writes
    // 0 of 0 bytes and passes, which the zero-bytes case depends on.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write the test file");
}

/// Rights to import for the test's length, and a record of the refusals told.
struct Rights
{
    explicit Rights(bool administrator)
    {
        // The refusal callback captures this, so the object must stay where it is while installed.
        // The destructor installs empty callbacks so that no later test reaches a destroyed
        // counter.
        ImportRights::install([administrator] { return administrator; }, [this] { ++refusals; });
    }
    ~Rights() { ImportRights::install({}, {}); }
    int refusals = 0;
};

TfrmImportPreview* previewOf(QWidget* window)
{
    // The preview is searched among the window's descendants, so it only counts if the window is
    // its parent.
    auto* preview = window->findChild<TfrmImportPreview*>();
    if (!preview)
        qFatal("no preview was opened");
    return preview;
}

QString cellOf(QTableView* grid, int row, int column)
{
    // Reads the display text by position. Column 1 holds the action and column 7 the notes, as the
    // tests below compare.
    return grid->model()->index(row, column).data().toString();
}

/// Shows the product window, imports the file through its button and answers the preview.
TfrmImportPreview* openPreview(TestEnvironment& env, TfrmProduct& window, const QString& path)
{
    showWindow(window);
    // Queued before the click because the file request is answered from the queue while the click
    // runs.
    env.dialogs.fileAnswers.enqueue(path);
    child<QPushButton>(&window, "btnImportFile")->click();
    return previewOf(&window);
}

/// With RECEIPTS_SCREENSHOTS set, the window as a picture in that folder.
void grab(QWidget* window, const QString& name)
{
    // Without the variable nothing is grabbed. A failed save fails the test through QVERIFY, which
    // returns only from this helper.
    if (const QString folder = qEnvironmentVariable("RECEIPTS_SCREENSHOTS"); !folder.isEmpty())
        QVERIFY(window->grab().save(folder + u'/' + name + u".png"_s));
}

} // namespace

class TestTransfer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Seeded with apple at 5 and banana at 3.5 with an empty code. The file then brings apple
    // unchanged, banana at 4, a new orange, and a peach with no price.
    void previewThenImportIntoTheCatalogue()
    {
        TestEnvironment env;
        env.exec(
            u"insert into tb_Product (Code, Name, Unit, Price, Remark) values ('A1', '苹果', '个', 5, '')"_s);
        env.exec(
            u"insert into tb_Product (Code, Name, Unit, Price, Remark) values ('', '香蕉', '个', 3.5, '')"_s);
        Rights rights(true);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"价目表.csv"_s);
        writeFile(path, u"产品名称,单位,单价\n苹果,个,5\n香蕉,个,4\n橙子,件,2.5\n桃,个,\n"_s.toUtf8());
        TfrmProduct window;
        showWindow(window);
        env.dialogs.fileAnswers.enqueue(path);
        child<QPushButton>(&window, "btnImportFile")->click();
        TfrmImportPreview* preview = previewOf(&window);
        QVERIFY(preview->isVisible());
        QVERIFY(preview->isModal());
        auto* grid = child<QTableView>(preview, "sgPreview");
        // Four data rows: the heading line is not counted.
        QCOMPARE(grid->model()->rowCount(), 4);
        // Banana is matched by name even though its stored code is empty, so it is marked as a
        // change.
        QCOMPARE(cellOf(grid, 1, 1), u"修改"_s);
        QCOMPARE(cellOf(grid, 1, 7), u"单价 3.5 → 4"_s);
        QCOMPARE(cellOf(grid, 3, 7), u"单价为空"_s);
        // Under the default choice only new rows are imported, so the changed banana counts as
        // skipped. Choosing new-and-changed below moves it from skipped to updated.
        QCOMPARE(child<QLabel>(preview, "lblSummary")->text(), u"导入后：新增 1，更新 0，跳过 2，拒绝 1"_s);
        child<QRadioButton>(preview, "rbNewAndChanged")->click();
        QCOMPARE(child<QLabel>(preview, "lblSummary")->text(), u"导入后：新增 1，更新 1，跳过 1，拒绝 1"_s);
        QCOMPARE(env.scalar(u"select count(*) from tb_Product"_s), u"2"_s); // nothing written yet

        // The answer is queued first because the refused peach makes the import ask before
        // writing.
        env.dialogs.confirmAnswers.enqueue(true);
        child<QPushButton>(preview, "btnImport")->click();
        QCOMPARE(env.dialogs.confirmations, QStringList{u"有 1 行被拒绝，不会导入。要导入其余各行吗？"_s});
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Done),
                 QStringList{u"导入完成：新增 1，更新 1，跳过 1，拒绝 1"_s});
        // Ordered by ID: banana is updated in place, orange is appended, and peach is absent.
        QCOMPARE(env.rows(u"select Name, Unit, Price from tb_Product order by ID"_s),
                 u"苹果|个|5,香蕉|个|4,橙子|件|2.5"_s);
        QCOMPARE(window.gridModel()->rowCount(), 3); // the list shows the imported product
    }

    void refusingTheQuestionWritesNothing()
    {
        TestEnvironment env;
        Rights rights(true);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"价目表.csv"_s);
        // The price "x" is refused, so the import asks for confirmation.
        writeFile(path, u"产品名称,单价\n橙子,2\n桃,x\n"_s.toUtf8());
        TfrmProduct window;
        showWindow(window);
        env.dialogs.fileAnswers.enqueue(path);
        child<QPushButton>(&window, "btnImportFile")->click();
        // Answering no must leave the table empty, report no completion and keep the preview open.
        env.dialogs.confirmAnswers.enqueue(false);
        child<QPushButton>(previewOf(&window), "btnImport")->click();
        QCOMPARE(env.scalar(u"select count(*) from tb_Product"_s), u"0"_s);
        QVERIFY(env.dialogs.texts(Dialogs::Kind::Done).isEmpty());
        QVERIFY(previewOf(&window)->isVisible());
    }

    void columnsMappedByHand()
    {
        TestEnvironment env;
        Rights rights(true);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"价目表.csv"_s);
        // None of these headings names a product field, so the columns cannot be found
        // automatically.
        writeFile(path, u"货品,售价,规格\n橙子,2,大\n"_s.toUtf8());
        TfrmProduct window;
        showWindow(window);
        env.dialogs.fileAnswers.enqueue(path);
        child<QPushButton>(&window, "btnImportFile")->click();
        TfrmImportPreview* preview = previewOf(&window);
        QCOMPARE(child<QLabel>(preview, "lblSummary")->text(),
                 u"无法确定“产品名称”所在的列：请在第一行写明列名，或在预览中指定。"_s);
        // Import stays disabled until a name column is chosen.
        QVERIFY(!child<QPushButton>(preview, "btnImport")->isEnabled());
        auto* name = child<QComboBox>(preview, "cbColName");
        QCOMPARE(name->itemText(1), u"A 列: 货品"_s);
        // Item 1 is column A, as checked just above. Price then takes item 2, column B.
        name->setCurrentIndex(1);
        child<QComboBox>(preview, "cbColPrice")->setCurrentIndex(2);
        QCOMPARE(child<QLabel>(preview, "lblSummary")->text(), u"导入后：新增 1，更新 0，跳过 0，拒绝 0"_s);
        child<QPushButton>(preview, "btnImport")->click();
        QCOMPARE(env.rows(u"select Name, Price from tb_Product"_s), u"橙子|2"_s);
    }

    void missingUnitsAddedWhenAsked()
    {
        TestEnvironment env;
        Rights rights(true);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"价目表.csv"_s);
        writeFile(path, u"产品名称,单位,单价\n橙子,筐,2\n柚子,筐,3\n"_s.toUtf8());
        TfrmProduct window;
        showWindow(window);
        env.dialogs.fileAnswers.enqueue(path);
        child<QPushButton>(&window, "btnImportFile")->click();
        TfrmImportPreview* preview = previewOf(&window);
        QCOMPARE(cellOf(child<QTableView>(preview, "sgPreview"), 0, 7), u"单位“筐”不在产品单位列表中"_s);
        // The note on an unknown unit becomes an addition when the box is ticked. The unit is
        // added once although two rows use it.
        child<QCheckBox>(preview, "chkAddUnits")->click();
        QCOMPARE(child<QLabel>(preview, "lblSummary")->text(),
                 u"导入后：新增 2，更新 0，跳过 0，拒绝 0；添加单位 筐"_s);
        child<QPushButton>(preview, "btnImport")->click();
        QCOMPARE(env.scalar(u"select count(*) from tb_ProductUnit where Name = '筐'"_s), u"1"_s);
        QCOMPARE(env.scalar(u"select count(*) from tb_Product where Unit = '筐'"_s), u"2"_s);
    }

    /// Everyone exports; only administrators import, and the others are told before any file is asked for.
    void rightsOnTheButtons_data()
    {
        QTest::addColumn<QString>("caption");
        // An empty caption selects the product window. Any other caption selects the name list of
        // that family.
        QTest::newRow("products") << QString();
        QTest::newRow("payees") << u"收款人"_s;
    }
    void rightsOnTheButtons()
    {
        QFETCH(QString, caption);
        TestEnvironment env;
        env.exec(u"insert into tb_Payee (Name) values ('张三')"_s);
        env.exec(
            u"insert into tb_Product (Code, Name, Unit, Price, Remark) values ('', '苹果', '个', 5, '')"_s);
        // Not an administrator.
        Rights rights(false);
        // Held as a QWidget so both window types go through the same steps. Being declared last,
        // the window is destroyed before rights and env.
        std::unique_ptr<QWidget> window;
        if (caption.isEmpty())
            window = std::make_unique<TfrmProduct>();
        else
            window = std::make_unique<TfrmNameList>(*FindNameListFamily(caption));
        showWindow(*window);
        child<QPushButton>(window.get(), "btnImportFile")->click();
        // The refusal is told exactly once, and no file is asked for.
        QCOMPARE(rights.refusals, 1);
        QVERIFY(env.dialogs.fileRequests.isEmpty());

        QTemporaryDir folder;
        const QString path = folder.filePath(u"导出.csv"_s);
        env.dialogs.fileAnswers.enqueue(path);
        child<QPushButton>(window.get(), "btnExportFile")->click();
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Done), QStringList{u"导出成功！"_s});
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // Export works without import rights. The file starts with a byte order mark, ends lines
        // with CR LF, leaves empty code and remark cells empty, and writes the price 5 without
        // decimals.
        QCOMPARE(written.readAll(),
                 caption.isEmpty() ? u"\uFEFF助记码,产品名称,单位,单价,备注\r\n,苹果,个,5,\r\n"_s.toUtf8()
                                   : u"\uFEFF收款人\r\n张三\r\n"_s.toUtf8());
    }

    void exportFailureIsTold()
    {
        TestEnvironment env;
        TfrmProduct window;
        showWindow(window);
        QTemporaryDir folder;
        // The target folder does not exist, so writing must fail. Export needs no Rights object.
        env.dialogs.fileAnswers.enqueue(folder.filePath(u"没有的文件夹/产品.xlsx"_s));
        child<QPushButton>(&window, "btnExportFile")->click();
        QVERIFY(env.dialogs.texts(Dialogs::Kind::Done).isEmpty());
        const QStringList errors = env.dialogs.texts(Dialogs::Kind::Error);
        QCOMPARE(errors.size(), 1);
        // QVERIFY2 prints the whole message if the prefix does not match.
        QVERIFY2(errors.first().startsWith(u"无法写入文件"_s), qPrintable(errors.first()));
    }

    void nameListImport()
    {
        TestEnvironment env;
        // The table is cleared and holds only one entry, so the expected rows are exact.
        env.exec(u"delete from tb_PayType"_s);
        env.exec(u"insert into tb_PayType (Name) values ('现金')"_s);
        Rights rights(true);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"收款方式.csv"_s);
        writeFile(path, u"现金\n转账\n微信\n"_s.toUtf8());
        TfrmNameList window(*FindNameListFamily(u"收款方式"_s));
        showWindow(window);
        env.dialogs.fileAnswers.enqueue(path);
        child<QPushButton>(&window, "btnImportFile")->click();
        TfrmImportPreview* preview = previewOf(&window);
        // The first line matches an existing entry, so it is treated as data: that entry is
        // skipped and two are added.
        QVERIFY(!child<QCheckBox>(preview, "chkHeadingRow")->isChecked()); // 现金 is no heading
        QCOMPARE(child<QLabel>(preview, "lblSummary")->text(), u"导入后：新增 2，更新 0，跳过 1，拒绝 0"_s);
        child<QPushButton>(preview, "btnImport")->click();
        QCOMPARE(env.rows(u"select Name from tb_PayType order by ID"_s), u"现金,转账,微信"_s);
        QCOMPARE(window.gridModel()->rowCount(), 3);
    }

    /// A file that cannot be read, or holds no data, is told in an error box and opens no preview;
    /// an empty file in the words the command line uses.
    void unreadableFileIsTold_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        // The message has %1 for the path, shown with native separators.
        QTest::addColumn<QString>("message"); // %1: the file
        QTest::newRow("damaged workbook")
            << u"坏.xlsx"_s << QByteArray("PK\x03\x04 not a workbook")
            << u"无法读取文件“%1”：它不是有效的 .xlsx 工作簿（压缩包无法打开或已损坏）。"_s;
        QTest::newRow("zero bytes") << u"空.csv"_s << QByteArray() << u"无法导入“%1”：文件中没有任何数据。"_s;
        QTest::newRow("unterminated quote")
            << u"引号.csv"_s << u"产品名称,单价\n\"橙子,2\n"_s.toUtf8()
            << u"无法导入“%1”：第 2 行的引号没有结束：从这个引号起到文件末尾都成了一个单元格。"
               "请在这一行补上结束的引号（单元格中的引号要写成两个 \"\"）。"_s;
    }
    void unreadableFileIsTold()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        TestEnvironment env;
        Rights rights(true);
        QTemporaryDir folder;
        const QString path = folder.filePath(fileName);
        writeFile(path, bytes);
        TfrmProduct window;
        showWindow(window);
        env.dialogs.fileAnswers.enqueue(path);
        child<QPushButton>(&window, "btnImportFile")->click();
        // A failed read opens no preview at all and shows exactly one error.
        QVERIFY(!window.findChild<TfrmImportPreview*>());
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Error),
                 QStringList{message.arg(QDir::toNativeSeparators(path))});
    }

    /// The preview reads the sheet the user sees, names it and offers the others.
    void previewNamesTheSheetAndOffersTheOthers()
    {
        TestEnvironment env;
        Rights rights(true);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"价目表.xlsx"_s);
        // Builds a workbook whose first sheet is hidden.
        ImportFiles::writeWorkbookWithHiddenFirstSheet(path);
        TfrmProduct window;
        TfrmImportPreview* preview = openPreview(env, window, path);
        auto* sheet = child<QComboBox>(preview, "cbSheet");
        auto* grid = child<QTableView>(preview, "sgPreview");
        QCOMPARE(child<QLabel>(preview, "lblRead")->text(), u"读取: 工作表“产品”"_s);
        // The visible sheet is chosen, and all three sheets are offered, the hidden one marked as
        // hidden.
        QCOMPARE(sheet->currentText(), u"产品"_s);
        QCOMPARE(sheet->count(), 3);
        QCOMPARE(sheet->itemText(0), u"旧价（隐藏）"_s);
        QCOMPARE(cellOf(grid, 0, 2), u"西瓜"_s);
        grab(preview, u"import-preview-sheet"_s);

        // This sheet has no name column, so import is disabled while it is chosen.
        sheet->setCurrentIndex(1);
        QCOMPARE(child<QLabel>(preview, "lblRead")->text(), u"读取: 工作表“说明”"_s);
        QCOMPARE(child<QLabel>(preview, "lblSummary")->text(),
                 u"无法确定“产品名称”所在的列：请在第一行写明列名，或在预览中指定。"_s);
        QVERIFY(!child<QPushButton>(preview, "btnImport")->isEnabled());

        // The hidden sheet can still be chosen by hand, and its row is the one imported.
        sheet->setCurrentIndex(0);
        QCOMPARE(cellOf(grid, 0, 2), u"旧瓜"_s);
        child<QPushButton>(preview, "btnImport")->click();
        QCOMPARE(env.rows(u"select Name, Price from tb_Product"_s), u"旧瓜|1"_s);
    }

    /// How a CSV file was read is shown.
    void previewShowsHowACsvFileWasRead_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("read");
        QTest::newRow("semicolons, UTF-8")
            << u"产品名称;单价\n橙子;2\n"_s.toUtf8() << u"读取: 编码 UTF-8，分隔符 分号"_s;
        // A UTF-16LE byte order mark followed by tab-separated text encoded to match.
        QTest::newRow("Excel's Unicode text")
            << QByteArray("\xFF\xFE" + ImportFiles::encoded(u"产品名称\t单价\r\n橙子\t2\r\n"_s, "UTF-16LE"))
            << u"读取: 编码 UTF-16（带 BOM），分隔符 制表符"_s;
    }
    void previewShowsHowACsvFileWasRead()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, read);
        TestEnvironment env;
        Rights rights(true);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"价目表.csv"_s);
        writeFile(path, bytes);
        TfrmProduct window;
        TfrmImportPreview* preview = openPreview(env, window, path);
        QCOMPARE(child<QLabel>(preview, "lblRead")->text(), read);
        // A CSV file has no sheets, so the sheet box does not exist at all.
        QVERIFY(!preview->findChild<QComboBox*>(u"cbSheet"_s));
        QCOMPARE(cellOf(child<QTableView>(preview, "sgPreview"), 0, 2), u"橙子"_s);
        QCOMPARE(child<QLabel>(preview, "lblSummary")->text(), u"导入后：新增 1，更新 0，跳过 0，拒绝 0"_s);
    }

    /// The heading row below a title is found and can be chosen; every column says what it is
    /// taken as or why it is left out; a price with more decimals than cents is noted.
    void headingRowColumnsAndNotes()
    {
        TestEnvironment env;
        Rights rights(true);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"价目表.csv"_s);
        // A title line comes before the heading, and two columns both look like a price.
        writeFile(path, u"2024 年价目表\n编号,品名,计量单位,价格,单价\nX9,西瓜,筐,12.345,13\n"_s.toUtf8());
        TfrmProduct window;
        TfrmImportPreview* preview = openPreview(env, window, path);
        auto* heading = child<QComboBox>(preview, "cbHeadingRow");
        auto* columns = child<QListWidget>(preview, "lstColumns");
        auto* summary = child<QLabel>(preview, "lblSummary");
        QCOMPARE(heading->currentText(), u"第 2 行: 编号 | 品名 | 计量单位 | 价格 | 单价"_s);
        QStringList uses;
        for (int i = 0; i < columns->count(); ++i)
            uses.append(columns->item(i)->text());
        // Each column is taken at most once: E also reads as a price but is left out because D
        // came first.
        QCOMPARE(uses, (QStringList{u"A 列“编号”：作为编码"_s, u"B 列“品名”：作为产品名称"_s,
                                    u"C 列“计量单位”：作为单位"_s, u"D 列“价格”：作为单价"_s,
                                    u"E 列“单价”：不导入，单价已取自 D 列"_s}));
        auto* grid = child<QTableView>(preview, "sgPreview");
        // Notes are joined with a semicolon. The three-decimal price is kept but reported as
        // printed rounded to cents.
        QCOMPARE(cellOf(grid, 0, 7),
                 u"单位“筐”不在产品单位列表中；单价 12.345 的小数多于两位，收据上印作 12.35"_s);
        QCOMPARE(summary->text(), u"导入后：新增 1，更新 0，跳过 0，拒绝 0；1 行有提示，见“说明”"_s);
        grab(preview, u"import-preview-columns"_s);

        // Item 0 is the title line. As a heading it offers no name column.
        heading->setCurrentIndex(0);
        QCOMPARE(summary->text(), u"无法确定“产品名称”所在的列：请在第一行写明列名，或在预览中指定。"_s);
        QCOMPARE(columns->item(0)->text(),
                 u"A 列“2024 年价目表”：不导入，不是产品的字段（产品名称、单位、单价、备注、编码）"_s);
        heading->setCurrentIndex(1);
        // Choosing E for the price releases D, which is then reported as left out, and 13 is
        // imported.
        child<QComboBox>(preview, "cbColPrice")->setCurrentIndex(5); // E 列: 单价
        QCOMPARE(columns->item(3)->text(), u"D 列“价格”：不导入，单价已取自 E 列"_s);
        child<QPushButton>(preview, "btnImport")->click();
        QCOMPARE(env.rows(u"select Code, Name, Unit, Price from tb_Product"_s), u"X9|西瓜|筐|13"_s);
    }
};

RECEIPTS_GUI_TEST_MAIN(TestTransfer)
#include "test_transfer.moc"
