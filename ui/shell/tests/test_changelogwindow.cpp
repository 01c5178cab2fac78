/*
 * Drives the change-log window as an administrator and as an ordinary user. The first test builds
 * a fixed history through the receipt core: two receipts stored, one voided, one deleted and its
 * number reused. It then queries with filters, opens the before and after of the deletion,
 * restores it under a new number, runs the check before and after a direct table edit, and
 * exports. The second test clicks every action as an ordinary user and expects only rights tips
 * and an empty grid. Each test owns a TestEnvironment whose dialog recorder supplies the answers
 * and keeps the messages that are checked.
 */
#include "core/common/Decimal.h"
#include "core/common/Money.h"
#include "core/masterdata/TextTableModel.h"
#include "core/receipts/ReceiptEditorFlow.h"
#include "core/receipts/ReceiptLinesModel.h"
#include "core/receipts/ReceiptStore.h"
#include "core/receipts/ReceiptVoid.h"
#include "core/shell/ChangeLogView.h"
#include "core/storage/ChangeLog.h"
#include "core/users/Session.h"
#include "tests/support/Child.h"
#include "tests/support/GuiTestMain.h"
#include "tests/support/ScriptedModalRunner.h"
#include "tests/support/TestEnvironment.h"
#include "ui/common/LineQuestion.h"
#include "ui/shell/TfrmChangeLog.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QQueue>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>

namespace {

// Stores one receipt with a single line whose price and amount come from `total`. It returns the
// number AddReceipt gave back, or an empty string when it gave none, so a failed store shows up in
// the caller's QCOMPARE.
QString store(const QString& number, const QString& total)
{
    ReceiptLinesModel grid;
    grid.setCell(1, ReceiptLinesModel::ProductColumn, QStringLiteral("纸"));
    grid.setCell(1, ReceiptLinesModel::QuantityColumn, QStringLiteral("1"));
    grid.setCell(1, ReceiptLinesModel::PriceColumn, total);
    grid.setCell(1, ReceiptLinesModel::AmountColumn, AmountText(total));
    ReceiptEntry e;
    e.receiptNO = number;
    e.date = QDate(2020, 1, 2);
    e.time = QTime(3, 4);
    e.payUnit = QStringLiteral("澄川电子");
    e.totalMoney = total;
    e.totalMoneyBig = GetMoneyBig(Decimal::parse(total));
    return ReceiptEditorFlow::AddReceipt(*ReceiptEditorFlow::CheckReceipt(e), grid).value_or(QString());
}

} // namespace

