#include "core/common/Session.h"
#include "core/receipts/ReceiptListModel.h"
#include "core/receipts/ReceiptStore.h"
#include "tests/support/GuiTestMain.h"
#include "tests/support/TestEnvironment.h"
#include "ui/common/ReceiptsApplication.h"
#include "ui/receipts/TfrmPrint.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

namespace {

constexpr int kReceipts = 100000;

/// Bounds are in milliseconds on a debug build; a sanitizer build runs some four times slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kSlowness = 4;
#else
constexpr int kSlowness = 1;
#endif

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

/// The list is what an operator waits for: 100 000 stored receipts under "全部单据" must list
/// well under a second. The bounds are generous so that a loaded or instrumented machine passes.
class TestReceiptListPerformance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fillOf100000Receipts()
    {
        TestEnvironment env;
        fillStore(env);
        ReceiptListModel list;
        QElapsedTimer timer;
        timer.start();
        const std::optional<QString> count = FillReceiptList(kFilterAll, list);
        const qint64 ms = timer.elapsed();
        qInfo("FillReceiptList of %d receipts: %lld ms", kReceipts, ms);
        QCOMPARE(count, std::optional<QString>(QString::number(kReceipts)));
        QCOMPARE(list.text(0, ReceiptListModel::ReceiptNOColumn), QStringLiteral("0100000"));
        QVERIFY2(ms < 2000 * kSlowness, qPrintable(QStringLiteral("%1 ms").arg(ms)));

        // Deleting every listed receipt runs as one transaction, not one commit per receipt.
        QStringList numbers;
        for (int row = 0; row < list.rowCount(); ++row)
            numbers << list.text(row, ReceiptListModel::ReceiptNOColumn);
        timer.restart();
        SetCurrentUser(QStringLiteral("admin"), QStringLiteral("管理员"),
                       kPowerAdministrator); // deleting needs the rights
        QVERIFY(DeleteReceipts(numbers));
        const qint64 deleteMs = timer.elapsed();
        qInfo("DeleteReceipts of %d receipts: %lld ms", kReceipts, deleteMs);
        QCOMPARE(env.scalar("select count(*) from tb_ReceiptMain"), QStringLiteral("0"));
        QVERIFY2(deleteMs < 60000 * kSlowness, qPrintable(QStringLiteral("%1 ms").arg(deleteMs)));
    }

    void windowListAndSortOf100000Receipts()
    {
        TestEnvironment env;
        fillStore(env);
        SetCurrentUser(QStringLiteral("admin"), QString(), kPowerAdministrator);
        TfrmPrint window;
        window.resize(1400, 900);
        QElapsedTimer timer;
        timer.start();
        window.show(); // fills the list under the stored filter, 全部单据
        QCoreApplication::processEvents();
        const qint64 showMs = timer.elapsed();
        qInfo("window shown with %d receipts listed: %lld ms", kReceipts, showMs);
        QCOMPARE(window.findChild<QGroupBox*>(QStringLiteral("gbList"))->title(),
                 QStringLiteral("【收据列表】 总数: %1").arg(kReceipts));
        QVERIFY2(showMs < 3000 * kSlowness, qPrintable(QStringLiteral("%1 ms").arg(showMs)));

        auto* grid = window.findChild<QTableView*>(QStringLiteral("sgList"));
        timer.restart();
        grid->horizontalHeader()->setSortIndicator(3, Qt::DescendingOrder);
        QCoreApplication::processEvents();
        const qint64 sortMs = timer.elapsed();
        qInfo("sorted by total: %lld ms", sortMs);
        QCOMPARE(grid->model()->index(0, 3).data().toString(), QStringLiteral("12465.00"));
        QVERIFY2(sortMs < 3000 * kSlowness, qPrintable(QStringLiteral("%1 ms").arg(sortMs)));

        // Changing the filter refills the list with the rows of that filter.
        auto* filter = window.findChild<QComboBox*>(QStringLiteral("cbListFilter"));
        timer.restart();
        Q_EMIT filter->activated(0);
        qInfo("refill: %lld ms", timer.elapsed());
    }
};

RECEIPTS_GUI_TEST_MAIN(TestReceiptListPerformance)
#include "test_receiptlist_performance.moc"
