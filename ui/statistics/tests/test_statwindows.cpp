/*
 * Qt Test cases that drive both statistics windows against the test database that Fixture fills.
 * The clock is fixed at 2026-12-13, so the default dates run from 2026-11-13 to that day. File
 * answers are queued in f.env.dialogs.fileAnswers, and shown messages are read back from its
 * record. The cases cover remembered conditions, list and detail runs, heading sorts, every chart
 * kind, the three exports, including cancel and failure, the placement of chart marks, typing into
 * the date boxes and screen registration.
 */
#include "core/common/Clock.h"
#include "core/common/Decimal.h"
#include "core/common/Money.h"
#include "core/settings/IniHelper.h"
#include "core/statistics/StatSettings.h"
#include "tests/support/GuiTestMain.h"
#include "tests/support/TestEnvironment.h"
#include "ui/common/ReceiptsApplication.h"
#include "ui/common/ScreenRegistry.h"
#include "ui/statistics/StatChartView.h"
#include "ui/statistics/StatConditionPanel.h"
#include "ui/statistics/StatGridView.h"
#include "ui/statistics/StatisticsScreens.h"
#include "ui/statistics/TfrmStatReceipt.h"
#include "ui/statistics/TfrmStatSale.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

/// A program folder with a few receipts, lines and names, the clock at 2026-12-13.
struct Fixture
{
    Fixture()
    {
        // With the clock fixed, the default range of one month back is 2026-11-13 to 2026-12-13.
        Clock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
        // The four name tables are emptied so that the combo boxes hold only the names inserted
        // below. For example, cbPayUnit has exactly 2 entries.
        env.exec(u"delete from tb_PayUnit"_s);
        env.exec(u"delete from tb_PayType"_s);
        env.exec(u"delete from tb_Accountant"_s);
        env.exec(u"delete from tb_Payee"_s);
        // The second pay unit holds HTML special characters, which the HTML export test expects to
        // find escaped.
        env.exec(u"insert into tb_PayUnit (Name) values ('澄川电子'), ('<b>&\"')"_s);
        env.exec(u"insert into tb_PayType (Name) values ('现金'), ('转账')"_s);
        env.exec(u"insert into tb_Accountant (Name) values ('李会计')"_s);
        env.exec(u"insert into tb_Payee (Name) values ('王收款')"_s);
        // SJ001, SJ002 and SJ003 fall inside the default month, and SJ004 falls in September
        // outside it. SJ002 is stored at midnight, and the amount 1.004 of SJ003 shows as 1.00.
        // The month's total is 12.5 + 100 + 1.004 = 113.504, shown as 113.50.
        const char* receipts[][5] = {
            {"SJ001", "2026-12-01 09:30:00", "澄川电子", "现金", "12.5"},
            {"SJ002", "2026-11-20 00:00:00", "澄川电子", "转账", "100"},
            {"SJ003", "2026-12-10 16:05:09", "<b>&\"", "现金", "1.004"},
            {"SJ004", "2026-09-02 08:00:00", "澄川电子", "现金", "9"},
        };
        for (const auto& r : receipts)
            env.exec(QStringLiteral("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, PayUnit, PayType, "
                                    "Accountant, Payee, TotalMoney, TotalMoneyBig, Remark) values "
                                    "('%1', '%2', '%3', '%4', '李会计', '王收款', %5, '', '')")
                         .arg(QString::fromUtf8(r[0]), QString::fromUtf8(r[1]),
                              QString::fromUtf8(r[2]).replace(u'\'', u"''"_s), QString::fromUtf8(r[3]),
                              QString::fromUtf8(r[4])));
        // SJ001 has two lines, and SJ002 and SJ003 have one each; SJ004 has none. The column index
        // is quoted because the word is an SQL keyword.
        env.exec(
            u"insert into tb_ReceiptDetail (\"index\", ReceiptNO, Product, ProUnit, Price, Num, SubTotal, "
            "Remark) values (1, 'SJ001', '打印纸', '包', 2.5, 5, 12.5, '白色'), "
            "(1, 'SJ002', '墨盒', '个', 50, 2, 100, ''), (1, 'SJ003', '打印纸', '包', 1.004, 1, 1.004, ''), "
            "(2, 'SJ001', '笔', '支', 0, 1, 0, '')"_s);
    }
    // The clock is released so that later cases start with the real time.
    ~Fixture() { Clock::reset(); }

    TestEnvironment env;
};

void untickAll(StatConditionPanel* p)
{
    // Boxes are clicked rather than set, so each one fires its clicked signal as it would for a
    // user.
    for (QCheckBox* c :
         {p->chkReceiptDate, p->chkReceiptNO, p->chkPayUnit, p->chkPayType, p->chkAccountant, p->chkPayee})
        if (c->isChecked())
            c->click();
}

void grab(QWidget& w, const char* name)
{
    // Screenshots are saved only when RECEIPTS_SCREENSHOTS names a folder; otherwise nothing is
    // written.
    const QString folder = qEnvironmentVariable("RECEIPTS_SCREENSHOTS");
    if (!folder.isEmpty())
        w.grab().save(folder + u"/stats-"_s + QString::fromLatin1(name) + u".png"_s);
}

void clickRow(QTableView* grid, int row)
{
    // The click lands at the centre of the row's cell in column 1, in viewport coordinates.
    const QRect r = grid->visualRect(grid->model()->index(row, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
}

} // namespace

class TestStatWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstShowReadsSettingsAndFillsLists();
    void designStateBeforeShowing();
    void conditionsAreSharedByBothWindows();
    void listRunFillsGridAndCaption();
    void clickAndKeyboardShowTheReceiptLines();
    void saleListHasSixColumns();
    void headingSortsNumbersAndDatesOnlyWithTwoRows();
    void styleChangeWaitsForStat();
    void everyChartKind_data();
    void everyChartKind();
    void rememberedStyleOutsideTheListKeepsTheKind();
    void exportProposesNameAndWritesFile();
    void exportFailureNamesTheFile();
    void exportBeforeAnyRunWritesHeadingsAndOneEmptyRow_data();
    void exportBeforeAnyRunWritesHeadingsAndOneEmptyRow();
    void cancelledExportLeavesNothing_data();
    void cancelledExportLeavesNothing();
    void sortedManyReceiptsExportInTheShownOrder();
    void thousandReceiptsForAnOfficeSuite();
    void manyPointsThinTheLabels();
    void marksNeverOverlap_data();
    void marksNeverOverlap();
    void pieLeavesOutNegativeAmounts();
    void areaFillsToZero();
    void resultBeyondTheLimitOffersTheList();
    void typingIntoTheDateBoxes_data();
    void typingIntoTheDateBoxes();
    void bothScreensAreRegistered();
};