/// The change log window: filters, the before and after of a row, the check, bringing a deleted
/// receipt back and the export; administrators only.
class TestChangeLogWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void filtersShowsAndRestores()
    {
        TestEnvironment env;
        SetCurrentUser(QStringLiteral("admin"), QStringLiteral("管理员"), kPowerAdministrator);
        // These five steps make the five log rows: add 000001, add 000002, void 000002, delete
        // 000001, add 000001 again. The deleted receipt held a total of 5, which the restore later
        // brings back.
        QCOMPARE(store("000001", "5"), QStringLiteral("000001"));
        QCOMPARE(store("000002", "7"), QStringLiteral("000002"));
        QVERIFY(ReceiptVoid::voidReceipt("000002", QStringLiteral("开错")));
        QVERIFY(DeleteReceipt("000001"));
        QCOMPARE(store("000001", "9"), QStringLiteral("000001"));

        TfrmChangeLog window;
        window.show();
        child<QPushButton>(&window, "btnQuery")->click();
        QCOMPARE(window.gridModel()->rowCount(), 5);
        // Row 2 is the middle of the five rows, which is the void step whichever way the grid
        // orders them.
        QCOMPARE(window.gridModel()->text(2, ChangeLogView::OperationColumn), ChangeLog::kVoidReceipt);
        QCOMPARE(window.gridModel()->text(2, ChangeLogView::SummaryColumn), QStringLiteral("作废原因：开错"));
        QCOMPARE(window.gridModel()->text(2, ChangeLogView::UserColumn), QStringLiteral("admin"));

        child<QComboBox>(&window, "cbOperation")->setCurrentText(ChangeLog::kDeleteReceipt);
        child<QPushButton>(&window, "btnQuery")->click();
        QCOMPARE(window.gridModel()->rowCount(), 1);
        child<QComboBox>(&window, "cbOperation")->setCurrentIndex(0);
        child<QLineEdit>(&window, "edtReceiptNO")->setText(QStringLiteral("000002"));
        child<QPushButton>(&window, "btnQuery")->click();
        // Two rows name 000002: its add and its void.
        QCOMPARE(window.gridModel()->rowCount(), 2);
        child<QLineEdit>(&window, "edtReceiptNO")->clear();
        child<QComboBox>(&window, "cbOperation")->setCurrentText(ChangeLog::kDeleteReceipt);
        child<QPushButton>(&window, "btnQuery")->click();

        // The deleted receipt side by side: before it held its content, after nothing.
        auto* grid = child<QTableView>(&window, "sgList");
        // The delete filter leaves a single row, so row 0 is the deletion.
        grid->setCurrentIndex(window.gridModel()->index(0, 0));
        window.sgListDblClick();
        QVERIFY(window.detailWindow());
        QVERIFY(child<QPlainTextEdit>(window.detailWindow(), "memBefore")
                    ->toPlainText()
                    .contains(QStringLiteral("总金额：5.00")));
        QCOMPARE(child<QPlainTextEdit>(window.detailWindow(), "memAfter")->toPlainText(), QString());

        // Its number is taken again: a new one is asked for.
        QStringList prompts;
        ScriptedModalRunner questions;
        questions.handlers.append(AnswerLine([&prompts](const QString&, const QString& prompt) {
            prompts << prompt;
            return std::optional<QString>(QStringLiteral("R-1"));
        }));
        // 000001 was stored again after the delete, so the restore must ask for a new number. The
        // handler keeps the prompt and answers R-1.
        child<QPushButton>(&window, "btnRestore")->click();
        QCOMPARE(prompts, QStringList{QStringLiteral("收据编号“000001”已被使用，请输入新的收据编号：")});
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Done), QStringList{QStringLiteral("收据已恢复。")});
        QCOMPARE(env.scalar("select TotalMoney from tb_ReceiptMain where ReceiptNO = 'R-1'"),
                 QStringLiteral("5"));

        // Six rows: the five from the setup plus the restore.
        child<QPushButton>(&window, "btnCheck")->click();
        QVERIFY(env.dialogs.texts(Dialogs::Kind::Done)
                    .constLast()
                    .startsWith(QStringLiteral("操作日志完好：共 6 行。")));
        // Changes the table directly, without writing a log row, so the next check must name
        // 000002 as no longer matching its log.
        env.exec("update tb_ReceiptMain set PayUnit = 'x' where ReceiptNO = '000002'");
        child<QPushButton>(&window, "btnCheck")->click();
        QVERIFY(env.dialogs.texts(Dialogs::Kind::Error).constLast().contains(QStringLiteral("000002")));

        const QString xlsx = env.dataFolder() + QStringLiteral("/日志.xlsx");
        // Queued before the click, because the save dialog takes its path from this queue.
        env.dialogs.fileAnswers.enqueue(xlsx);
        child<QComboBox>(&window, "cbOperation")->setCurrentIndex(0);
        child<QPushButton>(&window, "btnExport")->click();
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Done).constLast(), QStringLiteral("导出成功！"));
        QVERIFY(QFileInfo(xlsx).size() > 0);
    }

    void plainUserIsRefused()
    {
        TestEnvironment env;
        SetCurrentUser(QStringLiteral("clerk"), QString(), kPowerOrdinary);
        TfrmChangeLog window;
        // Four clicks give four tips in button order. The restore has its own wording, and the
        // other three share the log one.
        for (const char* button : {"btnQuery", "btnCheck", "btnRestore", "btnExport"})
            child<QPushButton>(&window, button)->click();
        const QString log = RightsTipText(QStringLiteral("只有管理员可以查看操作日志。"));
        QCOMPARE(
            env.dialogs.texts(Dialogs::Kind::Tip),
            (QStringList{log, log, RightsTipText(QStringLiteral("只有管理员可以恢复删除的收据。")), log}));
        QCOMPARE(window.gridModel()->rowCount(), 0);
    }
};

RECEIPTS_GUI_TEST_MAIN(TestChangeLogWindow)
#include "test_changelogwindow.moc"
