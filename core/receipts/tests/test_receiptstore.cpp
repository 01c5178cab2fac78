/*
 * Tests for storing, finding, listing, editing and deleting receipts through ReceiptEditorFlow and
 * the store functions, checked against the tb_ReceiptMain and tb_ReceiptDetail rows they leave
 * behind. A receipt is stored in two steps: CheckReceipt validates a ReceiptEntry and returns a
 * header, or nothing after showing an error, and AddReceipt or EditReceipt then writes that header
 * with the lines of a ReceiptLinesModel grid. Numbers are compared without letter case through the
 * folded key column with its unique index, and a taken number is swapped for a free one taken from
 * the running numbering. Deleting and editing need the administrator power set by SetCurrentUser.
 * A failure part-way through must undo the whole receipt. Dialogs recorded in env.dialogs show
 * what the user was told, and most tests expect none.
 */
#include "core/common/AppError.h"
#include "core/common/Clock.h"
#include "core/common/Money.h"
#include "core/receipts/ReceiptEditorFlow.h"
#include "core/receipts/ReceiptLinesModel.h"
#include "core/receipts/ReceiptListModel.h"
#include "core/receipts/ReceiptNumbering.h"
#include "core/receipts/ReceiptStore.h"
#include "core/settings/AppPaths.h"
#include "core/settings/IniHelper.h"
#include "core/storage/Database.h"
#include "core/storage/ReceiptNumberKey.h"
#include "core/storage/StatementRunner.h"
#include "core/users/Session.h"
#include "tests/support/StoredAmountCases.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestMain.h"

#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

using C = ReceiptLinesModel;

namespace {

// Grid lines are numbered from 1; lines left unfilled stay empty and are skipped when storing, and
// the stored lines are renumbered without gaps.
void fillLine(ReceiptLinesModel& grid, int line, const QString& product, const QString& unit,
              const QString& quantity, const QString& price, const QString& amount,
              const QString& remark = QString())
{
    grid.setCell(line, C::ProductColumn, product);
    grid.setCell(line, C::UnitColumn, unit);
    grid.setCell(line, C::QuantityColumn, quantity);
    grid.setCell(line, C::PriceColumn, price);
    grid.setCell(line, C::AmountColumn, amount);
    grid.setCell(line, C::RemarkColumn, remark);
}

// All header fields are fixed except the number and the total; the total in words is derived from
// the total, so the two always agree.
ReceiptEntry entry(const QString& number, const QString& total)
{
    ReceiptEntry e;
    e.receiptNO = number;
    e.date = QDate(2015, 6, 12);
    e.time = QTime(14, 5, 9);
    e.payUnit = QStringLiteral("澄川电子");
    e.payType = QStringLiteral("现金");
    e.accountant = QStringLiteral("李会计");
    e.payee = QStringLiteral("王收款");
    e.remark = QStringLiteral("备注");
    e.totalMoney = total;
    // Decimal::parse reads the total exactly, e.g. "123574.45" gives 壹拾贰万叁千伍佰柒拾肆元肆角伍分.
    e.totalMoneyBig = GetMoneyBig(Decimal::parse(total));
    return e;
}

/// Stores a receipt with one line of `total` on the given date.
QString storeSimple(const QString& number, const QString& total, const QDateTime& when = QDateTime())
{
    ReceiptLinesModel grid;
    // One unit at a price equal to the total, so the line's amount equals the receipt total.
    fillLine(grid, 1, QStringLiteral("纸"), QStringLiteral("个"), QStringLiteral("1"), total,
             AmountText(total));
    ReceiptEntry e = entry(number, total);
    // An invalid (default) time keeps the fixed date and time from entry().
    if (when.isValid()) {
        e.date = when.date();
        e.time = when.time();
    }
    const auto header = ReceiptEditorFlow::CheckReceipt(e);
    if (!header)
        return {};
    return ReceiptEditorFlow::AddReceipt(*header, grid).value_or(QString());
}

/// Deleting and changing stored receipts is for administrators only.
void signInAsAdministrator()
{
    SetCurrentUser(QStringLiteral("admin"), QStringLiteral("管理员"), kPowerAdministrator);
}

// The count comes back as text, so adding two counts concatenates them: "00" means both tables are
// empty.
QString count(const TestEnvironment& env, const QString& table)
{
    return env.scalar(QStringLiteral("select count(*) from ") + table);
}

} // namespace

class TestReceiptStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addStoresHeaderLinesAndDigitBoxes()
    {
        TestEnvironment env;
        ReceiptLinesModel grid;
        fillLine(grid, 1, QStringLiteral(" 打印纸 A4 "), QStringLiteral("箱"), QStringLiteral("3"),
                 QStringLiteral("41.15"), QStringLiteral("123.45"), QStringLiteral("加急"));
        fillLine(grid, 3, QStringLiteral("墨盒"), QStringLiteral("个"), QStringLiteral("2"),
                 QStringLiteral("0"),
                 QStringLiteral("0.00")); // zero amount: not stored
        fillLine(grid, 5, QStringLiteral("订书机"), QStringLiteral("台"), QStringLiteral("1"),
                 QStringLiteral("123456"), QStringLiteral("123456.00"));
        fillLine(grid, 7, QStringLiteral("退货"), QStringLiteral("件"), QStringLiteral("-1"),
                 QStringLiteral("5"), QStringLiteral("-5.00"));
        const auto header =
            ReceiptEditorFlow::CheckReceipt(entry(QStringLiteral("000001"), QStringLiteral("123574.45")));
        QVERIFY(header);
        QCOMPARE(ReceiptEditorFlow::AddReceipt(*header, grid),
                 std::optional<QString>(QStringLiteral("000001")));
        QVERIFY(env.dialogs.shown.isEmpty());

        QCOMPARE(
            env.scalar(
                "select ReceiptNO || '|' || ReceiptDate || '|' || PayUnit || '|' || PayType || '|' || "
                "Accountant || '|' || Payee || '|' || TotalMoney || '|' || TotalMoneyBig || '|' || Remark "
                "from tb_ReceiptMain"),
            QStringLiteral("000001|2015-06-12 14:05:09|澄川电子|现金|李会计|王收款|123574.45|"
                           "壹拾贰万叁千伍佰柒拾肆元肆角伍分|备注"));
        QCOMPARE(count(env, "tb_ReceiptDetail"), QStringLiteral("3"));
        const QString line =
            "select \"index\", Product, ProUnit, Num, Price, SubTotal, Remark, Money9 || Money8 || Money7 || "
            "Money6 || Money5 || Money4 || Money3 || '.' || Money2 || Money1 from tb_ReceiptDetail "
            "where \"index\" = %1";
        // The product is trimmed, and the digit boxes join to ￥123.45: Money1 is 5 and Money2 4
        // after the point, Money3 to Money5 hold 3, 2, 1, and Money6 holds the currency sign.
        QCOMPARE(env.rows(line.arg(1)), QStringLiteral("1|打印纸 A4|箱|3|41.15|123.45|加急|￥123.45"));
        // Price and amount are stored without trailing zeros; 123456 fills Money3 to Money8, so
        // the sign moves to Money9.
        QCOMPARE(env.rows(line.arg(2)), QStringLiteral("2|订书机|台|1|123456|123456||￥123456.00"));
        // A negative amount puts the minus in the box left of the first digit and the sign left of
        // it: Money3 is 5, Money4 is -, Money5 is ￥.
        QCOMPARE(env.rows(line.arg(3)), QStringLiteral("3|退货|件|-1|5|-5||￥-5.00"));
        // Boxes left of the sign are stored as empty strings, not nulls, so the concatenation does
        // not become null.
        QCOMPARE(
            env.scalar(
                "select Money9 || ',' || Money8 || ',' || Money6 from tb_ReceiptDetail where \"index\" = 1"),
            QStringLiteral(",,￥"));
    }

    void zeroTotalIsRefused_data()
    {
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("shown");
        // Each row gives a total and the text shown for it in the error; 0.004 rounds to 0.00 and
        // is refused as zero.
        QTest::newRow("zero") << "0"
                              << "0.00";
        QTest::newRow("written as amount") << "0.00"
                                           << "0.00";
        QTest::newRow("rounds to zero") << "0.004"
                                        << "0.00";
    }
    void zeroTotalIsRefused()
    {
        QFETCH(QString, total);
        QFETCH(QString, shown);
        TestEnvironment env;
        // CheckReceipt returns no header and shows exactly one error naming the rounded total.
        QVERIFY(!ReceiptEditorFlow::CheckReceipt(entry("000001", total)));
        QCOMPARE(
            env.dialogs.texts(Dialogs::Kind::Error),
            QStringList{QStringLiteral("总金额不能为: ") + shown + QStringLiteral("\r\r无收据内容可保存！")});
    }

    void negativeTotalIsStored()
    {
        TestEnvironment env;
        QCOMPARE(storeSimple("000001", "-1.5"), QStringLiteral("000001"));
        // A negative total is accepted as typed, and its text in words starts with 负.
        QCOMPARE(env.scalar("select TotalMoney || TotalMoneyBig from tb_ReceiptMain"),
                 QStringLiteral("-1.5负壹元伍角零分"));
        QVERIFY(env.dialogs.shown.isEmpty());
    }

    void letterCaseIsFoldedBeyondAscii_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("same");
        // Full-width and Greek letters fold with their own case pairs, but an accent is not a
        // letter case and full-width letters are not their ASCII counterparts.
        QTest::newRow("ASCII") << "AbC-01"
                               << "aBc-01" << true;
        QTest::newRow("umlauts") << "ÄÖ1"
                                 << "äö1" << true;
        QTest::newRow("full-width") << "ＡＢ1"
                                    << "ａｂ1" << true;
        QTest::newRow("Greek") << "ΣΑ1"
                               << "σα1" << true;
        QTest::newRow("accent is no case") << "Ä1"
                                           << "A1" << false;
        QTest::newRow("full-width is not ASCII") << "ＡＢ1"
                                                 << "AB1" << false;
        QTest::newRow("other number") << "ÄÖ1"
                                      << "ÄÖ2" << false;
    }
    /// Numbers that differ only in letter case, in any script, are one number: the lookup finds it,
    /// a new receipt typed with it gets a fresh number, and the database refuses a second row.
    void letterCaseIsFoldedBeyondAscii()
    {
        QFETCH(QString, stored);
        QFETCH(QString, asked);
        QFETCH(bool, same);
        TestEnvironment env;
        QCOMPARE(storeSimple(stored, "8"), stored);
        // ReceiptExists finds the stored receipt exactly when the two spellings fold alike.
        QCOMPARE(ReceiptExists(asked), same);
        // When both spellings fold alike the second receipt gets a fresh number; otherwise it
        // keeps the asked one. Either way two receipts are stored.
        const QString second = storeSimple(asked, "9");
        QCOMPARE(second == asked, !same);
        QCOMPARE(env.scalar("select count(*) from tb_ReceiptMain"), QStringLiteral("2"));
        // A direct insert bypasses the store: asked with its folded key collides either with
        // itself, already stored, or with the stored spelling's key, so the unique index refuses
        // it in every row.
        QSqlQuery q(Database::connection());
        q.prepare("insert into tb_ReceiptMain (ReceiptNO, ReceiptNOKey) values (?, ?)");
        q.addBindValue(asked);
        q.addBindValue(ReceiptNumberKey(asked));
        QCOMPARE(q.exec(), false);
        QVERIFY(env.dialogs.shown.isEmpty());
    }

    /// A batch's numbers are looked up as ReceiptExists looks up each, in the order given, across
    /// more numbers than one read transaction takes; inside a transaction of this thread the
    /// lookups see its rows, and afterwards no lock is left on the file.
    void missingReceiptsAreFoundAsEachIsFound()
    {
        TestEnvironment env;
        QStringList asked;
        {
            Transaction writing;
            // 300 numbers are stored inside one open transaction, more than one read transaction
            // of the lookup takes, so the lookup has to read them in several parts.
            for (int i = 1; i <= 300; ++i) {
                const QString number = QStringLiteral("M%1").arg(i, 3, 10, QLatin1Char('0'));
                StatementRunner insert(QStringLiteral("insert into tb_ReceiptMain (ReceiptNO, ReceiptNOKey) "
                                                      "values (?, ?)"));
                insert.run({number, ReceiptNumberKey(number)});
                insert.keep();
                // Stored ones in another letter case, and numbers never stored, mixed.
                asked << (i % 3 == 0 ? number.toLower() : number) << QStringLiteral("X%1").arg(i);
            }
            // ÄÖ1 was never stored; M001 is asked twice and must be found again.
            asked << QStringLiteral("ÄÖ1") << QStringLiteral("M001");
            const QStringList inside = MissingReceipts(asked);
            // The lookup inside the writing transaction sees its uncommitted rows: the 300 X
            // numbers and ÄÖ1 are missing, 301 in all.
            QCOMPARE(inside.size(), 301);
            writing.commit();
        }
        QStringList expected;
        // The expected list is built with ReceiptExists one number at a time, so the batch result
        // must match it in content and order, from X1 to ÄÖ1.
        for (const QString& number : std::as_const(asked))
            if (!ReceiptExists(number))
                expected.append(number);
        QCOMPARE(expected.size(), 301);
        QCOMPARE(expected.first(), QStringLiteral("X1"));
        QCOMPARE(expected.last(), QStringLiteral("ÄÖ1"));
        QCOMPARE(MissingReceipts(asked), expected);
        // An empty request gives an empty result.
        QCOMPARE(MissingReceipts({}), QStringList());
        // Another connection writes at once: the read transactions have let the file go.
        if (!env.usesServer())
            QCOMPARE(TestEnvironment::writeFromAnotherConnection(), QString());
        QVERIFY(env.dialogs.shown.isEmpty());
    }

    /// A database of an earlier version gets the key column, its index and the sort indexes when
    /// it is opened; two numbers stored there that fold alike both stay and are both found.
    void earlierDatabaseIsUpgradedAtOpen()
    {
        TestEnvironment env;
        if (env.usesServer())
            QSKIP("only a local file of an earlier version is upgraded; the server schema is loaded whole");
        // The database is turned back into its earlier form: the key column and the three indexes
        // are removed, and rows are stored without keys.
        env.exec("drop index ux_ReceiptMain_ReceiptNOKey");
        env.exec("drop index ix_ReceiptMain_SortRemark");
        env.exec("drop index ix_ReceiptDetail_Sale");
        env.exec("alter table tb_ReceiptMain drop column ReceiptNOKey");
        // ÄÖ1 and äö1 fold to the same key; x1 stands for an ordinary number.
        env.exec(
            "insert into tb_ReceiptMain (ReceiptNO, TotalMoney) values ('ÄÖ1', 1), ('äö1', 2), ('x1', 3)");
        Database::closeAll();
        // The start-up check accepts the earlier file: the upgrade adds what it lacks.
        QCOMPARE(Database::structureProblem(AppPaths::databasePath()), QString());
        // Each pass runs after Database::closeAll, and a second pass must find the same result.
        for (int open = 0; open < 2; ++open) { // a second opening changes nothing
            // The first of the two alike numbers gets the key äö1; the second keeps a null key,
            // shown as -, so both rows stay while the unique index is built.
            QCOMPARE(env.scalar("select group_concat(ifnull(ReceiptNOKey, '-'), ',') from "
                                "(select ReceiptNOKey from tb_ReceiptMain order by ID)"),
                     QStringLiteral("äö1,-,x1"));
            QCOMPARE(env.scalar("select count(*) from sqlite_master where name in "
                                "('ux_ReceiptMain_ReceiptNOKey', 'ix_ReceiptMain_SortRemark', "
                                "'ix_ReceiptDetail_Sale')"),
                     QStringLiteral("3"));
            Database::closeAll();
        }
        // Both spellings are found, and X1 is found through the folded key of x1.
        QVERIFY(ReceiptExists("äÖ1"));
        QVERIFY(ReceiptExists("X1"));
        // A new receipt asked under a spelling that folds alike is given another number.
        QVERIFY(storeSimple("Äö1", "5") != QStringLiteral("Äö1"));
        QVERIFY(env.dialogs.shown.isEmpty());
    }

    void takenNumberIsReplacedByAFreeOne_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("runningAfter");
        // The running number is set to 000005. A taken typed number, letter case ignored, is
        // replaced by the first free number from the running value up, and the running value is
        // left at the number used: with 000005 and 000006 taken, 000003 becomes 000007.
        QTest::newRow("fresh number free") << QStringList{"000003"} << "000003"
                                           << "000005"
                                           << "000005";
        QTest::newRow("letter case ignored") << QStringList{"A7"} << "a7"
                                             << "000005"
                                             << "000005";
        QTest::newRow("fresh number taken too") << QStringList{"000003", "000005", "000006"} << "000003"
                                                << "000007"
                                                << "000007";
        QTest::newRow("typed equals fresh") << QStringList{"000005"} << "000005"
                                            << "000006"
                                            << "000006";
    }
    void takenNumberIsReplacedByAFreeOne()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QFETCH(QString, runningAfter);
        TestEnvironment env;
        QVERIFY(SaveReceiptNumbering("", "0", "000005"));
        for (const QString& number : stored)
            env.exec(QStringLiteral("insert into tb_ReceiptMain (ReceiptNO, TotalMoney) values ('%1', 1)")
                         .arg(number));
        QCOMPARE(storeSimple(typed, "8"), expected);
        QCOMPARE(GetReceiptNOBeginNum(), runningAfter);
        // The receipt's line is stored under the replacement number, not under the typed one.
        QCOMPARE(
            env.scalar(
                QStringLiteral("select count(*) from tb_ReceiptDetail where ReceiptNO = '%1'").arg(expected)),
            QStringLiteral("1"));
        QVERIFY(env.dialogs.shown.isEmpty());
    }

    /// Two writers (each on a connection of its own, as two copies of the program are) adding
    /// receipts under the numbers they fetch at the same time: every receipt is stored under a
    /// number of its own, with its own line.
    void twoWritersNeverShareANumber()
    {
        TestEnvironment env;
        constexpr int kEach = 25;
        QStringList failures;
        QMutex failuresLock;
        // Each thread asks for a new number, stores under it and advances the numbering, so both
        // threads can fetch the same number and AddReceipt must replace the taken one.
        auto writer = [&] {
            try {
                for (int i = 0; i < kEach; ++i) {
                    ReceiptLinesModel grid;
                    fillLine(grid, 1, "纸", "个", "1", "2", "2.00");
                    const auto header = ReceiptEditorFlow::CheckReceipt(entry(GetNewReceiptNO(), "2"));
                    const auto stored = ReceiptEditorFlow::AddReceipt(*header, grid);
                    // A receipt that was not stored is turned into an exception so that it is
                    // collected with the other failures.
                    if (!stored)
                        throw AppError("not stored");
                    IncReceiptNOBeginNum();
                }
            } catch (const std::exception& e) {
                // Failures come from both threads, so the shared list is guarded by the mutex.
                QMutexLocker lock(&failuresLock);
                failures << QString::fromUtf8(e.what());
            }
            // Each thread closes the database connections it used before it ends.
            Database::closeAll();
        };
        std::unique_ptr<QThread> first(QThread::create(writer));
        std::unique_ptr<QThread> second(QThread::create(writer));
        first->start();
        second->start();
        QVERIFY(first->wait(60000));
        QVERIFY(second->wait(60000));
        QCOMPARE(failures, QStringList());
        // 50 receipts under 50 distinct numbers, even when letter case is ignored.
        QCOMPARE(env.scalar("select count(distinct lower(ReceiptNO)) from tb_ReceiptMain"),
                 QString::number(2 * kEach));
        QCOMPARE(env.scalar("select count(*) from tb_ReceiptMain"), QString::number(2 * kEach));
        // Every receipt has exactly one line of its own, so no line went to a number stored by the
        // other thread.
        QCOMPARE(
            env.scalar("select count(*) from tb_ReceiptMain m where (select count(*) from tb_ReceiptDetail d "
                       "where d.ReceiptNO = m.ReceiptNO) = 1"),
            QString::number(2 * kEach));
        QVERIFY(env.dialogs.shown.isEmpty());
    }

    void numberingThatCannotAdvanceIsReported()
    {
        TestEnvironment env;
        // The numbering is set so that it cannot produce a number free of the stored X; storing
        // under X then throws AppError and adds no row.
        QVERIFY(SaveReceiptNumbering("X", "0", ""));
        env.exec("insert into tb_ReceiptMain (ReceiptNO, TotalMoney) values ('X', 1)");
        QVERIFY_THROWS_EXCEPTION(AppError, storeSimple("X", "8"));
        QCOMPARE(count(env, "tb_ReceiptMain"), QStringLiteral("1"));
    }

    void insertOfATakenNumberIsToldApartSilently()
    {
        TestEnvironment env;
        QCOMPARE(storeSimple("000001", "8"), QStringLiteral("000001"));
        ReceiptHeader header = *ReceiptEditorFlow::CheckReceipt(entry("000001", "3"));
        // InsertReceiptMain reports a taken number as an outcome, shows no dialog, and inserts
        // once the number is changed.
        QCOMPARE(InsertReceiptMain(header), InsertOutcome::NumberTaken);
        header.receiptNO = "00000X";
        QCOMPARE(InsertReceiptMain(header), InsertOutcome::Inserted);
        QVERIFY(env.dialogs.shown.isEmpty());
    }

    void quotesAndChineseInEveryField()
    {
        TestEnvironment env;
        signInAsAdministrator();
        ReceiptLinesModel grid;
        fillLine(grid, 2, "O'Neil's 纸", "'箱'", "2", "1.5", "3.00", "it's 备注");
        ReceiptEntry e = entry("NO'1", "3");
        e.payUnit = "单位'a";
        e.payType = "'";
        e.accountant = "会'计";
        e.payee = "''";
        // Quotes in every field are stored literally, whether they form SQL-like text or stand
        // alone.
        e.remark = "x' or '1'='1";
        const auto stored = ReceiptEditorFlow::AddReceipt(*ReceiptEditorFlow::CheckReceipt(e), grid);
        QCOMPARE(stored, std::optional<QString>("NO'1"));
        // The lookup finds the number with a quote in it regardless of letter case.
        QVERIFY(ReceiptExists("no'1"));
        QCOMPARE(env.scalar(
                     "select PayUnit || '|' || PayType || '|' || Accountant || '|' || Payee || '|' || Remark "
                     "from tb_ReceiptMain"),
                 QStringLiteral("单位'a|'|会'计|''|x' or '1'='1"));
        ReceiptLinesModel loaded;
        const auto loadedLines = LoadReceiptLines("NO'1");
        QVERIFY(loadedLines);
        loaded.showLines(*loadedLines);
        QCOMPARE(loaded.cell(1, C::ProductColumn), QStringLiteral("O'Neil's 纸"));
        QCOMPARE(loaded.cell(1, C::UnitColumn), QStringLiteral("'箱'"));
        QCOMPARE(loaded.cell(1, C::RemarkColumn), QStringLiteral("it's 备注"));
        ReceiptListModel list;
        // The result holds the receipt count as text.
        QCOMPARE(FillReceiptList(kFilterAll, list), std::optional<QString>("1"));
        QCOMPARE(list.text(0, ReceiptListModel::ReceiptNOColumn), QStringLiteral("NO'1"));
        QVERIFY(DeleteReceipt("NO'1"));
        // Deleting removes both the header and its line.
        QCOMPARE(count(env, "tb_ReceiptMain") + count(env, "tb_ReceiptDetail"), QStringLiteral("00"));
    }

    void loadGivesQuantityWithoutTrailingZeros()
    {
        TestEnvironment env;
        ReceiptLinesModel grid;
        fillLine(grid, 4, "甲", "个", "3", "2.5", "7.50", "r");
        fillLine(grid, 9, "乙", "件", "1.5", "-2", "-3.00");
        const auto header = ReceiptEditorFlow::CheckReceipt(entry("000001", "4.5"));
        QVERIFY(ReceiptEditorFlow::AddReceipt(*header, grid));
        ReceiptLinesModel loaded;
        const auto loadedLines = LoadReceiptLines("000001");
        QVERIFY(loadedLines);
        loaded.showLines(*loadedLines);
        const QStringList first{loaded.cell(1, 1), loaded.cell(1, 2), loaded.cell(1, 3),
                                loaded.cell(1, 4), loaded.cell(1, 5), loaded.cell(1, 6)};
        // The quantity comes back without trailing zeros, the price and amount with two decimals.
        QCOMPARE(first, (QStringList{"甲", "个", "3", "2.50", "7.50", "r"}));
        QCOMPARE(loaded.cell(2, C::QuantityColumn), QStringLiteral("1.5"));
        QCOMPARE(loaded.cell(2, C::PriceColumn), QStringLiteral("-2.00"));
        QCOMPARE(loaded.cell(3, C::ProductColumn), QString());
    }

    void listFilters_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        const QDateTime june(QDate(2015, 6, 12), QTime(14, 5, 9));
        const QDateTime leap(QDate(2024, 2, 10), QTime(9, 0, 0));
        // Today spans the whole day, the month from its first to its last day, leap Februaries
        // included.
        QTest::newRow("today") << june << kFilterToday << "2015-06-12 00:00:00"
                               << "2015-06-12 23:59:59";
        QTest::newRow("month") << june << kFilterMonth << "2015-06-01 00:00:00"
                               << "2015-06-30 23:59:59";
        QTest::newRow("leap february") << leap << kFilterMonth << "2024-02-01 00:00:00"
                                       << "2024-02-29 23:59:59";
        QTest::newRow("plain february")
            << QDateTime(QDate(2023, 2, 10), QTime(9, 0)) << kFilterMonth << "2023-02-01 00:00:00"
            << "2023-02-28 23:59:59";
        // Around the month means 15 days either side of today: 12 June gives 28 May to 27 June,
        // and 25 December gives 10 December to 9 January.
        QTest::newRow("15 days either side") << june << kFilterAroundMonth << "2015-05-28 00:00:00"
                                             << "2015-06-27 23:59:59";
        QTest::newRow("around new year")
            << QDateTime(QDate(2015, 12, 25), QTime(23, 30)) << kFilterAroundMonth << "2015-12-10 00:00:00"
            << "2016-01-09 23:59:59";
    }
    void listFilters()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, filter);
        QFETCH(QString, from);
        QFETCH(QString, to);
        const auto range = ReceiptListRange(filter, now);
        QVERIFY(range);
        QCOMPARE(range->from, from);
        QCOMPARE(range->to, to);

        // Receipts just inside and just outside the range, listed newest first.
        TestEnvironment env;
        // The fixed clock makes FillReceiptList take its range from now, the same range that was
        // computed above.
        Clock::setFixed(now);
        const QDateTime first = QDateTime::fromString(from, "yyyy-MM-dd HH:mm:ss");
        const QDateTime last = QDateTime::fromString(to, "yyyy-MM-dd HH:mm:ss");
        // One receipt a second before and one a second after the range; the boundary seconds
        // themselves are included, so exactly two are listed.
        storeSimple("before", "1", first.addSecs(-1));
        storeSimple("first", "2", first);
        storeSimple("last", "3", last);
        storeSimple("after", "4", last.addSecs(1));
        ReceiptListModel list;
        QCOMPARE(FillReceiptList(filter, list), std::optional<QString>("2"));
        // The newest receipt is listed first.
        QCOMPARE(list.text(0, ReceiptListModel::ReceiptNOColumn), QStringLiteral("last"));
        QCOMPARE(list.text(1, ReceiptListModel::ReceiptNOColumn), QStringLiteral("first"));
        QCOMPARE(FillReceiptList(kFilterAll, list), std::optional<QString>("4"));
    }

    void listRowsAsShown()
    {
        TestEnvironment env;
        storeSimple("000001", "12.5", QDateTime(QDate(2015, 6, 12), QTime(0, 0)));
        storeSimple("000002", "-3", QDateTime(QDate(2015, 6, 13), QTime(8, 1, 2)));
        ReceiptListModel list;
        QCOMPARE(FillReceiptList(kFilterAll, list), std::optional<QString>("2"));
        QStringList row;
        for (int column = 0; column < ReceiptListModel::kColumnCount; ++column)
            row << list.text(0, column);
        // The first column is the row number, the date shows seconds, and the total has two
        // decimals.
        QCOMPARE(row, (QStringList{"1", "000002", "2015-06-13 08:01:02", "-3.00", "澄川电子", "现金",
                                   "李会计", "王收款", "备注", "正常"}));
        // A receipt stored at midnight shows its date without a time.
        QCOMPARE(list.text(1, ReceiptListModel::DateColumn),
                 QStringLiteral("2015-06-12")); // midnight: no time
        QCOMPARE(list.text(1, ReceiptListModel::TotalColumn), QStringLiteral("12.50"));
    }

    // Amounts as stored, including what other programs or older versions may have written.
    void listedAmounts_data()
    {
        // The shared rows give the stored value and the text listed for it; the extra row stores a
        // null double, listed as an empty text.
        AddStoredAmountRows();
        QTest::newRow("none") << QVariant(QMetaType::fromType<double>()) << "";
    }
    void listedAmounts()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        TestEnvironment env;
        storeSimple("000001", "1");
        // The total is overwritten directly, bypassing the store, so any stored value reaches the
        // list as it is.
        QSqlQuery update(Database::connection());
        QVERIFY(update.prepare(QStringLiteral("update tb_ReceiptMain set TotalMoney = ?")));
        update.addBindValue(stored);
        QVERIFY(update.exec());
        ReceiptListModel list;
        QCOMPARE(FillReceiptList(kFilterAll, list), std::optional<QString>("1"));
        QCOMPARE(list.text(0, ReceiptListModel::TotalColumn), shown);
    }

    void unknownFilterKeepsTheList()
    {
        TestEnvironment env;
        storeSimple("000001", "1");
        ReceiptListModel list;
        QVERIFY(FillReceiptList(kFilterAll, list));
        // An unknown (empty) filter returns nothing, leaves the list as it was and shows one plain
        // dialog.
        QCOMPARE(FillReceiptList(QString(), list), std::nullopt);
        QCOMPARE(list.rowCount(), 1);
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Plain).size(), 1);
    }

    void deleteOneAndAllUnderAFilter()
    {
        TestEnvironment env;
        signInAsAdministrator();
        Clock::setFixed(QDateTime(QDate(2015, 6, 12), QTime(14, 0)));
        storeSimple("old", "1", QDateTime(QDate(2015, 6, 1), QTime(9, 0)));
        storeSimple("today1", "2", QDateTime(QDate(2015, 6, 12), QTime(9, 0)));
        storeSimple("today2", "3", QDateTime(QDate(2015, 6, 12), QTime(10, 0)));
        storeSimple("today3", "4", QDateTime(QDate(2015, 6, 12), QTime(11, 0)));
        // Deleting one receipt also removes its lines.
        QVERIFY(DeleteReceipt("TODAY1")); // letter case ignored, like the lookup
        QCOMPARE(env.scalar("select count(*) from tb_ReceiptDetail where ReceiptNO = 'today1'"),
                 QStringLiteral("0"));

        ReceiptListModel list;
        QCOMPARE(FillReceiptList(kFilterToday, list), std::optional<QString>("2"));
        QStringList listed;
        for (int row = 0; row < list.rowCount(); ++row)
            listed << list.text(row, ReceiptListModel::ReceiptNOColumn);
        // Deleting the listed numbers removes only those; the older receipt and its line remain.
        QVERIFY(DeleteReceipts(listed));
        QCOMPARE(env.scalar("select group_concat(ReceiptNO) from tb_ReceiptMain"), QStringLiteral("old"));
        QCOMPARE(env.scalar("select group_concat(ReceiptNO) from tb_ReceiptDetail"), QStringLiteral("old"));
        // A number that was never stored deletes nothing and still returns true.
        QVERIFY(DeleteReceipt("never stored")); // nothing to delete is no failure
        QVERIFY(env.dialogs.shown.isEmpty());
    }

    void editReplacesTheStoredReceipt()
    {
        TestEnvironment env;
        signInAsAdministrator();
        storeSimple("000001", "5");
        storeSimple("000002", "6");
        ReceiptLinesModel grid;
        const auto storedLines = LoadReceiptLines("000001");
        QVERIFY(storedLines);
        grid.showLines(*storedLines);
        grid.setCell(1, C::QuantityColumn, "4");
        grid.setCell(1, C::AmountColumn, "20.00");
        fillLine(grid, 2, "笔", "支", "1", "1", "1.00");
        QVERIFY(
            ReceiptEditorFlow::EditReceipt(*ReceiptEditorFlow::CheckReceipt(entry("000001", "21")), grid));
        // The edited receipt ends up in the newest header row, after 000002, and the count stays
        // at 2: the stored receipt is replaced, not duplicated.
        QCOMPARE(env.scalar("select ReceiptNO from tb_ReceiptMain order by ID desc limit 1"),
                 QStringLiteral("000001"));
        QCOMPARE(env.scalar("select TotalMoney from tb_ReceiptMain where ReceiptNO = '000001'"),
                 QStringLiteral("21"));
        // Only the edited lines remain: index 1 with 4 and 20, index 2 with 1 and 1.
        QCOMPARE(env.rows("select \"index\", Num, SubTotal from tb_ReceiptDetail where ReceiptNO = '000001' "
                          "order by ID"),
                 QStringLiteral("1|4|20,2|1|1"));
        QCOMPARE(count(env, "tb_ReceiptMain"), QStringLiteral("2"));

        // Deleted meanwhile from the list: storing the loaded receipt again brings it back.
        QVERIFY(DeleteReceipt("000001"));
        // Editing after a delete stores the receipt again with both lines.
        QVERIFY(
            ReceiptEditorFlow::EditReceipt(*ReceiptEditorFlow::CheckReceipt(entry("000001", "21")), grid));
        QCOMPARE(env.scalar("select count(*) from tb_ReceiptDetail where ReceiptNO = '000001'"),
                 QStringLiteral("2"));
        QVERIFY(env.dialogs.shown.isEmpty());
    }

    /// A statement that fails part-way through a receipt undoes the whole receipt.
    void plainUserMayNotDeleteOrChange_data()
    {
        // An ordinary user and nobody signed in are both refused.
        QTest::addColumn<QString>("power");
        QTest::newRow("ordinary user") << kPowerOrdinary;
        QTest::newRow("nobody signed in") << QString();
    }

    void plainUserMayNotDeleteOrChange()
    {
        QFETCH(QString, power);
        TestEnvironment env;
        env.exec("insert into tb_ReceiptMain(ReceiptNO, ReceiptDate, TotalMoney) values ('000001', "
                 "'2024-01-01', 5)");
        // Nobody signed in means an empty user id as well as an empty power.
        SetCurrentUser(power.isEmpty() ? QString() : QStringLiteral("user1"), QStringLiteral("张三"), power);
        ReceiptLinesModel grid;
        QVERIFY(!DeleteReceipt("000001"));
        QVERIFY(!DeleteReceipts({"000001"}));
        // Delete, delete many and edit are each refused with the rights tip, three in all, and the
        // stored total stays 5.
        QVERIFY(
            !ReceiptEditorFlow::EditReceipt(*ReceiptEditorFlow::CheckReceipt(entry("000001", "21")), grid));
        QCOMPARE(env.scalar("select TotalMoney from tb_ReceiptMain where ReceiptNO = '000001'"),
                 QStringLiteral("5"));
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Tip).size(), 3); // the rights text each time
    }

    void failurePartWayLeavesNoTrace()
    {
        TestEnvironment env;
        signInAsAdministrator();
        storeSimple("000001", "5");
        const QString before =
            env.scalar("select group_concat(ReceiptNO || Product || Num) from tb_ReceiptDetail");
        // The insert of the third line fails with "disk full", part-way through the receipt.
        env.failWhen("tb_ReceiptDetail", "insert", "new.\"index\" = 3", "disk full");
        ReceiptLinesModel grid;
        for (int line = 1; line <= 4; ++line)
            fillLine(grid, line, "纸", "个", "1", "2", "2.00");

        // AddReceipt fails and leaves no header and no line for 000002.
        QCOMPARE(ReceiptEditorFlow::AddReceipt(*ReceiptEditorFlow::CheckReceipt(entry("000002", "8")), grid),
                 std::nullopt);
        QCOMPARE(env.scalar("select count(*) from tb_ReceiptMain where ReceiptNO = '000002'"),
                 QStringLiteral("0"));
        QCOMPARE(env.scalar("select count(*) from tb_ReceiptDetail where ReceiptNO = '000002'"),
                 QStringLiteral("0"));

        // The failed edit leaves the earlier lines and total of 000001 as they were.
        QVERIFY(
            !ReceiptEditorFlow::EditReceipt(*ReceiptEditorFlow::CheckReceipt(entry("000001", "8")), grid));
        QCOMPARE(env.scalar("select group_concat(ReceiptNO || Product || Num) from tb_ReceiptDetail"),
                 before);
        QCOMPARE(env.scalar("select TotalMoney from tb_ReceiptMain where ReceiptNO = '000001'"),
                 QStringLiteral("5"));
        // Each failure shows a plain dialog, two in all, and the first carries the database's
        // message.
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Plain).size(), 2);
        QVERIFY(env.dialogs.texts(Dialogs::Kind::Plain).at(0).contains("disk full"));

        // Once deleting lines fails, the header stays as well.
        env.failWhen("tb_ReceiptDetail", "delete", "", "locked");
        QVERIFY(!DeleteReceipt("000001"));
        QCOMPARE(count(env, "tb_ReceiptMain"), QStringLiteral("1"));
    }

    void badLineTextsStoreNothing_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message"); // names the line and the column to correct
        // Each row gives the second line's texts and the exact message, which names the line
        // number and the column to correct.
        QTest::newRow("letters in quantity") << "abc"
                                             << "2"
                                             << "2.00"
                                             << "第2行的数量“abc”不是有效的数字。";
        QTest::newRow("two points in price") << "1"
                                             << "1.2.3"
                                             << "2.00"
                                             << "第2行的单价“1.2.3”不是有效的数字。";
        QTest::newRow("lone minus price") << "1"
                                          << "-"
                                          << "2.00"
                                          << "第2行的单价“-”不是有效的数字。";
        QTest::newRow("letters in amount") << "1"
                                           << "2"
                                           << "x"
                                           << "第2行的金额“x”不是有效的数字。";
        // 1e400 overflows a double, so it is refused like any other text that is not a number.
        QTest::newRow("enormous quantity") << "1e400"
                                           << "2"
                                           << "2.00"
                                           << "第2行的数量“1e400”不是有效的数字。";
    }
    void badLineTextsStoreNothing()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, amount);
        QFETCH(QString, message);
        TestEnvironment env;
        ReceiptLinesModel grid;
        fillLine(grid, 1, "纸", "个", "1", "3", "3.00");
        fillLine(grid, 2, "笔", "支", quantity, price, amount);
        const auto header = ReceiptEditorFlow::CheckReceipt(entry("000001", "5"));
        // AddReceipt is called a second time to read the message; both calls throw before anything
        // is stored.
        QVERIFY_THROWS_EXCEPTION(ConvertError, ReceiptEditorFlow::AddReceipt(*header, grid));
        try {
            ReceiptEditorFlow::AddReceipt(*header, grid);
            QFAIL("the bad line was not refused");
        } catch (const ConvertError& e) {
            QCOMPARE(e.message(), message);
        }
        QCOMPARE(count(env, "tb_ReceiptMain") + count(env, "tb_ReceiptDetail"), QStringLiteral("00"));
    }

    // A line typed in part is refused with its line before anything is converted or stored.
    void incompleteLinesStoreNothing_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        // A quantity left empty or a price of blanks only counts as missing.
        QTest::newRow("empty quantity") << ""
                                        << "2";
        QTest::newRow("empty price") << "1"
                                     << " ";
    }
    void incompleteLinesStoreNothing()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        TestEnvironment env;
        ReceiptLinesModel grid;
        fillLine(grid, 1, "纸", "个", "1", "3", "3.00");
        fillLine(grid, 2, "笔", "支", quantity, price, "2.00");
        const auto header = ReceiptEditorFlow::CheckReceipt(entry("000001", "5"));
        QVERIFY(header);
        // The incomplete line is refused through a single error dialog starting with 第2行缺少, not an
        // exception, and nothing is stored.
        QVERIFY(!ReceiptEditorFlow::AddReceipt(*header, grid));
        const QStringList errors = env.dialogs.texts(Dialogs::Kind::Error);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().startsWith(QStringLiteral("第2行缺少")), qPrintable(errors.first()));
        QCOMPARE(count(env, "tb_ReceiptMain") + count(env, "tb_ReceiptDetail"), QStringLiteral("00"));
    }

    void enormousAmountsAreStored()
    {
        TestEnvironment env;
        ReceiptLinesModel grid;
        // 99999999999 × 99999999999 = 9999999999800000000001, stored without loss.
        fillLine(grid, 1, "大", "个", "99999999999", "99999999999", "9999999999800000000001.00");
        const QString total = "9999999999800000000001";
        const auto header = ReceiptEditorFlow::CheckReceipt(entry("000001", total));
        QVERIFY(header);
        QVERIFY(ReceiptEditorFlow::AddReceipt(*header, grid));
        // Only the seven lowest integer digits fit Money3 to Money9, so Money3 is 1 and the higher
        // boxes hold 0, with no room left for the sign.
        QCOMPARE(env.scalar("select Money9 || Money8 || Money3 || Money2 || Money1 from tb_ReceiptDetail"),
                 QStringLiteral("00100"));
        // A total written as 1e9 makes CheckReceipt throw ConvertError instead of returning no
        // header.
        QVERIFY_THROWS_EXCEPTION(ConvertError, ReceiptEditorFlow::CheckReceipt(entry("000002", "1e9")));
    }

    void fortyFullLinesAreStored()
    {
        TestEnvironment env;
        ReceiptLinesModel grid;
        // Line i has quantity i at 1.25, so the forty amounts add up to 1.25 × 820 = 1025.
        for (int line = 1; line <= C::kLineCount; ++line)
            fillLine(grid, line, QStringLiteral("产品'%1 规格").arg(line), "个", QString::number(line),
                     "1.25", AmountText(Decimal::fromInt(line) * Decimal::parse("1.25")), "备'注");
        const auto header = ReceiptEditorFlow::CheckReceipt(entry("000001", "1025"));
        QVERIFY(ReceiptEditorFlow::AddReceipt(*header, grid));
        // All forty lines are stored, with indexes from 1 to 40.
        QCOMPARE(
            env.scalar(
                "select count(*) || ':' || min(\"index\") || ':' || max(\"index\") from tb_ReceiptDetail"),
            QStringLiteral("40:1:40"));
        ReceiptLinesModel loaded;
        const auto loadedLines = LoadReceiptLines("000001");
        QVERIFY(loadedLines);
        loaded.showLines(*loadedLines);
        QCOMPARE(loaded.cell(40, C::ProductColumn), QStringLiteral("产品'40 规格"));
    }
};

// The moc output included below supplies the meta-object code for the Q_OBJECT test class declared
// in this source file.
RECEIPTS_CORE_TEST_MAIN(TestReceiptStore)
#include "test_receiptstore.moc"