void TestStatWindows::firstShowReadsSettingsAndFillsLists()
{
    Fixture f;
    TfrmStatReceipt w;
    w.resize(1200, 800);
    w.show();
    StatConditionPanel* p = w.panel();
    QCOMPARE(w.windowTitle(), u"收据统计"_s);
    QCOMPARE(w.objectName(), u"TfrmStatReceipt"_s);
    // No keys yet: the window's design state, only the date condition ticked.
    QVERIFY(p->chkReceiptDate->isChecked());
    for (QCheckBox* c : {p->chkReceiptNO, p->chkPayUnit, p->chkPayType, p->chkAccountant, p->chkPayee})
        QVERIFY2(!c->isChecked(), qPrintable(c->objectName()));
    QVERIFY(p->deBegein->isEnabled() && !p->cbPayee->isEnabled());
    // The begin date is today minus one month, and the end date is today.
    QCOMPARE(p->deBegein->date(), QDate(2026, 11, 13));
    QCOMPARE(p->deEnd->date(), QDate(2026, 12, 13));
    QCOMPARE(p->deBegein->displayFormat(), u"yyyy/MM/dd"_s);
    QVERIFY(p->deBegein->calendarPopup());
    QCOMPARE(p->cbPayUnit->count(), 2);
    QCOMPARE(p->cbPayUnit->currentText(), u"澄川电子"_s);
    QCOMPARE(p->cbShowStyle->currentIndex(), 0);
    QCOMPARE(p->chkReceiptDate->text(), u"开单日期:                       至"_s);
    QCOMPARE(p->chkAccountant->text(), u"会       计:"_s);
    QCOMPARE(p->chkPayee->text(), u"收  款  人:"_s);
    QCOMPARE(p->imgRefreshPayUnit->toolTip(), u"刷新交款单位列表"_s);
    QCOMPARE(p->imgRefreshPayee->toolTip(), u"刷新收款人列表"_s);
    QVERIFY(p->btnStat->font().bold());
    QCOMPARE(w.sgMain->model()->columnCount(), 9);
    QCOMPARE(w.sgMain->columnWidth(8), 200);
    QCOMPARE(w.sgDetail->model()->columnCount(), 8);
    QCOMPARE(w.sgDetail->model()->headerData(7, Qt::Horizontal).toString(), u"明细备注"_s);
    grab(w, "receipt-conditions");
    // The first 统计 lists the month's receipts instead of none.
    p->btnStat->click();
    // The date condition is ticked, so SJ004 from September is left out and 3 receipts remain.
    QCOMPARE(w.sgMain->rowCountShown(), 3);

    // A refresh picture reloads its list and selects the first name again.
    p->cbPayUnit->setCurrentIndex(1);
    // The new name appears only after a refresh, so the count goes from 2 to 3 and the selection
    // returns to the first entry.
    f.env.exec(u"insert into tb_PayUnit (Name) values ('新单位')"_s);
    QTest::mouseClick(p->imgRefreshPayUnit, Qt::LeftButton);
    QCOMPARE(p->cbPayUnit->count(), 3);
    QCOMPARE(p->cbPayUnit->currentIndex(), 0);

    // Returning to the tab loads nothing again.
    p->edtReceiptNO->setText(u"SJ001"_s);
    w.hide();
    // A second show is not the first, so FormShow does not run again: the typed number and the
    // reloaded list both stay.
    w.show();
    QCOMPARE(p->edtReceiptNO->text(), u"SJ001"_s);
    QCOMPARE(p->cbPayUnit->count(), 3);
}

void TestStatWindows::designStateBeforeShowing()
{
    Fixture f;
    TfrmStatSale w;
    StatConditionPanel* p = w.panel();
    QVERIFY(p->chkReceiptDate->isChecked());
    QVERIFY(!p->chkReceiptNO->isChecked());
    QVERIFY(!p->edtReceiptNO->isEnabled());
    QVERIFY(p->btnExportExcel->isEnabled());
    // Nothing has been shown yet, so only the design state set by the constructors is checked.
    QVERIFY(w.sg1->isVisibleTo(&w) || !w.isVisible());
    QVERIFY(!w.chart()->isVisibleTo(&w));
}

void TestStatWindows::conditionsAreSharedByBothWindows()
{
    Fixture f;
    {
        // The receipt window is destroyed at the end of this block. Anything the sales window
        // finds afterwards can only come from the saved "Main" settings.
        TfrmStatReceipt r;
        r.show();
        // The click lands near the box's left edge at half its height.
        QTest::mouseClick(r.panel()->chkPayee, Qt::LeftButton, {},
                          QPoint(6, r.panel()->chkPayee->height() / 2));
        QVERIFY(r.panel()->cbPayee->isEnabled());
        // Ticking the payee box stores "1" at once, without waiting for "统计".
        QCOMPARE(ReadIniString(u"Main"_s, u"StatPayee"_s, QString()), u"1"_s);
        r.panel()->cbShowStyle->setCurrentIndex(2);
        QCOMPARE(ReadIniString(u"Main"_s, u"StatShowStyle"_s, QString()), u"2"_s);
    }
    TfrmStatSale s;
    s.show();
    QVERIFY(s.panel()->chkPayee->isChecked());
    QVERIFY(s.panel()->cbPayee->isEnabled());
    QVERIFY(!s.panel()->chkPayType->isChecked());
    // The sales window brings back style 2, which the receipt window saved.
    QCOMPARE(s.panel()->cbShowStyle->currentIndex(), 2);
    // Restored without the change handler: the exports stay enabled.
    QVERIFY(s.panel()->btnExportExcel->isEnabled());
    s.resize(1200, 800);
    grab(s, "sale-conditions");
}

