/*
 * Checks the receipt numbering that all workstations share through the server table
 * tb_ReceiptNumbering. Each test builds its own server TestEnvironment, so every test starts from
 * the default numbering. The tests cover four things: values are stored in the table and not in
 * the settings file; the running part advances without losing its zero-padded width; a number
 * taken inside a Transaction goes back when that transaction rolls back; and AddReceipt with
 * NextRunning passes over numbers already stored. The last two tests run several threads at once
 * through `together` and then check that no number was given twice and none was skipped.
 */
#include "core/common/AppError.h"
#include "core/common/Clock.h"
#include "core/common/Money.h"
#include "core/receipts/ReceiptEditorFlow.h"
#include "core/receipts/ReceiptLinesModel.h"
#include "core/receipts/ReceiptNumbering.h"
#include "core/settings/IniHelper.h"
#include "core/storage/Database.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestMain.h"

#include <QSet>
#include <QTest>
#include <QThread>
#include <functional>

/// The numbering every workstation shares on the server: one row, taken and advanced in one
/// statement, never the same number twice and no number left out.
class TestSharedNumbering : public QObject
{
    Q_OBJECT

    /// Runs `work` on `count` threads at once, each on a connection of its own.
    static void together(int count, const std::function<void(int)>& work)
    {
        // All threads are created before any is started, so that they start as close together as
        // possible and actually compete for the shared row.
        QList<QThread*> threads;
        for (int i = 0; i < count; ++i)
            threads.append(QThread::create([i, work] {
                work(i);
                // Database::closeAll runs on the worker thread itself, after its work is done, so
                // the connection that thread opened is closed before the thread ends.
                Database::closeAll();
            }));
        for (QThread* t : threads)
            t->start();
        // A QThread must not be destroyed while it is still running, so each one is waited on
        // before it is deleted.
        for (QThread* t : threads) {
            t->wait();
            delete t;
        }
    }

    // Builds a valid header: a freshly read receipt number, a fixed date and time, and a total of
    // 12.50 together with the amount in words that GetMoneyBig produces. The result of
    // CheckReceipt is dereferenced directly, so this helper relies on the check passing.
    static ReceiptHeader header()
    {
        ReceiptEntry entry;
        entry.receiptNO = GetNewReceiptNO();
        entry.date = QDate(2026, 12, 13);
        entry.time = QTime(9, 30);
        entry.totalMoney = "12.50";
        entry.totalMoneyBig = GetMoneyBig(Decimal::parse("12.50"));
        return *ReceiptEditorFlow::CheckReceipt(entry);
    }

private Q_SLOTS:
    void valuesLiveInTheSharedTable()
    {
        TestEnvironment env(TestEnvironment::Kind::Server);
        // The clock is fixed so that the date part is predictable. With pre-date "-1", 2015-06-12
        // is expected to show up as "150612" between the prefix and the running part: 收 + 150612 +
        // 0099.
        Clock::setFixed(QDateTime(QDate(2015, 6, 12), QTime(14, 5, 9)));
        QVERIFY(SaveReceiptNumbering("收", "-1", "0099"));
        QCOMPARE(GetNewReceiptNO(), "收1506120099");
        QCOMPARE(GetReceiptNOPreCustom(), "收");
        QVERIFY(ReceiptNumberUsesDate());
        // The four-digit running part steps from 0099 to 0100 and keeps its width.
        IncReceiptNOBeginNum();
        QCOMPARE(GetReceiptNOBeginNum(), "0100");
        // The workstation's settings file keeps its own values untouched.
        QCOMPARE(ReadIniString("Main", "ReceiptNOBeginNum", "?"), "000001");
        // The columns are concatenated to show that the table holds "-1" exactly as saved, not the
        // date it expands to, and holds the running part after the step.
        QCOMPARE(env.scalar("select ReceiptNOPreCustom || ReceiptNOPreDate || ReceiptNOBeginNum "
                            "from tb_ReceiptNumbering"),
                 "收-10100");
    }

