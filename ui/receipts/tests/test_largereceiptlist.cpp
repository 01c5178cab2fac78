#include "core/receipts/ReceiptListModel.h"
#include "core/receipts/ReceiptStore.h"
#include "core/users/Session.h"
#include "tests/support/GuiTestMain.h"
#include "tests/support/TestEnvironment.h"
#include "ui/common/ReceiptsApplication.h"
#include "ui/receipts/TfrmPrint.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

namespace {

constexpr int kReceipts = 100000;

/// A database holding 100 000 receipts over some three years.
void fillStore(const TestEnvironment& env)
{
    env.exec(
        QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                       "insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, PayUnit, PayType, Accountant, "
                       "Payee, TotalMoney, "
                       "TotalMoneyBig, Remark) "
                       "select printf('%07d', i), datetime('2013-01-01', '+' || (i * 1000) || ' seconds'), "
                       "'交款单位' || (i % 500), '现金', '李会计', '王收款', (i % 9973) * 1.25, '壹佰元', "
                       "'备注' || (i % 7) from n")
            .arg(kReceipts));
}

} // namespace

/// A list of 100 000 stored receipts behaves as a short one: counted, listed newest first, sorted
/// by a heading, every listed receipt deleted at once. How fast is the benchmark's business
/// (bench/, scripts/bench.sh).
class TestLargeReceiptList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fillOf100000Receipts()
    {
        TestEnvironment env;
        fillStore(env);
        ReceiptListModel list;
        const std::optional<QString> count = FillReceiptList(kFilterAll, list);
        QCOMPARE(count, std::optional<QString>(QString::number(kReceipts)));
        QCOMPARE(list.text(0, ReceiptListModel::ReceiptNOColumn), QStringLiteral("0100000"));
        // Read page by page, in order and by jumps, every row is the one the query order gives.
        QCOMPARE(list.text(kReceipts - 1, ReceiptListModel::ReceiptNOColumn), QStringLiteral("0000001"));
        QCOMPARE(list.text(54321, ReceiptListModel::NumberColumn), QStringLiteral("54322"));
        QCOMPARE(list.text(54321, ReceiptListModel::ReceiptNOColumn), QStringLiteral("0045679"));
        for (int row = 0; row < kReceipts; row += 997)
            QCOMPARE(list.text(row, ReceiptListModel::ReceiptNOColumn),
                     QStringLiteral("%1").arg(kReceipts - row, 7, 10, QLatin1Char('0')));

        // Deleting every listed receipt runs as one transaction, not one commit per receipt.
        const QStringList numbers = list.receiptNumbers();
        QCOMPARE(numbers.size(), kReceipts);
        QCOMPARE(numbers.first(), QStringLiteral("0100000"));
        SetCurrentUser(QStringLiteral("admin"), QStringLiteral("管理员"),
                       kPowerAdministrator); // deleting needs the rights
        QVERIFY(DeleteReceipts(numbers));
        QCOMPARE(env.scalar("select count(*) from tb_ReceiptMain"), QStringLiteral("0"));
    }

    void windowListAndSortOf100000Receipts()
    {
        TestEnvironment env;
        fillStore(env);
        SetCurrentUser(QStringLiteral("admin"), QString(), kPowerAdministrator);
        TfrmPrint window;
        window.resize(1400, 900);
        window.show(); // fills the list under the stored filter, 全部单据
        QCoreApplication::processEvents();
        QCOMPARE(window.findChild<QGroupBox*>(QStringLiteral("gbList"))->title(),
                 QStringLiteral("【收据列表】 总数: %1").arg(kReceipts));

        auto* grid = window.findChild<QTableView*>(QStringLiteral("sgList"));
        const QAbstractItemModel* model = grid->model();
        // The selected receipt stays selected when a heading sorts the list.
        grid->setCurrentIndex(model->index(2, 1));
        QCOMPARE(grid->currentIndex().data().toString(), QStringLiteral("0099998"));
        grid->horizontalHeader()->setSortIndicator(3, Qt::DescendingOrder);
        QCoreApplication::processEvents();
        QCOMPARE(model->index(0, 3).data().toString(), QStringLiteral("12465.00"));
        QCOMPARE(grid->currentIndex().data().toString(), QStringLiteral("0099998"));
        QCOMPARE(model->index(grid->currentIndex().row(), 3).data().toString(),
                 QString::number((99998 % 9973) * 1.25, 'f', 2));
        // Numbers as numbers, from either end, deep pages included.
        for (int row = 1; row < kReceipts; row += 1009)
            QVERIFY(model->index(row - 1, 3).data().toString().toDouble() >=
                    model->index(row, 3).data().toString().toDouble());
        grid->horizontalHeader()->setSortIndicator(4, Qt::AscendingOrder);
        QCOMPARE(model->index(0, 4).data().toString(), QStringLiteral("交款单位0"));
        QCOMPARE(model->index(kReceipts - 1, 4).data().toString(), QStringLiteral("交款单位99"));

        // Changing the filter refills the list newest first.
        auto* filter = window.findChild<QComboBox*>(QStringLiteral("cbListFilter"));
        Q_EMIT filter->activated(0);
        QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("0100000"));
        QCOMPARE(grid->currentIndex().row(), 0);
    }
};

RECEIPTS_GUI_TEST_MAIN(TestLargeReceiptList)
#include "test_largereceiptlist.moc"