void TestStatWindows::listRunFillsGridAndCaption()
{
    Fixture f;
    TfrmStatReceipt w;
    w.resize(1200, 800);
    w.show();
    untickAll(w.panel());
    w.panel()->chkReceiptDate->click();
    QTest::keyClick(w.panel()->deBegein, Qt::Key_Return); // Enter runs "统计"
    QCOMPARE(w.sgMain->rowCountShown(), 3);               // 2026-11-13 .. 2026-12-13
    // The total is 12.5 + 100 + 1.004 = 113.504, shown with two decimals as 113.50.
    QCOMPARE(w.resultGroup()->title(), u"统计结果 - 记录总数: 3    销售总额: 113.50"_s);
    QCOMPARE(w.sgMain->text(0, 0), u"1"_s);
    // The amount 1.004 of SJ003 is shown with two decimals.
    QCOMPARE(w.sgMain->text(2, 7), u"1.00"_s);
    QVERIFY(w.sgMain->isVisible());
    QVERIFY(!w.chart()->isVisible());

    // Hostile text in the number box finds nothing and breaks nothing.
    w.panel()->chkReceiptNO->click();
    // The text is searched as a receipt number and matches none.
    w.panel()->edtReceiptNO->setText(u"' OR 1=1 --"_s);
    w.panel()->btnStat->click();
    QCOMPARE(w.sgMain->rowCountShown(), 0);
    QCOMPARE(w.resultGroup()->title(), u"统计结果 - 记录总数: 0    销售总额: 0.00"_s);
    // An empty dialog record shows that no error message was raised.
    QVERIFY(f.env.dialogs.shown.isEmpty());
}

void TestStatWindows::clickAndKeyboardShowTheReceiptLines()
{
    Fixture f;
    TfrmStatReceipt w;
    w.resize(1200, 800);
    w.show();
    untickAll(w.panel());
    // With every condition unticked, all four receipts are listed.
    w.panel()->btnStat->click();
    QCOMPARE(w.sgMain->rowCountShown(), 4);
    clickRow(w.sgMain, 0);
    // Row 0 has two lines, which fits SJ001, the only receipt with two.
    QCOMPARE(w.sgDetail->rowCountShown(), 2);
    QCOMPARE(w.sgDetail->text(0, 2), u"打印纸"_s);
    QCOMPARE(w.sgDetail->text(0, 5), u"2.50"_s);
    QCOMPARE(w.sgDetail->text(0, 7), u"白色"_s);
    grab(w, "receipt-detail");
    // The Down key moves the current row, and currentRowChanged then shows the single line of
    // SJ002.
    QTest::keyClick(w.sgMain, Qt::Key_Down);
    QCOMPARE(w.sgDetail->rowCountShown(), 1);
    QCOMPARE(w.sgDetail->text(0, 1), u"SJ002"_s);
    // A new run keeps the detail grid as it was.
    w.panel()->btnStat->click();
    QCOMPARE(w.sgDetail->text(0, 1), u"SJ002"_s);
}

void TestStatWindows::saleListHasSixColumns()
{
    Fixture f;
    TfrmStatSale w;
    w.resize(1200, 800);
    w.show();
    QCOMPARE(w.windowTitle(), u"销量统计"_s);
    untickAll(w.panel());
    w.panel()->chkPayUnit->click();
    // Only the pay unit condition is ticked, with its first entry 澄川电子. The lines of SJ001 and
    // SJ002 group into 打印纸 12.5, 笔 0 and 墨盒 100, which total 112.50. SJ004 has no lines.
    w.panel()->btnStat->click();
    QCOMPARE(w.sg1->model()->columnCount(), 6);
    QCOMPARE(w.sg1->columnWidth(1), 250);
    QCOMPARE(w.sg1->rowCountShown(), 3); // 澄川电子: 打印纸, 笔, 墨盒
    QCOMPARE(w.resultGroup()->title(), u"统计结果 - 记录总数: 3    销售总额: 112.50"_s);
    grab(w, "sale-list");
}

void TestStatWindows::headingSortsNumbersAndDatesOnlyWithTwoRows()
{
    Fixture f;
    TfrmStatReceipt w;
    w.resize(1200, 800);
    w.show();
    untickAll(w.panel());
    w.panel()->btnStat->click();
    QHeaderView* header = w.sgMain->horizontalHeader();
    // The click lands 20 pixels inside heading 7 (总金额), which sorts ascending by amount.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(7) + 20, header->height() / 2));
    QCOMPARE(w.sgMain->text(0, 7), u"1.00"_s);
    // Sorted as text, "100.00" would come before "12.50"; sorted as numbers, it comes last of the
    // four.
    QCOMPARE(w.sgMain->text(3, 7), u"100.00"_s); // as numbers, not texts
    QVERIFY(header->isSortIndicatorShown());
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(2) + 20, header->height() / 2));
    // The date column sorts ascending, and the earliest date is SJ004's in September.
    QCOMPARE(w.sgMain->text(0, 2), u"2026-09-02 08:00:00"_s);
    QCOMPARE(w.sgMain->text(1, 2), u"2026-11-20"_s); // a midnight date sorts as a date
    // The exports write the grid as shown.
    QCOMPARE(w.grid()->sheet(u"收据统计"_s, {}).rows.at(0).at(1), u"SJ004"_s);

    // The number is entered first and then the box is ticked, so the next run finds exactly SJ001.
    w.panel()->edtReceiptNO->setText(u"SJ001"_s);
    w.panel()->chkReceiptNO->click();
    w.panel()->btnStat->click();
    // A new run hides the indicator of the earlier sort.
    QVERIFY(!header->isSortIndicatorShown());
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(2) + 20, header->height() / 2));
    // With a single row the heading click is ignored.
    QVERIFY(!header->isSortIndicatorShown()); // one row: nothing to sort
}