    // Three cases: a carry inside the width (000009 to 000010), all nines growing by one digit
    // (999 to 1000), and a single digit with no padding.
    void advancesKeepingTheWidth_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("leading zeros") << "000009"
                                       << "000010";
        QTest::newRow("grows") << "999"
                               << "1000";
        QTest::newRow("no zeros") << "7"
                                  << "8";
    }
    void advancesKeepingTheWidth()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        TestEnvironment env(TestEnvironment::Kind::Server);
        // With pre-date "0" the taken number is expected to be just the prefix and the running
        // part ("A" + before), with no date part.
        QVERIFY(SaveReceiptNumbering("A", "0", before));
        {
            // The number is taken inside a Transaction. Only the commit makes the step of the
            // running part stick.
            Transaction t;
            QCOMPARE(TakeSharedReceiptNO(), "A" + before);
            t.commit();
        }
        QCOMPARE(GetReceiptNOBeginNum(), after);
    }

    void aReceiptNotStoredGivesItsNumberBack()
    {
        TestEnvironment env(TestEnvironment::Kind::Server);
        {
            Transaction t;
            // A fresh server numbering starts at 000001. Because there is no commit, the
            // Transaction rolls back when it leaves the scope.
            QCOMPARE(TakeSharedReceiptNO(), "000001");
        } // rolled back
        // Reading 000001 again shows that the step was undone together with the transaction.
        QCOMPARE(GetNewReceiptNO(), "000001");
    }

    void addingTakesTheSharedNumberAndPassesOverTakenOnes()
    {
        TestEnvironment env(TestEnvironment::Kind::Server);
        // 000002 is already used, so the second add must skip it: it stores 000003 and leaves the
        // counter at 000004.
        env.exec("insert into tb_ReceiptMain (ReceiptNO) values ('000002')"); // given by hand
        // One filled row, the same as in the concurrent add test below.
        ReceiptLinesModel grid;
        grid.setCell(1, 1, "纸");
        grid.setCell(1, 3, "1");
        grid.setCell(1, 4, "12.50");
        grid.setCell(1, 5, "12.50");
        QCOMPARE(ReceiptEditorFlow::AddReceipt(header(), grid, ReceiptNumberSource::NextRunning), "000001");
        AdvanceAfterAddedReceipt(); // advanced already in the transaction: no second step
        QCOMPARE(ReceiptEditorFlow::AddReceipt(header(), grid, ReceiptNumberSource::NextRunning), "000003");
        QCOMPARE(GetReceiptNOBeginNum(), "000004");
        // The detail row is stored under the number that AddReceipt returned, not under the one
        // read into the header.
        QCOMPARE(env.scalar("select count(*) from tb_ReceiptDetail where ReceiptNO = '000003'"), "1");
    }

    void workstationsAtOnceNeverShareOrSkipANumber()
    {
        TestEnvironment env(TestEnvironment::Kind::Server);
        // 4 stations × 40 takes = 160 numbers taken.
        const int stations = 4;
        const int each = 40;
        QList<QStringList> taken(stations);
        together(stations, [&](int station) {
            for (int i = 0; i < each; ++i) {
                Transaction t;
                const QString number = TakeSharedReceiptNO();
                // Every fifth take (i = 4, 9, …, 39) leaves without committing, so 8 of each
                // station's 40 numbers roll back and must be given out again.
                if (i % 5 == 4)
                    continue; // not stored: the number goes back to the next one
                taken[station].append(number);
                t.commit();
            }
        });
        QSet<int> numbers;
        int count = 0;
        for (const QStringList& list : taken) {
            for (const QString& n : list) {
                // toInt drops the leading zeros, so "000017" counts as 17 and the range check
                // below can use plain integers.
                numbers.insert(n.toInt());
                ++count;
            }
        }
        // 4 × 40 × 4 / 5 = 128 committed numbers. They must be exactly 1 to 128.
        const int stored = stations * each * 4 / 5;
        QCOMPARE(count, stored);
        QCOMPARE(numbers.size(), stored); // no number twice
        for (int n = 1; n <= stored; ++n)
            QVERIFY2(numbers.contains(n), qPrintable(QString::number(n))); // none left out
        // After 128 numbers the counter reads "000129", padded to the default width of six.
        QCOMPARE(GetReceiptNOBeginNum(), QString::number(stored + 1).rightJustified(6, '0'));
    }

    void addFlowsAtOnceStoreEveryReceiptUnderItsOwnNumber()
    {
        TestEnvironment env(TestEnvironment::Kind::Server);
        const int stations = 3;
        const int each = 20;
        QList<QStringList> stored(stations);
        together(stations, [&](int station) {
            ReceiptLinesModel grid;
            grid.setCell(1, 1, "纸");
            grid.setCell(1, 3, "1");
            grid.setCell(1, 4, "12.50");
            grid.setCell(1, 5, "12.50");
            for (int i = 0; i < each; ++i) {
                // AddReceipt returns an empty result when a receipt is not stored, so only numbers
                // that were actually stored are collected.
                if (const auto number =
                        ReceiptEditorFlow::AddReceipt(header(), grid, ReceiptNumberSource::NextRunning))
                    stored[station].append(*number);
            }
        });
        QSet<QString> all;
        for (const QStringList& list : stored)
            all.unite(QSet<QString>(list.begin(), list.end()));
        // 60 distinct numbers whose largest is "000060" can only be 1 to 60, which is what the max
        // check below confirms.
        QCOMPARE(all.size(), stations * each);
        QCOMPARE(env.scalar("select count(distinct ReceiptNO) from tb_ReceiptMain"),
                 QString::number(stations * each));
        QCOMPARE(env.scalar("select max(ReceiptNO) from tb_ReceiptMain"),
                 QString::number(stations * each).rightJustified(6, '0'));
        QCOMPARE(env.scalar("select count(*) from tb_ReceiptDetail"), QString::number(stations * each));
        // No dialog was shown during any of the 60 adds, so none of them reported an error to the
        // user.
        QVERIFY(env.dialogs.shown.isEmpty());
    }
};

RECEIPTS_CORE_TEST_MAIN(TestSharedNumbering)
#include "test_sharednumbering.moc"