void TestStatWindows::styleChangeWaitsForStat()
{
    Fixture f;
    TfrmStatReceipt w;
    w.resize(1200, 800);
    w.show();
    untickAll(w.panel());
    w.panel()->btnStat->click();
    const QString caption = w.resultGroup()->title();
    // Index 1 is a chart style. The exports are disabled at once, but the shown grid does not
    // change.
    w.panel()->cbShowStyle->setCurrentIndex(1);
    QVERIFY(!w.panel()->btnExportExcel->isEnabled());
    QVERIFY(!w.panel()->btnExportHtml->isEnabled());
    QVERIFY(w.sgMain->isVisible()); // nothing changes until "统计"
    w.panel()->btnStat->click();
    QVERIFY(w.chart()->isVisible());
    QVERIFY(!w.sgMain->isVisible());
    // A chart run leaves the caption of the earlier list run in place.
    QCOMPARE(w.resultGroup()->title(), caption);
    QCOMPARE(w.chart()->pointCount(), 4);
    w.panel()->cbShowStyle->setCurrentIndex(0);
    // Going back to index 0 enables the exports again, while the chart stays until the next "统计".
    QVERIFY(w.panel()->btnExportDoc->isEnabled());
    QVERIFY(w.chart()->isVisible());
    w.panel()->btnStat->click();
    QVERIFY(w.sgMain->isVisible());
    QVERIFY(!w.chart()->isVisible());
}

void TestStatWindows::everyChartKind_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("sale");
    const char* names[] = {"bar", "pie", "line", "area", "point"};
    for (int k = 0; k < 5; ++k) {
        // Style k+1 is expected to give chart kind k: 1 bar, 2 pie, 3 line, 4 area and 5 point.
        QTest::addRow("receipt-%s", names[k]) << k + 1 << k << false;
        QTest::addRow("sale-%s", names[k]) << k + 1 << k << true;
    }
}

void TestStatWindows::everyChartKind()
{
    QFETCH(int, style);
    QFETCH(int, kind);
    QFETCH(bool, sale);
    Fixture f;
    std::unique_ptr<TfrmStatBase> w;
    if (sale)
        w = std::make_unique<TfrmStatSale>();
    else
        w = std::make_unique<TfrmStatReceipt>();
    w->resize(1200, 800);
    w->show();
    untickAll(w->panel());
    w->panel()->cbShowStyle->setCurrentIndex(style);
    w->panel()->btnStat->click();
    StatChartView* chart = w->chart();
    QCOMPARE(int(chart->kind()), kind);
    QCOMPARE(chart->title(), w->windowTitle()); // every mark fits: nothing to say in the title
    QCOMPARE(chart->caption(), w->windowTitle());
    // A mark for every point (a pie: every slice), the amount as the grid writes it.
    const QStringList expected =
        sale
            ? (kind == StatChartView::Pie ? QStringList{u"打印纸 12.50"_s, u"打印纸 1.00"_s, u"墨盒 100.00"_s}
                                          : QStringList{u"12.50"_s, u"1.00"_s, u"100.00"_s, u"0.00"_s})
            : (kind == StatChartView::Pie
                   ? QStringList{u"2026-12-01 09:30:00 12.50"_s, u"2026-11-20 100.00"_s,
                                 u"2026-12-10 16:05:09 1.00"_s, u"2026-09-02 08:00:00 9.00"_s}
                   : QStringList{u"12.50"_s, u"100.00"_s, u"1.00"_s, u"9.00"_s});
    QStringList marks;
    for (const StatChartView::Mark& m : chart->marks())
        marks.append(m.text);
    // Sales marks are compared as sorted lists, and receipt marks in the order they are drawn.
    if (sale)
        std::sort(marks.begin(), marks.end());
    QStringList sorted = expected;
    if (sale)
        std::sort(sorted.begin(), sorted.end());
    QCOMPARE(marks, sorted);
    // Of the four sale points, the 笔 line is worth 0.00, so the sale pie has three slices and a
    // footnote. No other case expects a footnote.
    QCOMPARE(chart->footnote().isEmpty(), !(sale && kind == StatChartView::Pie)); // the zero amount
    grab(*w, qPrintable(QString::fromLatin1(QTest::currentDataTag())));
}

void TestStatWindows::rememberedStyleOutsideTheListKeepsTheKind()
{
    Fixture f;
    // Style 9 is past the end of the list, so the box shows index -1 and an empty text, which
    // leads to a chart run.
    WriteIniInteger(u"Main"_s, u"StatShowStyle"_s, 9);
    TfrmStatReceipt w;
    w.show();
    QCOMPARE(w.panel()->cbShowStyle->currentIndex(), -1);
    w.panel()->btnStat->click();
    QVERIFY(w.chart()->isVisible()); // a chart run of the kind the chart has
    QCOMPARE(w.chart()->kind(), StatChartView::Bar);
}

void TestStatWindows::exportProposesNameAndWritesFile()
{
    Fixture f;
    TfrmStatReceipt w;
    w.show();
    untickAll(w.panel());
    w.panel()->btnStat->click();
    QTemporaryDir out;
    const QString path = out.filePath(u"结果.xlsx"_s);
    // The queued path is the answer to the next save dialog.
    f.env.dialogs.fileAnswers.enqueue(path);
    QTest::mouseClick(w.panel()->btnExportExcel, Qt::LeftButton);
    const Dialogs::FileRequest request = f.env.dialogs.fileRequests.constLast();
    // The proposed name combines the window title with the fixed date 2026-12-13.
    QCOMPARE(QFileInfo(request.fileName).fileName(), u"收据统计(统计时间2026年12月13日).xlsx"_s);
    QVERIFY(QFileInfo(request.folder).isDir()); // Documents, or home where there is none
    QCOMPARE(request.defaultSuffix, u"xlsx"_s);
    QCOMPARE(request.filter, u"Excel文件 (*.xlsx)"_s);
    QVERIFY(QFile::exists(path));
    QCOMPARE(f.env.dialogs.texts(Dialogs::Kind::Done), QStringList{u"导出成功！"_s});

    f.env.dialogs.fileAnswers.enqueue(out.filePath(u"结果.html"_s));
    QTest::mouseClick(w.panel()->btnExportHtml, Qt::LeftButton);
    QFile html(out.filePath(u"结果.html"_s));
    QVERIFY(html.open(QIODevice::ReadOnly));
    const QByteArray page = html.readAll();
    // The pay unit <b>&" must appear escaped in the HTML.
    QVERIFY(page.contains("&lt;b&gt;&amp;&quot;"));
    QVERIFY(page.contains("SJ004"));
    // A cancelled dialog writes nothing and says nothing.
    f.env.dialogs.clear();
    QTest::mouseClick(w.panel()->btnExportDoc, Qt::LeftButton);
    QVERIFY(f.env.dialogs.shown.isEmpty());
}

void TestStatWindows::exportFailureNamesTheFile()
{
    Fixture f;
    TfrmStatSale w;
    w.show();
    QTemporaryDir out;
    // The subfolder 没有 does not exist, so the Word export fails, and the error must name the path
    // with native separators.
    const QString path = out.filePath(u"没有/结果.docx"_s);
    f.env.dialogs.fileAnswers.enqueue(path);
    QTest::mouseClick(w.panel()->btnExportDoc, Qt::LeftButton);
    QVERIFY(f.env.dialogs.texts(Dialogs::Kind::Done).isEmpty());
    const QStringList errors = f.env.dialogs.texts(Dialogs::Kind::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.at(0).contains(QDir::toNativeSeparators(path)), qPrintable(errors.at(0)));
}

void TestStatWindows::exportBeforeAnyRunWritesHeadingsAndOneEmptyRow_data()
{
    QTest::addColumn<bool>("receipts");
    QTest::addColumn<QString>("suffix");
    for (const QString& suffix : {u"xlsx"_s, u"docx"_s, u"html"_s}) {
        QTest::addRow("收据统计 %s", qPrintable(suffix)) << true << suffix;
        QTest::addRow("销量统计 %s", qPrintable(suffix)) << false << suffix;
    }
}

void TestStatWindows::exportBeforeAnyRunWritesHeadingsAndOneEmptyRow()
{
    QFETCH(bool, receipts);
    QFETCH(QString, suffix);
    Fixture f;
    // The style is restored without its change handler, so the exports stay enabled even though
    // the style is a chart style.
    WriteIniInteger(u"Main"_s, u"StatShowStyle"_s, 2); // a chart style: the exports stay enabled
    std::unique_ptr<TfrmStatBase> w;
    if (receipts)
        w = std::make_unique<TfrmStatReceipt>();
    else
        w = std::make_unique<TfrmStatSale>();
    w->show();
    const int columns = receipts ? 9 : 6;
    // With no run made, the sheet holds the single empty row that setColumns puts in.
    QCOMPARE(w->grid()->sheet(w->windowTitle(), {}).rows,
             QList<QStringList>{QStringList(columns, QString())});
    QTemporaryDir out;
    const QString path = out.filePath(u"结果."_s + suffix);
    f.env.dialogs.fileAnswers.enqueue(path);
    QPushButton* button = suffix == u"xlsx"_s   ? w->panel()->btnExportExcel
                          : suffix == u"docx"_s ? w->panel()->btnExportDoc
                                                : w->panel()->btnExportHtml;
    QVERIFY(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(f.env.dialogs.texts(Dialogs::Kind::Done), QStringList{u"导出成功！"_s});
    QVERIFY(QFile::exists(path)); // its rows are read back in the exports' own test
    if (suffix == u"html"_s) {
        QFile html(path);
        QVERIFY(html.open(QIODevice::ReadOnly));
        const QByteArray page = html.readAll();
        // There are two table rows, the headings and the one empty row, and that row has one cell
        // per column.
        QCOMPARE(page.count("<tr"), 2);
        QCOMPARE(page.count("<td"), columns);
    }
}

void TestStatWindows::cancelledExportLeavesNothing_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("cancel");
    for (const QString& suffix : {u"xlsx"_s, u"docx"_s, u"html"_s}) {
        QTest::addRow("%s cancelled", qPrintable(suffix)) << suffix << true;
        QTest::addRow("%s to the end", qPrintable(suffix)) << suffix << false;
    }
}

/// A long export reports its progress through the window's progress seam; answering "cancel"
/// leaves no file and no temporary behind and says nothing.
void TestStatWindows::cancelledExportLeavesNothing()
{
    QFETCH(QString, suffix);
    QFETCH(bool, cancel);
    Fixture f;
    // 5000 receipts dated in December are added, which with the fixture's four gives 5004 rows in
    // the month.
    f.env.exec(
        u"with recursive n(i) as (select 1 union all select i + 1 from n where i < 5000) "
        "insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, PayUnit, PayType, Accountant, Payee, "
        "TotalMoney, TotalMoneyBig, Remark) select 'B' || i, '2026-12-05 10:00:00', '澄川电子', '现金', "
        "'李会计', '王收款', i * 1.5, '', '' from n"_s);
    TfrmStatReceipt w;
    w.show();
    untickAll(w.panel());
    w.panel()->btnStat->click();
    QCOMPARE(w.sgMain->rowCountShown(), 5004);
    QList<std::pair<qsizetype, qsizetype>> reports;
    // Each progress callback records its (done, total) pair and answers !cancel, so a cancelled
    // case stops at its first report.
    w.setProgressMaker([&reports, cancel] {
        return [&reports, cancel](qsizetype done, qsizetype total) {
            reports.append({done, total});
            return !cancel;
        };
    });
    QTemporaryDir out;
    const QString path = out.filePath(u"结果."_s + suffix);
    f.env.dialogs.fileAnswers.enqueue(path);
    if (suffix == u"xlsx"_s)
        w.btnExportExcelClick();
    else if (suffix == u"docx"_s)
        w.btnExportDocClick();
    else
        w.btnExportHtmlClick();
    QVERIFY(!reports.isEmpty());
    // The first report carries the full row count of 5004 as its total.
    QCOMPARE(reports.constFirst().second, 5004);
    QVERIFY(f.env.dialogs.texts(Dialogs::Kind::Error).isEmpty());
    if (cancel) {
        QCOMPARE(reports.size(), 1); // stopped at the first answer
        QVERIFY(f.env.dialogs.texts(Dialogs::Kind::Done).isEmpty());
        // The listing includes hidden and system files, so a temporary file left behind would also
        // be caught.
        QVERIFY(QDir(out.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());
    } else {
        QCOMPARE(reports.constLast().first, 4000);
        QCOMPARE(f.env.dialogs.texts(Dialogs::Kind::Done), QStringList{u"导出成功！"_s});
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{QFileInfo(path).fileName()});
    }
}

/// The receipt grid reads its rows as they are shown; sorted by a heading it still exports every
/// row in the shown order, and a click shows the lines of the receipt in the clicked row.
void TestStatWindows::sortedManyReceiptsExportInTheShownOrder()
{
    Fixture f;
    // The amounts are (i % 500) * 1.5, so the largest, 499 * 1.5 = 748.50, is shared by B499, B999
    // and the other receipts whose number ends the same way up to B2999.
    f.env.exec(
        u"with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000) "
        "insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, PayUnit, PayType, Accountant, Payee, "
        "TotalMoney, TotalMoneyBig, Remark) select 'B' || i, '2026-12-05 10:00:00', '澄川电子', '现金', "
        "'李会计', '王收款', (i % 500) * 1.5, '', '' from n"_s);
    TfrmStatReceipt w;
    w.resize(1200, 800);
    w.show();
    untickAll(w.panel());
    w.panel()->btnStat->click();
    // The caption must equal the one that Statistics::ReceiptList gives for empty conditions.
    QCOMPARE(w.resultGroup()->title(), Statistics::ReceiptList(StatConditions{}).caption);
    QHeaderView* header = w.sgMain->horizontalHeader();
    const QPoint amountHeading(header->sectionViewportPosition(7) + 20, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, amountHeading);
    // The second click on the same heading reverses the order to largest first.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, amountHeading); // largest first
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(w.sgMain->text(0, 7), u"748.50"_s);
    QCOMPARE(w.sgMain->text(0, 1), u"B499"_s); // equal amounts keep their running order
    // The 序号 column keeps the number the row had before the sort.
    QCOMPARE(w.sgMain->text(0, 0), u"503"_s);
    const StatSheet sheet = w.grid()->sheet(w.windowTitle(), {});
    // The sheet holds all 3004 rows, not just those read so far.
    QCOMPARE(sheet.rows.size(), 3004);
    for (int r : {0, 1, 1500, 3003})
        for (int c = 0; c < 9; ++c)
            QCOMPARE(sheet.cell(r, c), w.sgMain->text(r, c));
    int sj002 = 0;
    // SJ002 is found in the sorted order, scrolled into view and clicked, and its line 墨盒 is then
    // shown.
    while (sj002 < w.sgMain->rowCountShown() && w.sgMain->text(sj002, 1) != u"SJ002"_s)
        ++sj002;
    w.sgMain->scrollTo(w.sgMain->model()->index(sj002, 1));
    clickRow(w.sgMain, sj002);
    QCOMPARE(w.sgMain->currentIndex().row(), sj002);
    QCOMPARE(w.sgDetail->text(0, 2), u"墨盒"_s);
    grab(w, "receipt-sorted");
}

/// Exports a 1 000-receipt result through the window in the three forms into the folder
/// RECEIPTS_EXPORT_SAMPLES names, beside grid.tsv with the grid's texts as shown, for comparing
/// with what an office suite reads from the files.
void TestStatWindows::thousandReceiptsForAnOfficeSuite()
{
    const QString folder = qEnvironmentVariable("RECEIPTS_EXPORT_SAMPLES");
    if (folder.isEmpty())
        QSKIP("RECEIPTS_EXPORT_SAMPLES names no folder");
    Fixture f;
    // 996 receipts are added, which with the fixture's four gives 1000. Every third remark holds
    // quotes and a comma to test how the files quote text.
    f.env.exec(
        u"with recursive n(i) as (select 1 union all select i + 1 from n where i < 996) "
        "insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, PayUnit, PayType, Accountant, Payee, "
        "TotalMoney, TotalMoneyBig, Remark) select 'B' || i, '2026-12-05 10:00:00', '澄川电子', '现金', "
        "'李会计', '王收款', i * 1.005, '', case when i % 3 = 0 then '含\"引号\"与,逗号' else '' end "
        "from n"_s);
    TfrmStatReceipt w;
    w.show();
    untickAll(w.panel());
    w.panel()->btnStat->click();
    QCOMPARE(w.sgMain->rowCountShown(), 1000);
    // The answers are queued in the same order as the three export calls below.
    for (const QString& suffix : {u"xlsx"_s, u"docx"_s, u"html"_s})
        f.env.dialogs.fileAnswers.enqueue(folder + u"/收据统计."_s + suffix);
    w.btnExportExcelClick();
    w.btnExportDocClick();
    w.btnExportHtmlClick();
    QCOMPARE(f.env.dialogs.texts(Dialogs::Kind::Done).size(), 3);
    QFile grid(folder + u"/grid.tsv"_s);
    QVERIFY(grid.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QStringList headings;
    for (int c = 0; c < 9; ++c)
        headings.append(w.sgMain->model()->headerData(c, Qt::Horizontal).toString());
    // The file gets one line of headings, then one line per shown row, with tab-separated cells in
    // UTF-8.
    grid.write((headings.join(u'\t') + u'\n').toUtf8());
    for (int r = 0; r < w.sgMain->rowCountShown(); ++r) {
        QStringList cells;
        for (int c = 0; c < 9; ++c)
            cells.append(w.sgMain->text(r, c));
        grid.write((cells.join(u'\t') + u'\n').toUtf8());
    }
}

void TestStatWindows::manyPointsThinTheLabels()
{
    StatChartView chart;
    chart.resize(1000, 600);
    QList<StatPoint> points;
    // 10000 points with 28 different labels and values from 0 to 96.
    for (int i = 0; i < 10000; ++i)
        points.append({QStringLiteral("2026-12-%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0')), double(i % 97),
                       QString::number(i % 97) + QStringLiteral(".00")});
    for (StatChartView::Kind kind : {StatChartView::Bar, StatChartView::Line, StatChartView::Point}) {
        chart.showPoints(u"收据统计"_s, kind, points);
        const qsizetype labels = chart.axisLabels().size();
        // Labels along the axis are thinned to between 5 and 30, whatever the number of points.
        QVERIFY2(labels <= 30 && labels >= 5, qPrintable(QString::number(labels)));
        // Ten thousand marks cannot fit: none is drawn, and the title says so.
        QVERIFY(chart.marks().isEmpty());
        QCOMPARE(chart.title(), u"收据统计（10000 个点，数值标记放不下，未标出）"_s);
        QVERIFY(chart.notice().isEmpty());
    }
}

namespace {

QList<StatPoint> amounts(int count, bool withNegative)
{
    QList<StatPoint> points;
    for (int i = 0; i < count; ++i) {
        // i * 7919 % 1000 spreads the values. For example, i = 2 gives 838 * 123.45 + 0.005, about
        // 103451.1. With negative amounts, every fifth point starting at i = 2 loses 200000, so
        // this one becomes negative.
        const Decimal value = Decimal::fromDouble((i * 7919 % 1000) * 123.45 + 0.005) -
                              (withNegative && i % 5 == 2 ? Decimal::fromInt(200000) : Decimal());
        const QString text = AmountText(value);
        points.append({u"2026-11-%1"_s.arg(i % 28 + 1, 2, 10, QLatin1Char('0')), text.toDouble(), text});
    }
    return points;
}

} // namespace

void TestStatWindows::marksNeverOverlap_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("negative");
    QTest::addColumn<bool>("allMarked");
    const char* names[] = {"bar", "pie", "line", "area", "point"};
    // Side by side, upright, none at all; pie labels beside the pie, a legend, neither.
    const int counts[] = {5, 40, 200};
    for (int k = 0; k < 5; ++k)
        for (int count : counts)
            for (bool negative : {false, true})
                QTest::addRow("%s-%d%s", names[k], count, negative ? "-negative" : "")
                    << k << count << negative << (count < 200);
}

void TestStatWindows::marksNeverOverlap()
{
    QFETCH(int, kind);
    QFETCH(int, count);
    QFETCH(bool, negative);
    QFETCH(bool, allMarked);
    StatChartView chart;
    chart.resize(1200, 700);
    chart.show();
    const QList<StatPoint> points = amounts(count, negative);
    chart.showPoints(u"收据统计"_s, StatChartView::Kind(kind), points);
    const QList<StatChartView::Mark>& marks = chart.marks();
    // Half a pixel of slack on each side allows for fractional mark rectangles.
    const QRectF bounds = QRectF(chart.rect()).adjusted(-0.5, -0.5, 0.5, 0.5);
    for (int a = 0; a < marks.size(); ++a) {
        QVERIFY2(bounds.contains(marks.at(a).rect), qPrintable(marks.at(a).text));
        for (int b = a + 1; b < marks.size(); ++b)
            QVERIFY2(!marks.at(a).rect.intersects(marks.at(b).rect),
                     qPrintable(marks.at(a).text + u" / "_s + marks.at(b).text));
    }
    qsizetype drawn = count;
    if (kind == StatChartView::Pie)
        drawn = std::count_if(points.begin(), points.end(), [](const StatPoint& p) { return p.value > 0; });
    if (allMarked) {
        QCOMPARE(marks.size(), drawn);
        QCOMPARE(chart.title(), u"收据统计"_s);
    } else {
        QVERIFY(marks.isEmpty());
        QVERIFY(chart.title().startsWith(u"收据统计（"_s));
    }
    for (const StatChartView::Mark& m : marks)
        QVERIFY2(!m.text.contains(u'e'), qPrintable(m.text));
}

void TestStatWindows::pieLeavesOutNegativeAmounts()
{
    StatChartView chart;
    chart.resize(900, 600);
    chart.show();
    chart.showPoints(u"销量统计"_s, StatChartView::Pie,
                     {{u"纸"_s, 12345678.9, u"12345678.90"_s},
                      {u"退货"_s, -20.5, u"-20.50"_s},
                      {u"笔"_s, 1.01, u"1.01"_s},
                      {u"退款"_s, -0.25, u"-0.25"_s},
                      {u"赠品"_s, 0, u"0.00"_s}});
    // Only the two positive amounts become marks. The two negative amounts, -20.5 - 0.25 = -20.75,
    // and the one zero are counted in the footnote.
    QCOMPARE(chart.marks().size(), 2);
    QCOMPARE(chart.marks().at(0).text, u"纸 12345678.90"_s);
    QCOMPARE(chart.marks().at(1).text, u"笔 1.01"_s);
    QCOMPARE(chart.footnote(),
             u"饼图只画正数金额：2 项金额为负数（合计 -20.75），1 项金额为零，未画入饼图。"_s);
    // A slice too thin to see still has its label, apart from the large one's.
    QVERIFY(!chart.legendShown());
    QVERIFY(!chart.marks().at(0).rect.intersects(chart.marks().at(1).rect));
    // Too narrow for labels on both sides: a legend beside the pie, amounts as in the grid.
    chart.resize(330, 600);
    QVERIFY(chart.legendShown());
    QCOMPARE(chart.marks().size(), 2);
    QCOMPARE(chart.marks().at(0).text, u"纸 12345678.90"_s);
    QVERIFY(!chart.marks().at(0).rect.intersects(chart.marks().at(1).rect));
    QVERIFY(!chart.marks().at(0).rect.intersects(chart.plotArea()));
}

void TestStatWindows::areaFillsToZero()
{
    StatChartView chart;
    chart.resize(800, 500);
    chart.show();
    chart.showPoints(u"收据统计"_s, StatChartView::Area,
                     {{u"a"_s, 300, u"300.00"_s}, {u"b"_s, 300, u"300.00"_s}, {u"c"_s, -300, u"-300.00"_s}});
    const QImage image = chart.grab().toImage();
    const QRectF plot = chart.plotArea();
    const double zero = chart.valueY(0);
    // With amounts of 300, 300 and -300, zero lies well inside the plot, at least 20 pixels from
    // either edge.
    QVERIFY(zero > plot.top() + 20 && zero < plot.bottom() - 20);
    const int x = int(plot.left() + plot.width() / 6); // over the first point
    const auto filled = [&](double y) { return image.pixelColor(x, int(y)) != QColor(Qt::white); };
    QVERIFY(filled((zero + chart.valueY(300)) / 2));       // between the line and zero
    // A point 30% of the way from zero down to the plot bottom, under a positive amount, must stay
    // white.
    QVERIFY(!filled(zero + (plot.bottom() - zero) * 0.3)); // below zero, under a positive amount: empty
}

void TestStatWindows::resultBeyondTheLimitOffersTheList()
{
    Fixture f;
    // One more receipt than a chart draws.
    f.env.exec(
        u"with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
        "insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, PayUnit, PayType, Accountant, Payee, "
        "TotalMoney, TotalMoneyBig, Remark) select 'B' || i, '2026-10-01 10:00:00', '澄川电子', '现金', "
        "'李会计', '王收款', i, '', '' from n"_s.arg(kChartPointLimit - 3));
    TfrmStatReceipt w;
    w.resize(1200, 800);
    w.show();
    untickAll(w.panel());
    w.panel()->cbShowStyle->setCurrentIndex(1);
    w.panel()->btnStat->click();
    StatChartView* chart = w.chart();
    QVERIFY(chart->isVisible());
    // Beyond the limit no points are drawn; the chart shows only the notice and the list button.
    QCOMPARE(chart->pointCount(), 0);
    QCOMPARE(chart->notice(),
             u"结果有 10001 行，超过图表能清楚显示的 10000 个点，未画出图表。请改看列表。"_s);
    QVERIFY(chart->listButton()->isVisible());
    grab(w, "receipt-too-many");
    QTest::mouseClick(chart->listButton(), Qt::LeftButton);
    // The list button picks style 0 as a user would: the choice is saved, the exports are enabled,
    // and a list run shows every row.
    QCOMPARE(w.panel()->cbShowStyle->currentIndex(), 0);
    QCOMPARE(ReadIniInteger(u"Main"_s, u"StatShowStyle"_s, -1), 0);
    QVERIFY(w.panel()->btnExportExcel->isEnabled());
    QVERIFY(w.sgMain->isVisible());
    QVERIFY(!chart->isVisible());
    QCOMPARE(w.sgMain->rowCountShown(), 10001);
}

void TestStatWindows::typingIntoTheDateBoxes_data()
{
    QTest::addColumn<QString>("start"); // "all": Ctrl+A; a number: the cursor there, nothing selected
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("date");
    QTest::addRow("whole date over all") << u"all"_s << u"2024/02/10"_s << QDate(2024, 2, 10);
    QTest::addRow("dashes, one-digit month and day") << u"all"_s << u"2024-2-9"_s << QDate(2024, 2, 9);
    QTest::addRow("digits only") << u"all"_s << u"20240229"_s << QDate(2024, 2, 29);
    QTest::addRow("year at its start") << u"0"_s << u"2023"_s << QDate(2023, 11, 13);
    QTest::addRow("year from its middle") << u"2"_s << u"2023"_s << QDate(2023, 11, 13);
    QTest::addRow("month") << u"5"_s << u"03"_s << QDate(2026, 3, 13);
    QTest::addRow("day at the end") << u"10"_s << u"05"_s << QDate(2026, 11, 5);
}

void TestStatWindows::typingIntoTheDateBoxes()
{
    QFETCH(QString, start);
    QFETCH(QString, typed);
    QFETCH(QDate, date);
    Fixture f;
    TfrmStatReceipt w;
    w.show();
    QDateEdit* box = w.panel()->deBegein;
    QCOMPARE(box->date(), QDate(2026, 11, 13));
    box->setFocus();
    auto* line = box->findChild<QLineEdit*>();
    QVERIFY(line);
    if (start == u"all"_s) {
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(line->selectedText(), line->text());
    } else {
        const int cursor = start.toInt();
        // In the "yyyy/MM/dd" text, positions 0 to 4 belong to the year, 5 to 7 to the month and 8
        // to 10 to the day. For example, cursor 10 sits at the end of a full day section, so typed
        // digits replace the day.
        box->setCurrentSection(cursor < 5   ? QDateTimeEdit::YearSection
                               : cursor < 8 ? QDateTimeEdit::MonthSection
                                            : QDateTimeEdit::DaySection);
        line->setCursorPosition(cursor);
        line->deselect();
    }
    QTest::keyClicks(box, typed);
    // Tab leaves the box and commits the typed date before it is read.
    QTest::keyClick(box, Qt::Key_Tab);
    QCOMPARE(box->date(), date);
    // The panel's conditions must see the typed begin date as well.
    QCOMPARE(w.panel()->conditions().begin, date);
}

void TestStatWindows::bothScreensAreRegistered()
{
    RegisterStatisticsScreens();
    for (const QString& entry : {u"收据统计"_s, u"销量统计"_s}) {
        // Each screen is looked up by its title, and the window its factory creates must carry
        // that same title.
        const ScreenRegistry::Factory create = ScreenRegistry::find(entry);
        QVERIFY(create);
        const std::unique_ptr<QWidget> screen(create());
        QCOMPARE(screen->windowTitle(), entry);
    }
}

// The test main for GUI cases that runs TestStatWindows.
RECEIPTS_GUI_TEST_MAIN(TestStatWindows)
#include "test_statwindows.moc"
